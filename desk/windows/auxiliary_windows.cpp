/*
 * Builds, fills and closes the smaller windows of the desk: counters, flags, timer keys, occupied
 * blocks, address list, display dialog, sequence actions and the timetable window's close. An
 * opener opens the window, marks it open and then creates its gadgets; where captions depend on
 * the language they start empty and a text setter fills them, so the same setter serves a later
 * language switch. The views compare what the gadgets show with the tables and write just the
 * differences. Flag clicks are kept apart until the worker has run their commands, so a refresh
 * does not undo them. Work for the worker goes through queueCommand.
 */
#include "desk/windows/auxiliary_windows.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "common/desk_preferences.h"
#include "common/digits.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

constexpr int kZaehlerScroll = 5000;
constexpr int kFlaggenScroll = 5001;
constexpr int kTimerScroll = 5002;
constexpr int kBelegtListe = 628;
// The labels take the gadget numbers 6001 to 6255, which must stay free of other gadgets.
constexpr int kZaehlerLabelBasis = 6000;  // + counter 1..255

// The titles of the windows opened centred, by window.
struct CentredTitle {
    int window, text;
};
// Both openCentred and setAuxiliaryWindowsTexts read this table. A window missing here would open
// with an empty title and keep it after a language switch.
constexpr CentredTitle kCentredTitles[] = {
    {kZaehlerFenster, 682}, {kFlaggenFenster, 681}, {kTimerTastenFenster, 680}, {kBelegtListeFenster, 720}};

// Position 0, 0 is a placeholder, since WinScreenCentered places the window. On success the window
// is marked open and its gadget list is selected, so the caller can create gadgets at once; on
// false nothing has been marked.
bool openCentred(int window, int w, int h, int extraFlags = 0) {
    std::string title;
    for (const CentredTitle& c : kCentredTitles)
        if (c.window == window) title = languageFileText(c.text);
    if (!plat::openWindow(window, 0, 0, w, h, title,
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinScreenCentered | extraFlags,
                          kHauptFenster))
        return false;
    markWindowOpen(window);
    plat::useGadgetList(window);
    return true;
}

// The flag boxes the user clicked whose command the worker has not yet run: each box shows what
// the user set until then (window thread). A click counts its command; the worker counts the
// flag commands it ran.
std::map<int, std::pair<int, uint64_t>> flagClicks;
// Needs no atomic, as the clicks are counted on the window thread alone, while flagCommandsRun is
// raised by the worker. The two counts can be compared only if the commands run in the order they
// were queued: with 3 queued and 2 run, the third click is still waiting.
uint64_t flagCommandsQueued = 0;
std::atomic<uint64_t> flagCommandsRun{0};
// What each box showed at the last refresh: a box that shows otherwise now was clicked, and its
// click waits to be handled (it is the user's from then on).
// -1: not shown yet (read at every refresh of the views, for each of the 255 boxes).
std::array<int8_t, 256> lastShownFlag = [] {
    std::array<int8_t, 256> none;
    // Zeros would mean "shown as off", and a box that is ticked at the first refresh would then be
    // taken for a click.
    none.fill(-1);
    return none;
}();
// No run count reaches this number in practice, so forgetRunFlagClicks keeps such an entry until
// flagBoxClicked replaces it with a real command number.
constexpr uint64_t kClickNotYetHandled = UINT64_MAX;

// What a flag box shows: the user's click until its command ran, else the flag.
int shownFlag(int n);

// A number outside the table reads as 0, so the windows can show all 255 numbers even when the
// table is shorter or still empty.
int value(const std::vector<int32_t>& table, int n) {
    return n >= 0 && static_cast<size_t>(n) < table.size() ? table[static_cast<size_t>(n)] : 0;
}

// The number in column 2 of the timetable window's selected protocol row ("" when none).
std::string selectedActionText() {
    if (!plat::gadgetExists(kFahrplanListe)) return {};
    const int row = plat::gadgetState(kFahrplanListe);
    if (row < 0) return {};
    return plat::gadgetItemText(kFahrplanListe, row, 2);
}

