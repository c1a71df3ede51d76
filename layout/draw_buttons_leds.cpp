// Push buttons (bevelled squares, raised when off, sunken when on) and LED indicators (round
// lamps in a square frame) on the diagram.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/signal_labels.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/image.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080, kBlack = 0;

uint32_t colour24(int32_t c) {
    return static_cast<uint32_t>(c) & 0xFFFFFFu;
}

// One-pixel lines along an axis, both ends included (as lineXY draws them), filled as spans.
void horizontalSpan(int x1, int x2, int y, uint32_t c) {
    if (x2 < x1) std::swap(x1, x2);
    plat::box(x1, y, x2 - x1 + 1, 1, c);
}
void verticalSpan(int x, int y1, int y2, uint32_t c) {
    if (y2 < y1) std::swap(y1, y2);
    plat::box(x, y1, 1, y2 - y1 + 1, c);
}

// State of a multi-bit push button from its address value.
int multiBitState(const TasterDaten& t, int wert) {
    if (t.muster3.find('1') != std::string::npos) {
        for (size_t i = 0; i < t.muster3.size() && i < 8; ++i) {
            const int bit = (wert >> (7 - i)) & 1;
            if (t.muster3[i] == '1' && bit != 1) return 0;
            if (t.muster3[i] == '0' && bit != 0) return 0;
        }
        return 1;
    }
    std::string binaer(8, '0');
    for (int i = 0; i < 8; ++i)
        if (wert & (1 << (7 - i))) binaer[i] = '1';
    return binaer == t.muster2 ? 1 : 0;
}

// The label of a push button: its name without surrounding blanks, or its number.
std::string buttonLabel(int t) {
    std::string text = TasterTabelle[t].name;
    const size_t a = text.find_first_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a, text.find_last_not_of(' ') - a + 1);
    return text.empty() ? std::to_string(t) : text;
}

// The label of an LED: its name, or its number.
std::string ledLabel(int led) {
    const std::string& name = LedTabelle[led].name;
    return name.empty() ? std::to_string(led) : name;
}

// The cells of a push button from position `von` on (at most its cell count, while they
// belong to it); returns the position after the last one drawn.
size_t drawButtonCells(int t, size_t von, bool ohneEigene) {
    const TasterDaten& td = TasterTabelle[t];
    if (ohneEigene && t <= kMaxDiagramButton) {
        const std::string text = buttonLabel(t);
        for (size_t i = von; i < TasterZellenListe.size() && static_cast<int32_t>(i - von) < td.zellenAnzahl;
             ++i) {
            const ButtonCell& c = TasterZellenListe[i];
            if (c.taster != t) break;
            if (c.labelX >= 1 && c.labelY >= 1) TextZeichnenPr(c.labelX - 2, c.labelY - 4, text, 4, 9, 0, 0);
        }
    }
    size_t i = von;
    for (; i < TasterZellenListe.size() && static_cast<int32_t>(i - von) < td.zellenAnzahl; ++i) {
        const ButtonCell& c = TasterZellenListe[i];
        if (c.taster != t) break;
        int x = c.x, y = c.y;
        if (t >= 9501 && t <= 9521) {
            const int k = t;
            if (k == 9504 || k == 9505 || k == 9509 || k == 9510)
                y = c.y - 1;
            else
                y = c.y + 4;
            if (k == 9501 || k == 9502 || k == 9506 || k == 9507) x -= 5;
        }
        TasterSymbolZeichnenPr(x, y, td.zustand, c.colourOff, c.colourOn, td.adresse, td.haltezeit, t);
    }
    return i;
}

// The bevelled square of a push button around (x, y): `s` pixels, raised when off, sunken
// when on, with the address and hold-time dots of a button that is off.
void drawButtonSymbol(int x, int y, int s, bool an, uint32_t farbe, bool adresse, bool haltezeit,
                      uint32_t hg) {
    const int h = s / 2;
    const int links = x - h, rechts = x + h, oben = y - h, unten = y + h;
    horizontalSpan(links, rechts, unten, an ? kWhite : kBlack);
    verticalSpan(rechts, unten, oben, an ? kWhite : kBlack);
    verticalSpan(links, unten - 1, oben, an ? kGrey : hg);
    horizontalSpan(links, rechts - 1, oben, an ? kGrey : hg);
    plat::box(links + 1, oben + 1, s - 2, s - 2, farbe);
    horizontalSpan(links + 1, rechts - 1, unten - 1, an ? hg : kGrey);
    verticalSpan(rechts - 1, unten - 1, oben + 1, an ? hg : kGrey);
    verticalSpan(links + 1, unten - 2, oben + 1, an ? kBlack : kWhite);
    horizontalSpan(links + 1, rechts - 2, oben + 1, an ? kBlack : kWhite);
    if (!an) {
        if (adresse) plat::circle(links + 1, oben + 1, 1, 0x0000FF);
        if (haltezeit) plat::circle(links + s - 1, oben + s - 1, 1, 0xFFFF00);
    }
}

