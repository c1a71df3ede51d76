// The common mechanics of the object tools: picks, markers, label moves, sorting.
#include <algorithm>

#include "diagram_editor/tools/object_kinds.h"
#include "layout/tables.h"

int32_t WeicheZelleAktuell = -1;
int32_t SignalZelleAktuell = -1;
int32_t TasterZelleAktuell = -1;
int32_t LedZelleAktuell = -1;
int32_t WeicheAbschnitt = 0;
int32_t SignalAbschnitt = 0;
int32_t TasterZelleNr = 0;
int32_t LedZelleNr = 0;
int32_t MarkierteWeiche = 0;
int32_t MarkiertesSignal = 0;

int WeicheAnklickenPr(const std::string&) {
    // Stub: waits for no click yet; answers "cancelled".
    return 0;
}

int SignalAnklickenPr(const std::string&) {
    // Stub: waits for no click yet; answers "cancelled".
    return 0;
}

int WeicheBezeichnerAnklickenPr(const std::string&) {
    // Stub: waits for no click yet; answers "cancelled".
    return 0;
}

int SignalBezeichnerAnklickenPr(const std::string&) {
    // Stub: waits for no click yet; answers "cancelled".
    return 0;
}

void WeicheBezeichnerVerschiebenPr(const std::string&) {
    // Stub: the label is not moved by the mouse yet.
}

void WeicheZellenSortierenPr() {
    // Stub: sorts and counts, without the block chains yet.
    std::stable_sort(WeicheZellenListe.begin(), WeicheZellenListe.end(),
                     [](const TurnoutCell& a, const TurnoutCell& b) { return a.weiche < b.weiche; });
    for (auto& w : WeicheTabelle) w.ersteZelle = w.zellenAnzahl = 0;
    for (size_t i = 0; i < WeicheZellenListe.size(); ++i) {
        const int w = WeicheZellenListe[i].weiche;
        if (w < 1 || w >= static_cast<int>(WeicheTabelle.size())) continue;
        if (++WeicheTabelle[w].zellenAnzahl == 1) WeicheTabelle[w].ersteZelle = static_cast<int32_t>(i) + 1;
    }
}

void SignalZellenSortierenPr() {
    // Stub: sorts and counts like the full one.
    std::stable_sort(SignalZellenListe.begin(), SignalZellenListe.end(),
                     [](const SignalCell& a, const SignalCell& b) { return a.signal < b.signal; });
    for (auto& s : SignalTabelle) s.ersteZelle = s.zellenAnzahl = 0;
    for (size_t i = 0; i < SignalZellenListe.size(); ++i) {
        const int s = SignalZellenListe[i].signal;
        if (s < 1 || s >= static_cast<int>(SignalTabelle.size())) continue;
        if (++SignalTabelle[s].zellenAnzahl == 1) SignalTabelle[s].ersteZelle = static_cast<int32_t>(i) + 1;
    }
}

bool toolWaitEvent() {
    // Stub: no waiting loop yet.
    return false;
}

int toolMouseX() {
    // Stub: no mouse position yet.
    return 0;
}

int toolMouseY() {
    // Stub: no mouse position yet.
    return 0;
}

void hidePointer(bool) {
    // Stub: the pointer is not hidden yet.
}

void confinePointer(bool) {
    // Stub: the pointer is not confined yet.
}

int pickByClick(int8_t&, const std::string&, const std::function<int(int x, int y)>&) {
    // Stub: waits for no click yet; answers "cancelled".
    return 0;
}

void objekteDurchgehen(const DurchgehenArt&) {
    // Stub: steps through nothing yet.
}
