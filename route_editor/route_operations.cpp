// Operations on the shown route and on all routes: move, sort, delete and copy.
#include <algorithm>

#include "layout/draw_diagram.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/text.h"
#include "route_editor/route_editor.h"

namespace {

using ElementIt = std::list<FahrstrassenElementDaten>::iterator;

int selectedListGadget() {
    return aktuellerTab() == 0 ? kGadListeAkt : kGadListeDeakt;
}

int kindText(int kind) {
    switch (kind) {
        case ObjektTypBlock:
            return 125;
        case ObjektTypWeiche:
            return 126;
        case ObjektTypSignal:
            return 127;
        case ObjektTypTaster:
            return 128;
        case ObjektTypLed:
            return 129;
        case ObjektTypVAnzeige:
            return 130;
        case ObjektTypLok:
            return 131;
        case ObjektTypDrehscheibe:
            return 132;
        case ObjektTypFahrstrasse:
            return 133;
        case ObjektTypSound:
            return 134;
        case ObjektTypSxAdresse:
            return 135;
        case ObjektTypPause:
            return 136;
        default:
            return -1;
    }
}

void deleteRouteElements(int route, int tab) {
    auto& list = elementList(tab);
    for (auto it = list.begin(); it != list.end();) {
        if (it->fahrstrasse == route) {
            ElementNormalZeichnenPr(it->art, it->nummer);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    firstElementRef(route, tab) = {};
}

void deleteRouteRows(int route, int tab) {
    auto& list = stateList(tab);
    list.remove_if([route](const FahrstrassenZustandDaten& z) { return z.fahrstrasse == route; });
    firstRowRef(route, tab) = {};
}

// Appends copies of the source's rows (all of its rows, wherever they lie) as rows of t.
void copyRows(int s, int t, int tab) {
    auto& list = stateList(tab);
    std::vector<FahrstrassenZustandDaten> rows;
    for (const auto& z : list)
        if (z.fahrstrasse == s) rows.push_back(z);
    bool first = true;
    for (FahrstrassenZustandDaten z : rows) {
        z.fahrstrasse = static_cast<int16_t>(t);
        list.push_back(z);
        if (first) firstRowRef(t, tab) = {std::prev(list.end()), true};
        first = false;
    }
}

void copyElements(int s, int t, int tab) {
    auto& list = elementList(tab);
    std::vector<FahrstrassenElementDaten> copy;
    for (ElementIt it : routeElements(s, tab)) copy.push_back(*it);
    bool first = true;
    for (FahrstrassenElementDaten e : copy) {
        e.fahrstrasse = static_cast<int16_t>(t);
        list.push_back(e);
        if (first) firstElementRef(t, tab) = {std::prev(list.end()), true};
        first = false;
    }
}

void copyMessage(const std::string& text) {
    plat::messageRequester(fsText(27), text, plat::MbOk);
}

// Gives the shown route's objects their own look back, displays their own text included.
void unmarkShownRoute() {
    if (AngezeigteFahrstrasse < 1 || AngezeigteFahrstrasse > 999) return;
    for (ElementIt it : routeElements(AngezeigteFahrstrasse, AngezeigterTab))
        ElementNormalZeichnenPr(it->art, it->nummer);
}

}  // namespace

void discardAllRoutes() {
    AktivierungsListe.clear();
    DeaktivierungsListe.clear();
    AktivierungsZustandsListe.clear();
    DeaktivierungsZustandsListe.clear();
    AnforderungsListe.clear();
    FahrstrasseTabelle.assign(kRouteTableSize, FahrstrasseDaten{});
    AngezeigteFahrstrasse = 0;
    storedDisplayText.clear();
}

void FahrstrassenElementVerschiebenPr(int up) {
    const int r = aktuelleFahrstrasse();
    const int s = AusgewaehlteZeile;
    const int tab = aktuellerTab();
    const int gadget = selectedListGadget();
    if (s < 0 || r < 1 || r > 999) return;
    if (plat::trimBlanks(plat::gadgetItemText(gadget, s, 0)).empty()) return;
    const auto elements = routeElements(r, tab);
    if (s >= static_cast<int>(elements.size())) return;
    int selected = s;
    if (up) {
        // The first element stays where it is and no row remains selected.
        if (s > 0) {
            std::swap(*elements[s], *elements[s - 1]);
            FahrstrassenGeaendert = true;
        }
        selected = s - 1;
    } else {
        if (s >= 63 || s + 1 >= static_cast<int>(elements.size())) return;
        std::swap(*elements[s], *elements[s + 1]);
        FahrstrassenGeaendert = true;
        selected = s + 1;
    }
    // The values moved, the list positions stayed: the first reference still points at the
    // route's first place.
    // The list follows the route as a view, keeping the moved row in sight and chosen.
    AusgewaehlteZeile = selected;
    ZeileSichtbarHalten = true;
    plat::setActiveGadget(gadget);
}

void FahrstrassenElementeSortierenPr() {
    const int r = aktuelleFahrstrasse();
    if (r < 1 || r > 999) return;
    const auto elements = routeElements(r, aktuellerTab());
    if (elements.empty()) return;
    std::vector<FahrstrassenElementDaten> values;
    for (ElementIt it : elements) values.push_back(*it);
    auto group = [](const FahrstrassenElementDaten& e) {
        return e.art == ObjektTypBlock ? 0 : e.art == ObjektTypWeiche ? 1 : e.art == ObjektTypSignal ? 2 : 3;
    };
    std::stable_sort(values.begin(), values.end(),
                     [&group](const auto& a, const auto& b) { return group(a) < group(b); });
    for (size_t i = 0; i < elements.size(); ++i) *elements[i] = values[i];
    FahrstrassenGeaendert = true;
}

void FahrstrassenAlleLoeschenPr(int one, int all) {
    const int r = aktuelleFahrstrasse();
    const int tab = aktuellerTab();
    if (all) {
        const std::string text = messageText(330, GleisbildDateiName);
        if (plat::messageRequester(fsText(119), text, plat::MbYesNo) != plat::IdYes) return;
        // Unmarked first: a display shown with a route's value gets its own text back before
        // the stored texts go.
        unmarkShownRoute();
        discardAllRoutes();
        FahrstrassenGeaendert = true;
        BildZeichnenPr();
        plat::setGadgetText(kGadFahrstrasse, std::to_string(std::clamp(r, 1, 999)));
        FahrstrasseAnzeigenPr(0);
        return;
    }
    if (r < 1 || r > 999) return;
    const auto elements = routeElements(r, tab);
    if (elements.empty()) return;
    if (one) {
        // A row the list shows empty (the empty form's too) holds no element to delete.
        if (AusgewaehlteZeile < 0 ||
            plat::trimBlanks(plat::gadgetItemText(selectedListGadget(), AusgewaehlteZeile, 0)).empty()) {
            plat::messageRequester(fsText(119), fsText(122), plat::MbOk | plat::MbIconInfo);
            return;
        }
        if (AusgewaehlteZeile >= static_cast<int>(elements.size())) return;
        const ElementIt it = elements[AusgewaehlteZeile];
        std::string element;
        if (it->art == ObjektTypLok || it->art == ObjektTypSound)
            element = "'" + it->wert + "'";
        else if (it->art == ObjektTypPause)
            element = shownTenths(pauseTenths(it->nummer)) + fsText(137);
        else
            element = threeDigits(it->nummer);
        const std::string text = fsText(124) + fsText(kindText(it->art)) + element +
                                 fsText(tab == 0 ? 138 : 139) + threeDigits(r) + fsText(140);
        if (plat::messageRequester(fsText(119), text, plat::MbYesNo) != plat::IdYes) return;
        // The name and the delay stay: only the element goes.
        removeElement(r, tab, it);
        AusgewaehlteZeile = -1;
        FahrstrassenGeaendert = true;
        return;
    }
    // The delete-route dialog.
    if (!plat::openWindow(kLoeschFenster, 0, 0, 220, 200, fsText(62),
                          plat::WinScreenCentered | plat::WinSystemMenu | plat::WinTitleBar | plat::WinModal,
                          kFahrstrasseFenster))
        return;
    plat::useGadgetList(kLoeschFenster);
    for (int i = 0; i < 4; ++i) {
        plat::checkBoxGadget(kGadLoeschAkt + i, 30, 20 + 30 * i, 200, 20, fsText(291 + i));
        plat::setGadgetState(kGadLoeschAkt + i, 1);
    }
    plat::buttonGadget(kGadLoeschJa, 20, 150, 90, 30, fsText(295));
    plat::buttonGadget(kGadLoeschNein, 115, 150, 90, 30, fsText(296));
    plat::activateWindow(kLoeschFenster);
    if (fahrstrasseDialogShownHook) fahrstrasseDialogShownHook(kLoeschFenster);
    int answer = 0;
    while (answer == 0 && plat::windowExists(kLoeschFenster)) {
        // Modal: only its own events; any other stays queued for the main loop.
        const int ev = waitDialogEventOf(kLoeschFenster);
        const plat::Event e = plat::currentEvent();
        if (ev == plat::EventGadget && (e.gadget == kGadLoeschJa || e.gadget == kGadLoeschNein))
            answer = e.gadget;
        if (dialogCancelled(kLoeschFenster)) answer = kGadLoeschNein;
    }
    bool flags[4];
    for (int i = 0; i < 4; ++i) flags[i] = plat::gadgetState(kGadLoeschAkt + i) == 1;
    plat::closeWindow(kLoeschFenster);
    if (answer != kGadLoeschJa) return;
    if (flags[0]) {
        deleteRouteElements(r, 0);
        AngezeigteFahrstrasse = 0;
    }
    if (flags[1]) deleteRouteElements(r, 1);
    FahrstrasseTabelle[r].name.clear();
    FahrstrasseTabelle[r].verzoegerung = 0;
    plat::setGadgetText(kGadFahrstrasse, std::to_string(r));
    if (flags[2]) deleteRouteRows(r, 0);
    if (flags[3]) deleteRouteRows(r, 1);
    FahrstrassenGeaendert = true;
    // The form and the route list follow what is left of the route, its emptied name and delay
    // too (views).
    if (flags[0]) BildZeichnenPr();
}

namespace {
// The copy window's texts: title, the labels of source and target, the four switches, the two
// buttons.
constexpr int kKopierTitel = 27;
constexpr int kKopierQuelle = 28;
constexpr int kKopierZiel = 29;
constexpr int kKopierSchalter = 348;  // and the three after it
constexpr int kKopierKnopf = 194;
constexpr int kKopierSchliessen = 296;

// The window is laid out 200 pixels wide. A window manager's title bar holds the caption beside
// its own icon and buttons: the window is widened where its caption would be cut there, its
// gadgets kept in the middle.
constexpr int kKopierBreite = 200;
constexpr int kTitelleistenRand = 110;
int kopierBreite() {
    // A title bar shows the caption bold, in a font larger than the window's own.
    return std::max(kKopierBreite, plat::captionWidth(fsText(kKopierTitel)) * 3 / 2 + kTitelleistenRand);
}
// The gadgets and their places in a window of the laid-out width.
constexpr std::pair<int, int> kKopierGadgets[] = {
    {1454, 10}, {kGadQuelle, 130}, {1455, 10}, {kGadZiel, 130},    {458, 30},
    {459, 30},  {460, 30},         {461, 30},  {kGadKopieren, 20}, {kGadKopierenSchliessen, 100}};
void kopierFensterBreite() {
    const int w = kopierBreite();
    plat::resizeWindow(kKopierFenster, w, plat::windowHeight(kKopierFenster));
    for (const auto& [gadget, x] : kKopierGadgets)
        plat::resizeGadget(gadget, x + (w - kKopierBreite) / 2, -1, -1, -1);
}
}  // namespace

void copyWindowInNewLanguage() {
    if (!plat::windowExists(kKopierFenster)) return;
    plat::setWindowTitle(kKopierFenster, fsText(kKopierTitel));
    kopierFensterBreite();
    plat::setGadgetText(1454, fsText(kKopierQuelle));
    plat::setGadgetText(1455, fsText(kKopierZiel));
    for (int i = 0; i < 4; ++i) plat::setGadgetText(458 + i, fsText(348 + i));
    plat::setGadgetText(kGadKopieren, fsText(kKopierKnopf));
    plat::setGadgetText(kGadKopierenSchliessen, fsText(kKopierSchliessen));
}

void FahrstrasseKopierenPr(int step) {
    if (step == 1) {
        const int x = plat::windowX(kFahrstrasseFenster) + plat::windowWidth(kFahrstrasseFenster) / 2 -
                      kopierBreite() / 2;
        const int y = plat::windowY(kFahrstrasseFenster) + plat::windowHeight(kFahrstrasseFenster) / 2 - 100;
        if (!plat::openWindow(kKopierFenster, x, y, kKopierBreite, 200, fsText(kKopierTitel),
                              plat::WinSystemMenu | plat::WinTitleBar, kFahrstrasseFenster))
            return;
        plat::useGadgetList(kKopierFenster);
        plat::textGadget(1454, 10, 10, 110, 20, fsText(kKopierQuelle));
        // The route box shows the number, a comma and the name: the source field takes the number.
        const int64_t shown = plat::parseIntPrefix(plat::gadgetText(kGadFahrstrasse));
        plat::stringGadget(kGadQuelle, 130, 10, 30, 20, shown > 0 ? std::to_string(shown) : "",
                           plat::GfNumeric);
        plat::setStringMaxLength(kGadQuelle, 3);
        plat::textGadget(1455, 10, 40, 110, 20, fsText(kKopierZiel));
        plat::stringGadget(kGadZiel, 130, 40, 30, 20, "", plat::GfNumeric);
        plat::setStringMaxLength(kGadZiel, 3);
        plat::checkBoxGadget(458, 30, 70, 160, 20, fsText(kKopierSchalter),
                             plat::GfChecked | plat::GfDisabled);
        for (int i = 0; i < 3; ++i) {
            plat::checkBoxGadget(459 + i, 30, 90 + 20 * i, 160, 20, fsText(349 + i));
            plat::setGadgetState(459 + i, 1);
        }
        plat::buttonGadget(kGadKopieren, 20, 160, 80, 28, fsText(kKopierKnopf), plat::GfDefault);
        plat::buttonGadget(kGadKopierenSchliessen, 100, 160, 80, 28, fsText(kKopierSchliessen));
        plat::closeGadgetList();
        kopierFensterBreite();
        // The window takes the keyboard, so that Return in it copies.
        plat::activateWindow(kKopierFenster);
        plat::setActiveGadget(kGadZiel);
        return;
    }
    if (step == 2) {
        plat::closeWindow(kKopierFenster);
        return;
    }
    if (!plat::windowExists(kKopierFenster)) return;
    const int s = static_cast<int>(plat::parseIntPrefix(plat::gadgetText(kGadQuelle)));
    const int t = static_cast<int>(plat::parseIntPrefix(plat::gadgetText(kGadZiel)));
    if (s < 1 || s > 999) {
        copyMessage(fsText(33) + fsText(28));
        plat::setActiveGadget(kGadQuelle);
        return;
    }
    if (t < 1 || t > 999) {
        copyMessage(fsText(33) + fsText(29));
        plat::setActiveGadget(kGadZiel);
        return;
    }
    if (s == t) {
        copyMessage(fsText(33) + "\n\n" + fsText(29) + " " + std::to_string(t) + " = \n" + fsText(28) + " " +
                    std::to_string(t));
        plat::setActiveGadget(kGadZiel);
        return;
    }
    if (routeElements(s, 0).empty()) {
        copyMessage(fsText(28) + " " + std::to_string(s) + "\n\n" + fsText(34));
        return;
    }
    if (!routeElements(t, 0).empty()) {
        const std::string q =
            fsText(29) + "  " + std::to_string(t) + "\n\n" + fsText(104) + "\n\n" + fsText(105);
        if (plat::messageRequester(fsText(27), q, plat::MbYesNo | plat::MbIconWarning) != plat::IdYes) return;
        deleteRouteElements(t, 0);
    }
    setRouteName(t, FahrstrasseTabelle[s].name);
    FahrstrasseTabelle[t].verzoegerung = FahrstrasseTabelle[s].verzoegerung;
    copyElements(s, t, 0);
    const bool activationRows = plat::gadgetState(459) == 1;
    const bool deactivation = plat::gadgetState(460) == 1;
    const bool deactivationRows = plat::gadgetState(461) == 1;
    if (deactivation) deleteRouteElements(t, 1);
    // The target's rows go whatever its first-row reference says, so no row number is there
    // twice after the copy.
    if (activationRows) deleteRouteRows(t, 0);
    if (deactivationRows) deleteRouteRows(t, 1);
    if (activationRows && firstRowRef(s, 0)) copyRows(s, t, 0);
    if (deactivation) copyElements(s, t, 1);
    if (deactivationRows && firstRowRef(s, 1)) copyRows(s, t, 1);
    plat::closeWindow(kKopierFenster);
    FahrstrassenGeaendert = true;
    plat::setGadgetText(kGadFahrstrasse, std::to_string(t));
    plat::setGadgetText(kGadGrosseNummer, std::to_string(t));
    FahrstrasseAnzeigenPr(t);
}
