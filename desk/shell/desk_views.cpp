// The desk's views, added once at its start: every list, combo, title and window bound to a
// record or a layout that the main loop's refresh brings up to date (shell.h). The views of a
// subsystem's windows are made beside those windows; the timetable's and the main window's here.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_detectors.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/bus_monitor.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// The timetable window's sequence combo: sequences 1 to 99 with their names.
std::vector<std::string> sequenceItems() {
    std::vector<std::string> items;
    for (int s = 1; s <= 99; ++s) {
        std::string item = plat::zeroPad(s, 2);
        const std::string& name = SequenzNamenTabelle[s];
        if (!plat::trimBlanks(name).empty()) item += "   " + name;
        items.push_back(item);
    }
    return items;
}

// The combo chooses a sequence by its place: its items written anew (other names) keep the place
// chosen, which is the user's.
views::View sequenceComboView() {
    views::View v =
        views::comboView("timetable sequences", kFahrplanFenster, kSequenzCombo, false, sequenceItems);
    v.refresh = [] {
        const std::vector<std::string> want = sequenceItems();
        if (views::shownItems(kSequenzCombo) == want) return;
        const int chosen = plat::gadgetState(kSequenzCombo);
        plat::clearGadgetItems(kSequenzCombo);
        plat::appendComboItems(kSequenzCombo, want);
        plat::setGadgetState(kSequenzCombo, chosen >= 0 ? chosen : std::max(1, int(AngezeigteSequenz)) - 1);
    };
    return v;
}

// A window's gadgets whose texts `texts` gives (gadget, text).
views::View textsView(const std::string& name, int window,
                      std::function<std::vector<std::pair<int, std::string>>()> texts) {
    views::View v;
    v.name = name;
    v.window = window;
    for (const auto& [gadget, text] : texts()) v.gadgets.push_back(gadget);
    v.isOpen = [window] { return plat::windowExists(window); };
    v.refresh = [texts] {
        for (const auto& [gadget, text] : texts())
            if (plat::gadgetExists(gadget) && plat::gadgetText(gadget) != text)
                plat::setGadgetText(gadget, text);
    };
    v.diff = [texts]() -> std::string {
        for (const auto& [gadget, text] : texts())
            if (plat::gadgetExists(gadget) && plat::gadgetText(gadget) != text)
                return "gadget " + std::to_string(gadget) + " shows \"" + plat::gadgetText(gadget) +
                       "\", a fresh fill \"" + text + "\"";
        return "";
    };
    return v;
}

// Window 3's boxes are enabled while their sequences have a first action; what they show is the
// user's until taken over, or the runnable sequences a take-over from an earlier opening set.
views::View runnableSequencesView() {
    const auto enabled = [](int n) { return timetableAction(n, 1) != nullptr; };
    views::View v;
    v.name = "runnable sequences";
    v.window = kSequenzenAktivFenster;
    for (int n = 1; n <= 99; ++n) v.gadgets.push_back(kSequenzAktivBasis + n);
    v.isOpen = [] { return plat::windowExists(kSequenzenAktivFenster); };
    v.refresh = [enabled] {
        for (int n = 1; n <= 99; ++n)
            if (plat::gadgetEnabled(kSequenzAktivBasis + n) != enabled(n))
                plat::disableGadget(kSequenzAktivBasis + n, !enabled(n));
        showRunnableSequencesTaken();
    };
    v.diff = [enabled]() -> std::string {
        for (int n = 1; n <= 99; ++n)
            if (plat::gadgetEnabled(kSequenzAktivBasis + n) != enabled(n))
                return "box " + std::to_string(n) + (enabled(n) ? " disabled" : " enabled") +
                       ", its sequence " + (enabled(n) ? "has" : "has no") + " first action";
        return runnableSequencesTakenDiff();
    };
    return v;
}

// The file the action window names: its folder and its name.
std::vector<std::pair<int, std::string>> actionWindowFile() {
    const std::string name = FahrplanDateiName;
    const size_t slash = name.find_last_of("\\/");
    return {
        {labelGadget(kSequenzAktionFenster, 1),
         slash == std::string::npos ? std::string() : name.substr(0, slash + 1)},
        {labelGadget(kSequenzAktionFenster, 3), slash == std::string::npos ? name : name.substr(slash + 1)}};
}

// A summary of everything the address usage list shows: the index's entries, the objects' names
// (a layout read), the loco list, what the controllers' loco fields say, the language and the bus.
std::string addressListKey() {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const AdressEintragDaten& e : AdressEintragListe)
        mix((uint64_t(uint16_t(e.art)) << 48) ^ (uint64_t(uint16_t(e.nummer)) << 32) ^
            (uint64_t(uint8_t(e.bus)) << 24) ^ (uint64_t(uint16_t(e.adresse)) << 8) ^
            uint64_t(uint8_t(e.bit)));
    std::string key = std::to_string(h) + "|" + std::to_string(layoutReads.load()) + "|" +
                      std::to_string(locoDatabaseLoads.load()) + "|" + std::to_string(Sprache) + "|" +
                      std::to_string(addressListBus.load());
    for (int n = 1; n <= kControllerCount; ++n)
        if (plat::gadgetExists(controllerGadget(n, 1))) key += "|" + plat::gadgetText(controllerGadget(n, 1));
    return key;
}

}  // namespace

std::vector<views::View> deskViews() {
    std::vector<views::View> all;
    all.push_back(views::skippingWhileSame(addressListView(), addressListKey, kAdressListe));
    all.push_back(occupiedBlocksView());
    // The routes' combos change only with a layout read (the filter's first item with the language).
    const std::vector<views::View> routes = routeViews();
    const int routeCombos[] = {kFahrstrassenFilterCombo, kFahrstrassenListeCombo, kFahrstrassenCombo};
    for (size_t i = 0; i < routes.size() && i < std::size(routeCombos); ++i)
        all.push_back(views::skippingWhileSame(
            routes[i], [] { return std::to_string(layoutReads.load()) + "|" + std::to_string(Sprache); },
            routeCombos[i]));
    for (const views::View& v : locoViews()) all.push_back(v);
    all.push_back(multipleTractionView());
    all.push_back(blockDialogView());
    all.push_back(countersView());
    all.push_back(flagsView());
    all.push_back(views::titleView("timetable window", kFahrplanFenster,
                                   [] { return languageFileText(407) + FahrplanDateiName; }));
    all.push_back(sequenceComboView());
    all.push_back(textsView("action window file", kSequenzAktionFenster, actionWindowFile));
    all.push_back(runnableSequencesView());
    all.push_back(views::titleView("runnable sequences title", kSequenzenAktivFenster,
                                   [] { return languageFileText(390) + "    " + FahrplanDateiName; }));
    all.push_back(views::titleView("main window", kHauptFenster, mainWindowTitle));
    all.push_back(controllerTitlesView());
    for (const views::View& v : handheldViews()) all.push_back(v);
    for (const views::View& v : busMonitorViews()) all.push_back(v);
    all.push_back(bitSetterView());
    return all;
}

void registerDeskViews() {
    views::setRefreshGuard(readWorkerTables);
    for (const views::View& v : deskViews()) views::add(v);
}
