// The route editor's views (see route_editor.h): the route combo's list, the form of the route
// shown, and the titles of windows 61 and 60.
#include <string>
#include <vector>

#include "common/views.h"
#include "platform/gui.h"
#include "route_editor/route_editor.h"

namespace {

// A field the user types in shows what is typed until it is left.
bool inUse(int gadget) {
    return plat::activeGadget() == gadget;
}

// A row combo shows what the program put there (a row's text, which ends with text 224, or
// nothing) or what the user chose or typed, which stays theirs.
bool programsRowText(const std::string& shown) {
    const std::string& end = fsText(224);
    return shown.empty() ||
           (shown.size() >= end.size() && shown.compare(shown.size() - end.size(), end.size(), end) == 0);
}

std::string storedRowText(int r, int tab, int row) {
    for (const FahrstrassenZustandDaten& z : stateList(tab))
        if (z.fahrstrasse == r && z.zeile == row) return stateRowText(z, tab);
    return "";
}

std::string formDifference() {
    const int r = FormularFahrstrasse, tab = FormularTab;
    if (tab != aktuellerTab()) return "";
    const int list = tab == 0 ? kGadListeAkt : kGadListeDeakt;
    if (std::string d = views::rowsDiff(list, views::Rows{routeFormRows(r, tab), AusgewaehlteZeile});
        !d.empty())
        return "list " + d;
    if (plat::gadgetText(kGadAnzahl) != routeFormCount(r, tab))
        return "count shows '" + plat::gadgetText(kGadAnzahl) + "', a fresh showing '" +
               routeFormCount(r, tab) + "'";
    if (r < 1 || r > 999) return "";
    const FahrstrasseDaten& fs = FahrstrasseTabelle[r];
    if (!inUse(kGadName) && plat::gadgetText(kGadName) != fs.name)
        return "name shows '" + plat::gadgetText(kGadName) + "', the route's '" + fs.name + "'";
    // The spin's own value stays within its steps (1 to 99); its text shows the delay.
    if (!inUse(kGadVerzoegerung) && !verzoegerungGetippt &&
        plat::gadgetText(kGadVerzoegerung) != shownTenths(fs.verzoegerung))
        return "delay shows '" + plat::gadgetText(kGadVerzoegerung) + "', the route's " +
               std::to_string(fs.verzoegerung);
    if (plat::gadgetState(kGadRangierblock) != (fs.rangierFlag != 0 ? 1 : 0)) return "Rangierblock box";
    const int first = tab == 0 ? kGadZeileAktErste : kGadZeileDeaktErste;
    for (int row = 1; row <= 16; ++row) {
        const std::string shown = plat::gadgetText(first + row - 1);
        if (inUse(first + row - 1) || !programsRowText(shown)) continue;
        const std::string fresh = storedRowText(r, tab, row);
        if (shown != fresh)
            return "state row " + std::to_string(row) + " shows '" + shown + "', the route's '" + fresh + "'";
    }
    return "";
}

std::string routeWindowTitle() {
    return FensterTitelPr() + "      " + FahrstrassenDateiName;
}

}  // namespace

void registerRouteViews() {
    views::View list;
    list.name = "route-list";
    list.isOpen = [] { return plat::gadgetExists(kGadFahrstrasse); };
    list.refresh = [] {
        if (!views::itemsDiff(kGadFahrstrasse, routeComboItems()).empty()) fillRouteComboItems();
    };
    list.diff = [] { return views::itemsDiff(kGadFahrstrasse, routeComboItems()); };
    list.window = kFahrstrasseFenster;
    list.gadgets = {kGadFahrstrasse};
    views::add(list);
    views::View form;
    form.name = "route-form";
    form.isOpen = [] { return plat::gadgetExists(kGadListeAkt); };
    form.refresh = [] {
        if (!formDifference().empty()) FahrstrasseAnzeigenPr(FormularFahrstrasse);
    };
    form.diff = formDifference;
    form.window = kFahrstrasseFenster;
    form.gadgets = {kGadListeAkt, kGadListeDeakt, kGadAnzahl, kGadName, kGadVerzoegerung, kGadRangierblock};
    for (int g = kGadZeileAktErste; g <= kGadZeileDeaktErste + 15; ++g) form.gadgets.push_back(g);
    views::add(form);
    views::add(views::titleView("route-title", kFahrstrasseFenster, routeWindowTitle));
    views::add(views::titleView("diagram-title", kDiagrammFenster, [] { return GleisbildDateiName; }));
}
