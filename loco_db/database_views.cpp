// Every view of the database, registered at the one refresh point: the form's lists and counts,
// the loco list, the category names, and the windows bound to the loco the form shows.
#include "loco_db/database_views.h"

#include "common/language.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// A list or combo whose items follow a table while its chosen item stays the user's.
views::View itemsView(std::string name, int window, int gadget, std::function<views::Rows()> fill) {
    auto want = [gadget, fill] {
        views::Rows r = fill();
        r.chosen = views::shownRows(gadget).chosen;
        return r;
    };
    views::View v = views::listView(std::move(name), window, gadget, want);
    v.refresh = [gadget, want] { views::showRows(gadget, want()); };
    return v;
}

// A read-only field that shows one value of the tables.
views::View fieldView(std::string name, int window, int gadget, std::function<std::string()> text) {
    views::View v;
    v.name = std::move(name);
    v.window = window;
    v.gadgets = {gadget};
    v.isOpen = [window, gadget] { return plat::windowExists(window) && plat::gadgetExists(gadget); };
    v.refresh = [gadget, text] {
        const std::string want = text();
        if (plat::gadgetText(gadget) != want) plat::setGadgetText(gadget, want);
    };
    v.diff = [gadget, text] {
        const std::string shown = plat::gadgetText(gadget), want = text();
        return shown == want ? std::string() : "shows '" + shown + "', a fresh fill '" + want + "'";
    };
    return v;
}

views::Rows categoryNames() {
    views::Rows r;
    for (int n = 0; n <= 20; ++n) r.rows.push_back(plat::zeroPad(n, 2) + "  " + KategorienTabelle[n]);
    return r;
}

}  // namespace

int shownRecord() {
    if (!LokAngezeigt || LokDbAktuell < 0 || LokDbAktuell >= static_cast<int>(LokDbListe.size())) return -1;
    return LokDbListe[static_cast<size_t>(LokDbAktuell)].recordNumber;
}

BoundLoco formLoco() {
    BoundLoco b;
    const int record = shownRecord();
    if (record < 0) return b;
    b.shown = true;
    b.name = LokDbListe[static_cast<size_t>(LokDbAktuell)].name;
    return b;
}

std::string BoundLoco::described() const {
    return shown ? lokDbText(484) + name : lokDbText(485);
}

void boundLocoRenamed(const std::string& from, const std::string& to) {
    parameterListRenamed(from, to);
    measurementLocoRenamed(from, to);
}

void registerDatabaseViews() {
    views::View list;
    list.name = "loco list";
    list.window = kLokListeFenster;
    list.gadgets = {1188};
    list.isOpen = [] { return plat::windowExists(kLokListeFenster) && plat::gadgetExists(1188); };
    list.refresh = refreshLocoList;
    list.diff = [] { return views::rowsDiff(1188, locoListRows()); };
    views::add(list);

    views::View names;
    names.name = "loco names";
    names.window = kLokDbFenster;
    names.gadgets = {1000};
    names.isOpen = [] { return plat::windowExists(kLokDbFenster) && plat::gadgetExists(1000); };
    names.refresh = refreshLocoNameCombo;
    names.diff = locoNameComboDiff;
    views::add(names);

    views::add(
        fieldView("loco count", kLokDbFenster, 1068, [] { return std::to_string(LokDbListe.size()); }));
    // The shown loco's position in the list; empty while the form shows none.
    views::add(fieldView("loco position", kLokDbFenster, 1281, [] {
        return shownRecord() >= 0 ? std::to_string(LokDbAktuell + 1) : std::string();
    }));
    views::add(itemsView("category names", kLokDbFenster, 1014, categoryNames));
    views::add(itemsView("category window", kKategorienFenster, 1242, categoryWindowRows));
    // The decoder systems the decoder-system file names, and the parameters or CVs of the
    // form's system (language texts, offered by the system the form shows).
    views::add(views::comboView("decoder systems", kLokDbFenster, 1003, false, decoderSystemNames));
    views::add(views::skippingWhileSame(
        views::comboView("parameter choices", kLokDbFenster, 1248, false,
                         [] { return parameterChoices(AktuellesDecoderSystem); }),
        [] { return std::to_string(AktuellesDecoderSystem.load()) + "/" + std::to_string(Sprache); }, 1248));
    views::add(itemsView("duplicate pair", kDoppeltFenster, 1282, duplicatePairRows));

    // The programming lists share gadget 1264: each is open while its window holds it.
    const auto programmingList = [](std::string name, int window, std::function<void()> follows,
                                    std::function<std::string()> diff) {
        views::View v;
        v.name = std::move(name);
        v.window = window;
        v.gadgets = {1264};
        v.title = window == 26;  // the parameter list's names the decoder type
        v.isOpen = [window] { return plat::windowExists(window) && plat::gadgetWindow(1264) == window; };
        v.refresh = std::move(follows);
        v.diff = std::move(diff);
        return v;
    };
    views::add(programmingList("parameter list", 26, parameterListFollows, parameterListDiff));
    views::add(programmingList("CV list", 29, cvListFollows, cvListDiff));

    views::View mapping;
    mapping.name = "function mapping";
    mapping.window = 27;
    mapping.gadgets = {1275};
    mapping.title = true;
    mapping.isOpen = functionMappingOpen;
    mapping.refresh = functionMappingFollows;
    mapping.diff = functionMappingDiff;
    views::add(mapping);

    // The test controller drives the form's loco (it follows it when the form shows another);
    // its title names the format it drives it in.
    views::add(views::titleView("test controller", 24, testControllerTitle));

    views::View measurement;
    measurement.name = "measurement window";
    measurement.window = 22;
    measurement.gadgets = {1193, 1194, 1202};
    measurement.isOpen = measurementWindowOpen;
    measurement.refresh = measurementWindowFollows;
    measurement.diff = measurementWindowDiff;
    views::add(measurement);
}