// The parts of an action the sequence-action window shows, by their names.
constexpr int kActionParts[] = {411, 233, 412, 413, 414};

struct Caption {
    int gadget, text;
};
// These gadgets are created with empty text and get their words from here; one left out of the
// table would stay blank.
constexpr Caption kDisplayCaptions[] = {{labelGadget(kAnzeigeFenster, 0), 251},
                                        {labelGadget(kAnzeigeFenster, 1), 252},
                                        {labelGadget(kAnzeigeFenster, 2), 253},
                                        {kVAnzeigeSetzen, 254},
                                        {kAnzeigeSchliessen, 236}};
// Labels 1 and 3 are absent because setSequenceActionFileLabels fills them, and 4 and 8 because
// they are frames without a title.
constexpr Caption kSequenceActionCaptions[] = {{labelGadget(kSequenzAktionFenster, 0), 447},
                                               {labelGadget(kSequenzAktionFenster, 2), 448},
                                               {labelGadget(kSequenzAktionFenster, 5), 433},
                                               {labelGadget(kSequenzAktionFenster, 6), 434},
                                               {labelGadget(kSequenzAktionFenster, 7), 435},
                                               {kSequenzAktionZeigen, 436},
                                               {labelGadget(kSequenzAktionFenster, 9), 438},
                                               {labelGadget(kSequenzAktionFenster, 10), 439},
                                               {kSequenzAktionUebernehmen, 417},
                                               {kSequenzAktionSchliessen, 236}};

// N is taken from the array itself, so a table can grow without a count to keep in step.
template <size_t N>
void setCaptions(const Caption (&captions)[N]) {
    for (const Caption& c : captions) plat::setGadgetText(c.gadget, languageFileText(c.text));
}

}  // namespace

// Can be called whichever windows are open: titles are set after a check, and each setter returns
// at once when its own window is closed.
void setAuxiliaryWindowsTexts() {
    for (const CentredTitle& c : kCentredTitles)
        if (plat::windowExists(c.window)) plat::setWindowTitle(c.window, languageFileText(c.text));
    setOccupiedBlocksTexts();
    setAddressListTexts();
    setDisplayDialogTexts();
    setSequenceActionTexts();
}

void setOccupiedBlocksTexts() {
    if (!plat::windowExists(kBelegtListeFenster)) return;
    // Columns 0, 1 and 2 take the texts 721, 722 and 723, so these three must stay consecutive in
    // the language file.
    for (int c = 0; c < 3; ++c) plat::setListColumnTitle(kBelegtListe, c, languageFileText(721 + c));
}

void setAddressListTexts() {
    if (!plat::windowExists(kAdressListeFenster)) return;
    plat::setWindowTitle(kAdressListeFenster, "   " + languageFileText(200));
    plat::setListColumnTitle(kAdressListe, 0, languageFileText(210));
    // Column c takes text 210 + c, so columns 1 to 5 use 211 to 215.
    for (int c = 1; c <= 5; ++c) plat::setListColumnTitle(kAdressListe, c, languageFileText(210 + c));
}

void setDisplayDialogTexts() {
    if (!plat::windowExists(kAnzeigeFenster)) return;
    plat::setWindowTitle(kAnzeigeFenster, "   " + languageFileText(250));
    setCaptions(kDisplayCaptions);
}

namespace {
// Atomic, so that it can be read and set from different threads without a lock.
std::atomic<bool> actionShown{false};
}  // namespace

bool sequenceActionShown() {
    return actionShown.load();
}

void setSequenceActionShown(bool shown) {
    actionShown = shown;
}

