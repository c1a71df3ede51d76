// Every view of the database, registered at the one refresh point: the form's lists and counts,
// the loco list, the category names, and the windows bound to the loco the form shows.
#include "loco_db/database_views.h"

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
    list.isOpen = [] { return plat::windowExists(kLokListeFenster) && plat::gadgetExists(1188); };
    list.refresh = refreshLocoList;
    list.diff = [] { return views::rowsDiff(1188, locoListRows()); };
    views::add(list);

    views::View names;
    names.name = "loco names";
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

    // The programming lists share gadget 1264: each is open while its window holds it.
    const auto programmingList = [](std::string name, int window, std::function<void()> follows,
                                    std::function<std::string()> diff) {
        views::View v;
        v.name = std::move(name);
        v.isOpen = [window] { return plat::windowExists(window) && plat::gadgetWindow(1264) == window; };
        v.refresh = std::move(follows);
        v.diff = std::move(diff);
        return v;
    };
    views::add(programmingList("parameter list", 26, parameterListFollows, parameterListDiff));
    views::add(programmingList("CV list", 29, cvListFollows, cvListDiff));

    views::View measurement;
    measurement.name = "measurement window";
    measurement.isOpen = measurementWindowOpen;
    measurement.refresh = measurementWindowFollows;
    measurement.diff = measurementWindowDiff;
    views::add(measurement);
}