// The lamp of an LED around (x, y) in its square frame, with its highlight.
void drawLedLamp(int x, int y, bool ein, uint32_t farbe, bool rahmen) {
    plat::box(x - 5, y - 5, 11, 11, rahmen ? kWhite : kBlack);
    plat::circle(x, y, 4, farbe);
    const uint32_t licht = ein ? kWhite : 0xE0E0E0;
    plat::plot(x - 3, y - 1, licht);
    plat::plot(x - 3, y - 2, licht);
    plat::plot(x - 2, y - 3, licht);
}

// Kinds of recorded symbol, in the top bits of their keys.
constexpr std::uint64_t kButtonRecord = 1ULL << 62, kLedRecord = 2ULL << 62;

}  // namespace

int TasterSymbolZeichnenPr(int x, int y, int ein, int32_t colourOff, int32_t colourOn, int adresse,
                           int haltezeit, int taster) {
    if (!drawdetail::isOpen() || taster > kMaxButton || x <= 0) return 0;
    const int s = std::clamp<int>(buttonSize, 2, 100);
    const uint32_t hg = diagramColour(ColBackground);
    const bool an = ein != 0;
    const uint32_t farbe = colour24(an ? colourOn : colourOff);
    // The dots show only on a button that is off.
    const bool punktAdresse = !an && adresse >= 1, punktHaltezeit = !an && haltezeit > 0;
    const std::uint64_t key = kButtonRecord | std::uint64_t(s) | std::uint64_t(an) << 7 |
                              std::uint64_t(punktAdresse) << 8 | std::uint64_t(punktHaltezeit) << 9 |
                              std::uint64_t(farbe) << 10 | std::uint64_t(hg) << 34;
    auto direkt = [&](int ax, int ay) {
        drawButtonSymbol(ax, ay, s, an, farbe, punktAdresse, punktHaltezeit, hg);
    };
    // Reach: half the size and the hold-time dot one pixel past the corner.
    if (!drawdetail::drawRecordedSymbol(key, s / 2 + 4, x, y, direkt)) direkt(x, y);
    return 0;
}

int TasterZeichnenPr() {
    size_t i = 0;
    while (i < TasterZellenListe.size()) {
        const int t = TasterZellenListe[i].taster;
        if (t > kMaxButton) break;
        if (!buttonInCapacity(t)) {
            ++i;
            continue;
        }
        TasterDaten& td = TasterTabelle[t];
        if (td.adresse >= 1) {
            const int wert = drawdetail::busByte(td.bus, td.adresse);
            if (td.bit >= 1) {
                if (td.bit <= 8 && (wert >> (td.bit - 1)) & 1) td.zustand = 1;
            } else {
                td.zustand = static_cast<int8_t>(multiBitState(td, wert));
            }
        }
        const size_t weiter = drawButtonCells(t, i, true);
        i = std::max(weiter, i + 1);
    }
    return 0;
}

int TasterZeichnenEinzelnPr(int button, int ownDrawing) {
    if (services.drawButtonSingle) return services.drawButtonSingle(button, ownDrawing);
    if (!buttonInCapacity(button)) return 0;
    const TasterDaten& td = TasterTabelle[button];
    if (td.zellenAnzahl < 1 || td.ersteZelle < 0 ||
        static_cast<size_t>(td.ersteZelle) >= TasterZellenListe.size())
        return 0;
    drawdetail::OwnDrawing zeichnung(ownDrawing != 0);
    if (!zeichnung.ok()) {
        queueDrawing(ObjektTypTaster, button, ownDrawing);
        return 0;
    }
    drawButtonCells(button, static_cast<size_t>(td.ersteZelle), ownDrawing == 0);
    queueHandheldNotification(kHandheldButton, button, td.zustand);
    return 0;
}

// ---- LEDs ---------------------------------------------------------------------------------

int LedLampeZeichnenPr(int x, int y, int ein, int32_t colourOff, int32_t colourOn, int rahmen) {
    if (!drawdetail::isOpen()) return 0;
    if (x < 1 || y < 1 || x - 3 > plat::drawingWidth() || y - 1 > plat::drawingHeight()) return 0;
    const bool an = ein != 0, weiss = rahmen != 0;
    const uint32_t farbe = colour24(an ? colourOn : colourOff);
    const std::uint64_t key =
        kLedRecord | std::uint64_t(an) | std::uint64_t(weiss) << 1 | std::uint64_t(farbe) << 2;
    auto direkt = [&](int ax, int ay) { drawLedLamp(ax, ay, an, farbe, weiss); };
    if (!drawdetail::drawRecordedSymbol(key, 8, x, y, direkt)) direkt(x, y);
    return 0;
}