void setSequenceActionTexts() {
    if (!plat::windowExists(kSequenzAktionFenster)) return;
    plat::setWindowTitle(kSequenzAktionFenster, languageFileText(418));
    setCaptions(kSequenceActionCaptions);
    // Writes into items that must already exist: SequenzAktionFensterPr adds one empty item for
    // each part before it calls this.
    for (size_t i = 0; i < std::size(kActionParts); ++i)
        plat::setGadgetItemText(kSequenzAktionTeil, static_cast<int>(i), languageFileText(kActionParts[i]));
    // The hint until an action is shown (a language switch then shows the action again).
    plat::setGadgetText(kSequenzAktionKopf, languageFileText(437));
}

int ZaehlerFensterPr() {
    // A second call closes the window. Its place is not stored, because it opens centred each
    // time.
    if (plat::windowExists(kZaehlerFenster)) {
        plat::closeWindow(kZaehlerFenster);
        markWindowClosed(kZaehlerFenster);
        return 0;
    }
    // Opened invisible and shown at the end, so the user does not watch 510 gadgets being built.
    if (!openCentred(kZaehlerFenster, 486, 280, plat::WinInvisible)) return 0;
    plat::scrollAreaGadget(kZaehlerScroll, 2, 2, 482, 276, 456, 1030, 10);
    static const int spalten[5] = {5, 95, 185, 275, 365};
    // Five counters a row: number 7 gives column index 1 and row 1, so x = 95 and y = 24. The 51st
    // row starts at 1004 and its fields end at 1024, inside the inner height of 1030.
    for (int n = 1; n <= 255; ++n) {
        const int x = spalten[(n - 1) % 5];
        const int y = 4 + ((n - 1) / 5) * 20;
        plat::textGadget(kZaehlerLabelBasis + n, x, y + 3, 33, 18, plat::threeDigits(n), plat::GfRight);
        // Three characters bound only what is typed: the counter's value is shown whole.
        plat::stringGadget(kZaehlerTextBasis + n, x + 40, y, 36, 20, counterText(n),
                           plat::GfReadOnly | plat::GfNumeric);
        plat::setStringMaxLength(kZaehlerTextBasis + n, 3);
    }
    plat::closeGadgetList();
    plat::showWindow(kZaehlerFenster, true);
    return 0;
}

int FlaggenFensterPr() {
    if (plat::windowExists(kFlaggenFenster)) return 0;
    if (!openCentred(kFlaggenFenster, 486, 280)) return 0;
    // The boxes are about to be created anew. Values left from an earlier window would make the
    // next refresh take any difference for a click.
    lastShownFlag.fill(-1);
    plat::scrollAreaGadget(kFlaggenScroll, 2, 2, 482, 276, 456, 528, 10);
    // Ten boxes a row, 45 apart: the tenth still ends inside the 456 wide inner area.
    for (int n = 1; n <= 255; ++n) {
        const int x = 6 + ((n - 1) % 10) * 45, y = 4 + ((n - 1) / 10) * 20;
        // The start state comes from shownFlag and not straight from the table, so a click whose
        // command is still waiting survives closing and reopening the window.
        plat::checkBoxGadget(kFlaggeSchalterBasis + n, x, y, 45, 18, plat::threeDigits(n),
                             shownFlag(n) != 0 ? plat::GfChecked : 0);
    }
    plat::closeGadgetList();
    return 0;
}

// Used both when the window is built and by countersView, so the two cannot disagree about how a
// counter is written.
std::string counterText(int n) {
    return std::to_string(value(ZaehlerTabelle, n));
}

namespace {

// A waiting click wins over the table. Any non-zero flag becomes 1, because flagsView compares the
// boxes as the texts "0" and "1".
int shownFlag(int n) {
    const auto it = flagClicks.find(n);
    if (it != flagClicks.end()) return it->second.first;
    return value(FlaggeTabelle, n) != 0 ? 1 : 0;
}

// Drops the clicks whose commands have run; from then on their boxes follow FlaggeTabelle again.
// With 4 commands run, click 4 goes and click 5 stays. The erase returns the next entry, so the
// loop must not step on after it.
void forgetRunFlagClicks() {
    const uint64_t run = flagCommandsRun.load();
    for (auto it = flagClicks.begin(); it != flagClicks.end();)
        it = it->second.second <= run ? flagClicks.erase(it) : std::next(it);
}

// A window of 255 numbered gadgets, each showing what `want` gives for its number.
views::View numberedGadgetsView(const std::string& name, int window, int base,
                                std::function<std::string(int n)> want,
                                std::function<std::string(int gadget)> shown,
                                std::function<void(int gadget, const std::string& text)> show) {
    views::View v;
    v.name = name;
    v.window = window;
    for (int n = 1; n <= 255; ++n) v.gadgets.push_back(base + n);
    v.isOpen = [window] { return plat::windowExists(window); };
    // The functions are captured by value, because the view outlives this call. A gadget that
    // already shows the wanted text is not written again, and missing gadgets are passed over.
    v.refresh = [base, want, shown, show] {
        for (int n = 1; n <= 255; ++n) {
            const std::string w = want(n);
            if (plat::gadgetExists(base + n) && shown(base + n) != w) show(base + n, w);
        }
    };
    // Makes the same comparison as the refresh but writes nothing: it describes the first gadget
    // that differs, and an empty text means that everything agrees.
    v.diff = [base, want, shown]() -> std::string {
        for (int n = 1; n <= 255; ++n)
            if (plat::gadgetExists(base + n) && shown(base + n) != want(n))
                return "number " + plat::threeDigits(n) + " shows \"" + shown(base + n) +
                       "\", a fresh fill \"" + want(n) + "\"";
        return "";
    };
    return v;
}

}  // namespace

// Records the click under the number of the command it queues. A second click on the same box
// replaces the entry: after commands 5 and 6 for one box, it shows the later state until 6 has
// run. An entry noted by the refresh as not yet handled is replaced in the same way.
void flagBoxClicked(int n, int state) {
    flagClicks[n] = {state != 0 ? 1 : 0, ++flagCommandsQueued};
    queueCommand(AuftragFlaggeSetzen, n, state != 0 ? 1 : 0);
}

// Must be called once for each command queued by flagBoxClicked, after the flag is in the table.
// Called too early, the box would fall back to the old flag; a missed call would leave later
// clicks waiting.
void flagCommandRun() {
    ++flagCommandsRun;
}

views::View countersView() {
    return numberedGadgetsView(
        "counters", kZaehlerFenster, kZaehlerTextBasis, counterText,
        [](int g) { return plat::gadgetText(g); },
        [](int g, const std::string& t) { plat::setGadgetText(g, t); });
}

views::View flagsView() {
    views::View v = numberedGadgetsView(
        "flags", kFlaggenFenster, kFlaggeSchalterBasis, [](int n) { return std::to_string(shownFlag(n)); },
        [](int g) { return std::to_string(plat::gadgetState(g) != 0 ? 1 : 0); },
        [](int g, const std::string& t) { plat::setGadgetState(g, t == "1" ? 1 : 0); });
    // The plain refresh is copied into the capture before v.refresh is overwritten, so the new
    // function can still call it.
    v.refresh = [refresh = v.refresh] {
        // Finished clicks go first. Otherwise a box clicked again since then would still have its
        // old entry, the new click would not be noted below, and the refresh would put the old
        // state back.
        forgetRunFlagClicks();
        for (int n = 1; n <= 255; ++n) {
            const int box = plat::gadgetState(kFlaggeSchalterBasis + n) != 0 ? 1 : 0;
            const int last = lastShownFlag[size_t(n)];
            // Example: the box showed 0 at the last refresh and shows 1 now, with no entry for it.
            // The user has ticked it and the event is still to come, so state 1 is noted and
            // refresh() leaves the tick alone.
            if (last >= 0 && last != box && !flagClicks.count(n)) flagClicks[n] = {box, kClickNotYetHandled};
        }
        refresh();
        // Read back after the refresh, so that its own changes to the boxes do not look like
        // clicks next time.
        for (int n = 1; n <= 255; ++n)
            lastShownFlag[size_t(n)] = plat::gadgetState(kFlaggeSchalterBasis + n) != 0 ? 1 : 0;
    };
    return v;
}