int drawLedCell(int led, int ownDrawing, int zelle) {
    if (!ledInCapacity(led)) return 0;
    LedDaten& ld = LedTabelle[led];
    if (ld.zellenAnzahl < 1 || ld.ersteZelle < 0 ||
        static_cast<size_t>(ld.ersteZelle) >= LedZellenListe.size())
        return 0;
    if (ownDrawing || zelle < 0) zelle = ld.ersteZelle;
    if (static_cast<size_t>(zelle) >= LedZellenListe.size()) return 0;
    {
        drawdetail::OwnDrawing zeichnung(ownDrawing != 0);
        if (!zeichnung.ok()) {
            queueDrawing(ObjektTypLed, led, 0, ownDrawing);
            return 0;
        }
        const LedCell& c = LedZellenListe[zelle];
        if (!ownDrawing && c.labelX >= 1 && c.labelY >= 1)
            TextZeichnenPr(c.labelX, c.labelY, ledLabel(led), 4, 9, 0, 0);
        LedLampeZeichnenPr(c.x, c.y, ld.zustand, c.colourOff, c.colourOn, 0);
    }
    // A report that could not go out (an outage) is not the state last reported: the log-in's
    // answers say the server's state, and a later drawing reports it again until it goes out.
    if (ld.zustand != ld.gemeldeterZustand && reportLed(led, ld.zustand)) ld.gemeldeterZustand = ld.zustand;
    queueHandheldNotification(kHandheldLed, led, ld.zustand);
    return 0;
}

int LedZeichnenPr(int led, int ownDrawing, int) {
    return drawLedCell(led, ownDrawing, -1);
}

int LedsZeichnenPr() {
    for (size_t i = 0; i < LedZellenListe.size(); ++i)
        drawLedCell(LedZellenListe[i].led, 0, static_cast<int>(i));
    return 0;
}

int LedZellenZeichnenPr(int led) {
    if (!ledInCapacity(led)) return 0;
    const LedDaten& ld = LedTabelle[led];
    if (ld.ersteZelle < 0 || static_cast<size_t>(ld.ersteZelle) >= LedZellenListe.size()) return 0;
    drawdetail::OwnDrawing zeichnung(true);
    if (!zeichnung.ok()) {
        queueDrawing(ObjektTypLed, led, 1);
        return 0;
    }
    for (int32_t i = 0; i < ld.zellenAnzahl; ++i) {
        const size_t pos = static_cast<size_t>(ld.ersteZelle) + i;
        if (pos >= LedZellenListe.size()) break;
        const LedCell& c = LedZellenListe[pos];
        LedLampeZeichnenPr(c.x, c.y, ld.zustand, c.colourOff, c.colourOn, 0);
    }
    return 0;
}

void prepareDiagramLabels() {
    // Push buttons and LEDs label their cells in font 4 (TextZeichnenPr's colour kind 9), as
    // turnouts and signals name theirs (kinds 4 and 7).
    constexpr int kLabelFont = 4;
    loadDiagramFonts();  // nothing where there is no font engine (no GUI application)
    prepareFreeTextLabels();
    if (!plat::fontExists(kLabelFont)) return;
    std::vector<std::pair<int, std::string>> labels;
    labels.reserve(TasterZellenListe.size() + LedZellenListe.size());
    for (const ButtonCell& c : TasterZellenListe)
        if (c.labelX >= 1 && c.labelY >= 1 && c.taster <= kMaxDiagramButton && buttonInCapacity(c.taster))
            labels.emplace_back(kLabelFont, buttonLabel(c.taster));
    for (const LedCell& c : LedZellenListe)
        if (c.labelX >= 1 && c.labelY >= 1 && ledInCapacity(c.led))
            labels.emplace_back(kLabelFont, ledLabel(c.led));
    // Turnout and signal names (the same font): whole, or character by character where they
    // stand upright.
    auto name = [&](const std::string& text, bool upright) {
        if (!upright) {
            labels.emplace_back(kLabelFont, text);
            return;
        }
        for (size_t i = 0; i < text.size();) {
            const size_t len = drawdetail::utf8CharLength(text, i);
            labels.emplace_back(kLabelFont, text.substr(i, len));
            i += len;
        }
    };
    for (const TurnoutCell& c : WeicheZellenListe)
        if (c.labelX > 0 && turnoutInUse(c.weiche)) {
            const WeicheDaten& w = WeicheTabelle[c.weiche];
            name(w.name.empty() ? std::to_string(c.weiche) : w.name, c.labelOrientation != 0);
        }
    for (const SignalCell& c : SignalZellenListe)
        if (signalInUse(c.signal)) {
            const SignalDaten& sd = SignalTabelle[c.signal];
            name(sd.name.empty() ? std::to_string(c.signal) : sd.name,
                 signalLabelsByOrientation && signalLabelVertical(c));
        }
    drawdetail::prepareLabels(labels);
}