// Chooses which bus the address list shows. It is read anew each time the view gathers its rows,
// so a change takes effect at the next one.
std::atomic<int> addressListBus{kAllBuses};

views::View addressListView() {
    return views::listView("address list", kAdressListeFenster, kAdressListe, [] {
        views::Rows r;
        r.rows = views::paddedToColumns(kAdressListe, addressListRows(addressListBus.load()));
        // The choice is worked out from the rows still on screen and the new ones, so r.rows has
        // to be filled before this.
        r.chosen = views::keptChoice(views::shownRows(kAdressListe), r.rows);
        return r;
    });
}

int TimerTastenFensterPr() {
    if (plat::windowExists(kTimerTastenFenster)) return 0;
    if (!openCentred(kTimerTastenFenster, 296, 280)) return 0;
    plat::scrollAreaGadget(kTimerScroll, 2, 2, 292, 276, 266, 528, 10);
    int x = 6, y = 4;
    for (int n = 1; n <= 255; ++n) {
        plat::buttonGadget(kTimerKnopfBasis + n, x, y, 25, 18, plat::threeDigits(n));
        // Wraps after ten buttons: x runs 6, 32 and so on up to 240, where 240 + 26 exceeds 260.
        // The tenth button ends at 265, inside the inner width of 266.
        if (x + 26 > 260) {
            x = 6;
            y += 20;
        } else {
            x += 26;
        }
    }
    plat::closeGadgetList();
    return 0;
}

int BelegtListeFensterPr() {
    if (plat::windowExists(kBelegtListeFenster)) return 0;
    if (!openCentred(kBelegtListeFenster, 398, 400)) return 0;
    plat::listViewGadget(kBelegtListe, 5, 5, 388, 390, "", 96, plat::GfGridLines);
    plat::addListColumn(kBelegtListe, 1, "", 90);
    plat::addListColumn(kBelegtListe, 2, "", 180);
    setOccupiedBlocksTexts();
    // Row r is the one just appended, because the new list starts empty. Even rows get a light
    // tint and odd rows stay white.
    for (int r = 0; r <= 100; ++r) {
        plat::addGadgetItem(kBelegtListe, -1, "");
        plat::setGadgetItemBackColour(kBelegtListe, r,
                                      r % 2 == 0 ? plat::rgb(255, 255, 223) : plat::rgb(255, 255, 255));
    }
    // Comes last, when the columns and the 101 blank rows are in place.
    BelegtListeFuellenPr();
    return 0;
}

int AdressListeFensterPr() {
    // A call while the window is open closes it, so the same procedure serves to open and to
    // close.
    if (plat::windowExists(kAdressListeFenster)) return AdressListeFensterSchliessenPr();
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[kAdressListeFenster];
    const WindowPlace place = storedOpeningPlace(kAdressListeFenster);
    // The stored height wins, then the default height, then 400, so an entry with both at 0 still
    // gives a usable window. The width is fixed at 490.
    const int hoehe = g.height > 0 ? g.height : (g.defHeight > 0 ? g.defHeight : 400);
    const int flags = plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget |
                      (plat::ctrlKeyDown() ? plat::WinScreenCentered : 0);
    if (!plat::openWindow(kAdressListeFenster, place.x, place.y, 490, hoehe, "", flags, kHauptFenster))
        return 0;
    markWindowOpen(kAdressListeFenster);
    plat::useGadgetList(kAdressListeFenster);
    plat::listViewGadget(kAdressListe, 2, 2, 486, hoehe - 4, "", 46, plat::GfFullRowSelect);
    static const int breiten[5] = {46, 70, 150, 70, 80};
    for (int i = 0; i < 5; ++i) plat::addListColumn(kAdressListe, i + 1, "", breiten[i]);
    setAddressListTexts();
    plat::setGadgetFontNr(kAdressListe, 2);
    plat::setGadgetBackColour(kAdressListe, kListWindowColour);
    // The list is created without rows; the command for them is queued once the list exists.
    queueCommand(AuftragAdressListe, 0, 10);
    plat::showWindow(kAdressListeFenster, true);
    pressToolbarButton(kKnopfAdressListe, true);
    FensterOffenTabelle[2] = 1;
    return 0;
}

// With force 0 the window follows its toolbar button: up closes it, down opens it. Any other value
// opens it whatever the button shows. A window that is already open is left alone in the opening
// case.
int AnzeigeFensterPr(int force) {
    if (!toolbarButtonDown(kKnopfAnzeige) && force == 0) {
        if (plat::windowExists(kAnzeigeFenster)) {
            FensterPositionMerkenPr(FensterTabelle[kAnzeigeFenster]);
            plat::closeWindow(kAnzeigeFenster);
            markWindowClosed(kAnzeigeFenster);
        }
        // Cleared even when no window was open, so the flag agrees with the raised button.
        FensterOffenTabelle[kDisplayDialogOpenFlag] = 0;
        return 0;
    }
    if (plat::windowExists(kAnzeigeFenster)) return 0;
    const WindowPlace g = storedOpeningPlace(kAnzeigeFenster);
    if (!plat::openWindow(kAnzeigeFenster, g.x, g.y, 210, 140, "",
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinStayOnTop, kHauptFenster))
        return 0;
    markWindowOpen(kAnzeigeFenster);
    FensterOffenTabelle[kDisplayDialogOpenFlag] = 1;
    plat::useGadgetList(kAnzeigeFenster);
    plat::textGadget(labelGadget(kAnzeigeFenster, 0), 10, 12, 110, 16, "", plat::GfRight);
    plat::textGadget(labelGadget(kAnzeigeFenster, 1), 1, 32, 120, 16, "", plat::GfRight);
    plat::textGadget(labelGadget(kAnzeigeFenster, 2), 6, 72, 74, 16, "", plat::GfRight);
    plat::stringGadget(kVAnzeigeNummer, 128, 10, 60, 18, "");
    // Three digits: the displays go up to 127, and a click on one writes its whole number here.
    plat::setStringMaxLength(kVAnzeigeNummer, 3);
    plat::stringGadget(kVAnzeigeName, 128, 30, 60, 18, "");
    plat::setStringMaxLength(kVAnzeigeName, 6);
    plat::stringGadget(kVAnzeigeText, 88, 70, 100, 18, "");
    plat::buttonGadget(kVAnzeigeSetzen, 25, 100, 80, 26, "");
    plat::buttonGadget(kAnzeigeSchliessen, 105, 100, 80, 26, "");
    // Has to follow the gadgets, since it writes the captions into them by number.
    setDisplayDialogTexts();
    plat::setActiveGadget(kVAnzeigeNummer);
    return 0;
}

// Splits at the last slash of either kind: "plans/day.txt" gives "plans/" and "day.txt". Without a
// slash the folder label is empty and the whole text counts as the name.
void setSequenceActionFileLabels() {
    if (!plat::windowExists(kSequenzAktionFenster)) return;
    const std::string name = FahrplanDateiName;
    const size_t slash = name.find_last_of("\\/");
    plat::setGadgetText(labelGadget(kSequenzAktionFenster, 1),
                        slash == std::string::npos ? std::string() : name.substr(0, slash + 1));
    plat::setGadgetText(labelGadget(kSequenzAktionFenster, 3),
                        slash == std::string::npos ? name : name.substr(slash + 1));
}

int SequenzAktionFensterPr() {
    if (plat::windowExists(kSequenzAktionFenster)) return 0;
    const bool fahrplanOffen = plat::windowExists(kFahrplanFenster);
    // The parent is also the window this one is centred on: the timetable window if open, else the
    // main window.
    const int eltern = fahrplanOffen ? kFahrplanFenster : kHauptFenster;
    if (!plat::openWindow(
            kSequenzAktionFenster, 0, 0, 300, 308, "",
            plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered | plat::WinInvisible, eltern))
        return 0;
    markWindowOpen(kSequenzAktionFenster);
    plat::useGadgetList(kSequenzAktionFenster);
    // A new window shows no action yet, whatever an earlier one left behind.
    setSequenceActionShown(false);
    plat::textGadget(labelGadget(kSequenzAktionFenster, 0), 4, 4, 80, 18, "");
    plat::textGadget(labelGadget(kSequenzAktionFenster, 1), 86, 4, 210, 18, "");
    plat::textGadget(labelGadget(kSequenzAktionFenster, 2), 4, 24, 80, 18, "");
    plat::textGadget(labelGadget(kSequenzAktionFenster, 3), 86, 24, 210, 18, "");
    setSequenceActionFileLabels();
    plat::frameGadget(labelGadget(kSequenzAktionFenster, 4), 2, 46, 296, 106, "");
    plat::textGadget(labelGadget(kSequenzAktionFenster, 5), 10, 62, 110, 18, "", plat::GfRight);
    plat::comboGadget(kSequenzAktionSequenz, 130, 60, 50, 21, plat::GfEditable | plat::GfNumeric);
    views::showsNoTable(kSequenzAktionSequenz);  // the numbers 1 to 99
    plat::appendComboItems(kSequenzAktionSequenz, plat::numberTexts(1, 99));
    if (plat::gadgetExists(kStartSequenzFeld)) {
        const int64_t s = plat::parseIntPrefix(plat::gadgetText(kStartSequenzFeld));
        // The items start at number 1, so the index is one less: sequence 12 selects item 11. A
        // number outside 1 to 99 selects nothing.
        if (s >= 1 && s <= 99) plat::setGadgetState(kSequenzAktionSequenz, static_cast<int>(s - 1));
    }
    plat::textGadget(labelGadget(kSequenzAktionFenster, 6), 10, 92, 110, 18, "", plat::GfRight);
    plat::comboGadget(kSequenzAktionNummer, 130, 90, 50, 21, plat::GfEditable | plat::GfNumeric);
    views::showsNoTable(kSequenzAktionNummer);  // the numbers 1 to 2999
    plat::appendComboItems(kSequenzAktionNummer, plat::numberTexts(1, 2999));
    const std::string spalte = selectedActionText();
    int aktion = 1;
    // The selected row's number is taken only if the column holds digits alone and lies within 1
    // to 2999; otherwise action 1 stays. "0042" gives 42 and so item 41 below.
    if (fahrplanOffen && !spalte.empty() && NichtZiffernZaehlenPr(spalte) == 0) {
        const int64_t a = plat::parseIntPrefix(spalte);
        if (a >= 1 && a <= 2999) aktion = static_cast<int>(a);
    }
    plat::setGadgetState(kSequenzAktionNummer, aktion - 1);
    plat::textGadget(labelGadget(kSequenzAktionFenster, 7), 10, 122, 110, 18, "", plat::GfRight);
    plat::comboGadget(kSequenzAktionTeil, 130, 120, 90, 21);
    views::showsNoTable(kSequenzAktionTeil);  // the parts of an action, language texts
    // Empty items hold the places that setSequenceActionTexts fills by index.
    for (size_t i = 0; i < std::size(kActionParts); ++i) plat::addGadgetItem(kSequenzAktionTeil, -1, "");
    plat::setGadgetState(kSequenzAktionTeil, 0);
    plat::buttonGadget(kSequenzAktionZeigen, 210, 80, 70, 28, "");
    plat::frameGadget(labelGadget(kSequenzAktionFenster, 8), 2, 146, 296, 160, "");
    plat::textGadget(kSequenzAktionKopf, 4, 160, 292, 18, "", plat::GfCenter);
    plat::textGadget(271, 4, 180, 292, 18, "", plat::GfCenter);
    plat::textGadget(labelGadget(kSequenzAktionFenster, 9), 4, 206, 112, 18, "", plat::GfRight);
    plat::textGadget(267, 120, 204, 35, 20, "", plat::GfBorder);
    plat::textGadget(268, 164, 204, 100, 20, "", plat::GfBorder);
    plat::textGadget(labelGadget(kSequenzAktionFenster, 10), 4, 236, 112, 18, "", plat::GfRight);
    plat::textGadget(269, 120, 234, 35, 20, "", plat::GfBorder);
    plat::stringGadget(260, 164, 234, 100, 20, "");
    plat::buttonGadget(kSequenzAktionUebernehmen, 80, 266, 70, 28, "", plat::GfDisabled);
    plat::buttonGadget(kSequenzAktionSchliessen, 160, 266, 70, 28, "");
    setSequenceActionTexts();
    plat::showWindow(kSequenzAktionFenster, true);
    // Queued last, when the gadgets exist, and only if the selected row's text begins with a
    // positive number; else the hint stays in the heading.
    if (fahrplanOffen && plat::parseIntPrefix(spalte) > 0) queueCommand(AuftragSequenzFenster, 0);
    return 0;
}

int ReglerFensterAnordnenPr() {
    const int H = plat::screenHeight();
    // With Alt held the row runs across the width of the virtual screen instead of the one screen.
    const int W = plat::altKeyDown() ? plat::virtualScreenWidth() : plat::screenWidth();
    int x0 = 0;
    // With Shift held, and controller 1 open, its present x becomes the left edge for the
    // arrangement.
    if (plat::shiftKeyDown() && (RegMask & (1 << 1)) && plat::windowExists(kReglerFensterBasis + 1))
        x0 = plat::windowX(kReglerFensterBasis + 1);
    int x = x0, y = 0;
    for (int n = 1; n <= kControllerCount; ++n) {
        // Numbers 1 to 31 use the bits of the same number in RegMask; 32 and up continue in
        // RegMask1 from bit 1, so 32 - 31 = 1.
        const bool offen = n < 32 ? (RegMask >> n) & 1 : (RegMask1 >> (n - 31)) & 1;
        if (offen && plat::windowExists(kReglerFensterBasis + n))
            plat::moveWindow(kReglerFensterBasis + n, x, y);
        // Moves on for closed controllers too, so each number keeps its slot. The next slot of 205
        // must fit whole: with W = 1920 the last starts at 1640. Rows are 144 high, and with H =
        // 1080 the last starts at 864, after which y returns to 0.
        if (x + 410 < W) {
            x += 205;
        } else {
            x = x0;
            y = y + 288 < H ? y + 144 : 0;
        }
    }
    return 0;
}

int FahrplanFensterSchliessenPr() {
    // The place and the start sequence are read before anything closes, because the field goes
    // with its window.
    if (plat::windowExists(kFahrplanFenster)) FensterPositionMerkenPr(FensterTabelle[kFahrplanFenster]);
    if (plat::gadgetExists(kStartSequenzFeld))
        AngezeigteSequenz = static_cast<int16_t>(plat::parseIntPrefix(plat::gadgetText(kStartSequenzFeld)));
    // This window goes first, as it may have been opened with the timetable window as its parent.
    if (plat::windowExists(kSequenzAktionFenster)) {
        plat::closeWindow(kSequenzAktionFenster);
        markWindowClosed(kSequenzAktionFenster);
    }
    if (plat::windowExists(kFahrplanFenster)) {
        plat::closeWindow(kFahrplanFenster);
        markWindowClosed(kFahrplanFenster);
    }
    pressToolbarButton(kKnopfFahrplanFenster, false);
    FensterOffenTabelle[kTimetableWindowOpenFlag] = 0;
    // The protocol ends with its window; a tick of its box still queued starts it first.
    queueCommand(AuftragFahrplanProtokoll);
    return 0;
}

int AdressListeFensterSchliessenPr() {
    // Flag 2 is the one AdressListeFensterPr sets on opening, so the two numbers must stay the
    // same.
    return closeStoredWindow(kAdressListeFenster, kKnopfAdressListe, 2);
}
