// Turnouts on the diagram: each cell draws the set leg in the turnout colour and the other
// leg in black.
#include <algorithm>

#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/image.h"

namespace {

// End points are pixel offsets from the cell's anchor. The table below stays within -9 to 8, well
// inside int8_t.
struct Stroke {
    int8_t x1, y1, x2, y2;
};
// Only the first `farbig` entries of `f` and the first `schwarz` of `s` count; the rest are zeros
// from the initialiser, so loops must run by the counts and not by the array sizes.
struct PositionLines {
    int farbig;  // coloured lines
    Stroke f[2];
    int schwarz;  // black lines
    Stroke s[4];
};
// `lage` is indexed by the position, 0 or 1, and `g` is drawn only when `gemeinsam` is set. Codes
// 20 to 23 fill `lage[0]` alone; drawTurnoutSymbol derives their position 1 from it.
struct Symbol {
    int8_t code;
    int8_t schmal;  // 1: width WDicke - 2
    int8_t gemeinsam;
    Stroke g;
    PositionLines lage[2];
};

// Codes 1..16 with a common line, 20..23 crossings and slips, 30..33 crossings.
const Symbol kSymbols[] = {
    {1,
     0,
     1,
     {0, 0, 8, 0},
     {{1, {{-8, 0, 0, 0}}, 1, {{-1, 0, -7, -6}}}, {1, {{-1, 0, -7, -6}}, 1, {{-8, 0, -2, 0}}}}},
    {2,
     0,
     1,
     {-9, 0, -1, 0},
     {{1, {{-1, 0, 5, 0}}, 1, {{-1, 0, 5, -6}}}, {1, {{-1, 0, 5, -6}}, 1, {{-1, 0, 5, 0}}}}},
    {3,
     0,
     1,
     {0, 0, 8, 0},
     {{1, {{-8, 0, 0, 0}}, 1, {{-1, 0, -7, 6}}}, {1, {{-1, 0, -7, 6}}, 1, {{-8, 0, -2, 0}}}}},
    {4,
     0,
     1,
     {-9, 0, -1, 0},
     {{1, {{-1, 0, 5, 0}}, 1, {{-1, 0, 5, 6}}}, {1, {{-1, 0, 5, 6}}, 1, {{-1, 0, 5, 0}}}}},
    {5,
     0,
     1,
     {-1, 0, -1, 6},
     {{1, {{-1, 0, -1, -7}}, 1, {{-1, 0, -7, -6}}}, {1, {{-1, 0, -7, -6}}, 1, {{-1, 0, -1, -7}}}}},
    {6,
     0,
     1,
     {-1, 0, -1, 6},
     {{1, {{-1, -1, -1, -8}}, 1, {{-1, -1, 5, -7}}}, {1, {{-1, -1, 5, -7}}, 1, {{-1, -1, -1, -8}}}}},
    {7,
     0,
     1,
     {-1, -7, -1, 0},
     {{1, {{-1, 0, -1, 7}}, 1, {{-1, 0, -7, 6}}}, {1, {{-1, 0, -7, 6}}, 1, {{-1, 0, -1, 7}}}}},
    {8,
     0,
     1,
     {-1, -7, -1, 0},
     {{1, {{-1, 1, -1, 8}}, 1, {{-1, 1, 5, 7}}}, {1, {{-1, 1, 5, 7}}, 1, {{-1, 1, -1, 8}}}}},
    {9,
     0,
     1,
     {-6, 5, 0, -1},
     {{1, {{-1, 0, 5, -6}}, 1, {{-1, 0, -1, -8}}}, {1, {{-1, 0, -1, -8}}, 1, {{-1, 0, 5, -6}}}}},
    {10,
     0,
     1,
     {-1, 0, 5, -6},
     {{1, {{-1, 0, -6, 5}}, 1, {{-1, 0, -8, 0}}}, {1, {{-1, 0, -8, 0}}, 1, {{-1, 0, -6, 5}}}}},
    {11,
     0,
     1,
     {0, -1, -5, 4},
     {{1, {{0, -1, 6, -7}}, 1, {{0, -1, 7, -1}}}, {1, {{0, -1, 7, -1}}, 1, {{0, -1, 6, -7}}}}},
    {12,
     0,
     1,
     {-1, 0, 5, -6},
     {{1, {{-1, 0, -6, 5}}, 1, {{-1, 0, -1, 8}}}, {1, {{-1, 0, -1, 8}}, 1, {{-1, 0, -6, 5}}}}},
    {13,
     0,
     1,
     {0, 1, 5, 6},
     {{1, {{-1, 0, -7, -6}}, 1, {{-1, 0, -1, -8}}}, {1, {{-1, 0, -1, -8}}, 1, {{-1, 0, -7, -6}}}}},
    {14,
     0,
     1,
     {0, 1, 5, 6},
     {{1, {{-1, 0, -7, -6}}, 1, {{-1, 0, -8, 0}}}, {1, {{-1, 0, -8, 0}}, 1, {{-1, 0, -7, -6}}}}},
    {15,
     0,
     1,
     {-2, -1, -7, -6},
     {{1, {{-1, 0, 4, 5}}, 1, {{-1, 0, 7, 0}}}, {1, {{-1, 0, 7, 0}}, 1, {{-1, 0, 4, 5}}}}},
    {16,
     0,
     1,
     {-2, -1, -7, -6},
     {{1, {{-1, 0, 5, 6}}, 1, {{-1, 0, -1, 8}}}, {1, {{-1, 0, -1, 8}}, 1, {{-1, 0, 5, 6}}}}},
    {20,
     1,
     0,
     {},
     {{2,
       {{-8, 0, 6, 0}, {4, 5, -7, -6}},
       4,
       {{-9, 2, -1, 2}, {-1, 2, 5, 8}, {0, -2, 8, -2}, {-1, -2, -7, -8}}},
      {}}},
    {21,
     1,
     0,
     {},
     {{2,
       {{-8, 0, 6, 0}, {-7, 6, 5, -6}},
       4,
       {{-9, -2, -1, -2}, {-1, -2, 4, -7}, {0, 2, 7, 2}, {0, 2, -6, 8}}},
      {}}},
    {22,
     1,
     0,
     {},
     {{2,
       {{4, 5, -7, -6}, {-1, 8, -1, -7}},
       4,
       {{1, 0, 1, -7}, {7, 5, 1, -1}, {-3, 1, -3, 8}, {-3, 1, -9, -5}}},
      {}}},
    {23,
     1,
     0,
     {},
     {{2,
       {{-7, 6, 5, -6}, {-1, 8, -1, -7}},
       4,
       {{1, 1, 1, 8}, {7, -5, 1, 0}, {-3, 0, -3, -8}, {-3, 0, -9, 5}}},
      {}}},
    {30, 0, 0, {}, {{1, {{-8, 0, 6, 0}}, 1, {{4, 5, -7, -6}}}, {1, {{4, 5, -7, -6}}, 1, {{-8, 0, 6, 0}}}}},
    {31, 0, 0, {}, {{1, {{-8, 0, 6, 0}}, 1, {{-7, 6, 5, -6}}}, {1, {{-7, 6, 5, -6}}, 1, {{-8, 0, 6, 0}}}}},
    {32,
     0,
     0,
     {},
     {{1, {{5, 6, -7, -6}}, 1, {{-1, -7, -1, 8}}}, {1, {{-1, -7, -1, 8}}, 1, {{5, 6, -7, -6}}}}},
    {33,
     0,
     0,
     {},
     {{1, {{-7, 6, 5, -6}}, 1, {{-1, -7, -1, 8}}}, {1, {{-1, -7, -1, 8}}, 1, {{-7, 6, 5, -6}}}}},
};

// Null for a code the table lacks, such as 17 or 0, so the result has to be tested before use.
const Symbol* symbolFor(int code) {
    for (const Symbol& s : kSymbols)
        if (s.code == code) return &s;
    return nullptr;
}

// The strokes of one turnout symbol in position `l`, `breite` wide.
void drawTurnoutSymbol(const Symbol* s, int x, int y, int32_t farbe, int l, int breite) {
    auto linie = [&](const Stroke& li, int32_t c) {
        BildLinieZeichnenPr(x + li.x1, y + li.y1, x + li.x2, y + li.y2, breite, c);
    };
    if (s->gemeinsam) linie(s->g, farbe);
    // `lage[1]` is empty for these codes, so reading it would draw nothing. Code 20 in position 1
    // draws its two `f` strokes black and then its four `s` strokes in `farbe`.
    if (s->code >= 20 && s->code <= 23 && l == 1) {
        // Crossings and slips swap the two sets of lines.
        const PositionLines& p0 = s->lage[0];
        for (int i = 0; i < p0.farbig; ++i) linie(p0.f[i], 0);
        for (int i = 0; i < p0.schwarz; ++i) linie(p0.s[i], farbe);
        return;
    }
    // Black goes first so that the set leg lies on top where the two meet. Code 1 in position 0
    // draws the diverging leg to (-7, -6) black, then the straight one from (-8, 0) in `farbe`.
    const PositionLines& p = s->lage[l];
    for (int i = 0; i < p.schwarz; ++i) linie(p.s[i], 0);
    for (int i = 0; i < p.farbig; ++i) linie(p.f[i], farbe);
}

// Kind of recorded symbol in the top bits of the key (push buttons and LEDs use 1 and 2).
constexpr std::uint64_t kTurnoutRecord = 3ULL << 62;

}  // namespace

// Returns 0 in every case, so a caller cannot tell an unknown code or a closed drawing from a
// drawn symbol. A `lage` of 2 shows position 0 for code 1 but position 1 for code 5.
int WeichenSymbolZeichnenPr(int code, int x, int y, int32_t farbe, int lage, int /*weiche*/) {
    const Symbol* s = symbolFor(code);
    if (!s) return 0;
    const int breite = s->schmal ? BlockWDicke - 2 : BlockWDicke;
    // Codes 1 to 4 show the diverging leg only for the value 1; the others for any non-zero.
    const int l = (code >= 1 && code <= 4) ? (lage == 1 ? 1 : 0) : (lage != 0 ? 1 : 0);
    // Without a drawing open every stroke draws nothing.
    if (!drawdetail::isOpen()) return 0;
    // The hundreds of turnouts share a few looks: each look is recorded once from the strokes.
    if (code >= 0 && code < 64 && breite >= -1 && breite <= 100) {
        // Bits 0 to 5 hold the code, bit 6 the position, the bits from 7 the width plus one, and
        // those from 15 the colour. The range test above keeps the fields apart and lets width -1
        // be stored as 0. Code 5, position 1, width 3 and colour 0 give 5 + 64 + 512 = 581 below
        // the kind bits.
        const std::uint64_t key = kTurnoutRecord | std::uint64_t(code) | std::uint64_t(l) << 6 |
                                  std::uint64_t(breite + 1) << 7 | std::uint64_t(farbe & 0xFFFFFF) << 15;
        // Takes its anchor as parameters instead of using `x` and `y`, so the strokes can be drawn
        // at another place than the cell's own.
        auto direkt = [&](int ax, int ay) { drawTurnoutSymbol(s, ax, ay, farbe, l, breite); };
        if (drawdetail::drawRecordedSymbol(key, 12 + std::max(breite, 1), x, y, direkt)) return 0;
    }
    // Reached when a value does not fit the key or the recorded way reports false; the same
    // strokes are then drawn directly.
    drawTurnoutSymbol(s, x, y, farbe, l, breite);
    return 0;
}

// An installed service replaces everything below, including the queueing and the notification. The
// in-use test has to precede the table access.
int WeichenZeichnenEinzelnPr(int turnout, int ownDrawing, int settled, int coloured) {
    if (services.drawTurnoutSingle) return services.drawTurnoutSingle(turnout, ownDrawing, settled, coloured);
    if (!turnoutInUse(turnout)) return 0;
    const WeicheDaten& w = WeicheTabelle[turnout];
    // Grey stays unless `coloured` is 1. A settled turnout also stays grey when its address lies
    // outside 1 to 128; an unsettled one gets the moving colour, or the normal one while
    // WeicheRMAus is set.
    int32_t farbe = 0xC0C0C0;
    if (coloured == 1) {
        if (settled == 1)
            farbe = (w.adresse >= 1 && w.adresse <= 128) ? FarbTabelle[ColTurnout] : 0xC0C0C0;
        else
            farbe = WeicheRMAus ? FarbTabelle[ColTurnout] : FarbTabelle[ColTurnoutMoving];
    }
    drawdetail::OwnDrawing zeichnung(ownDrawing != 0);
    // The request is queued with its arguments unchanged, and no notification goes out on this
    // path.
    if (!zeichnung.ok()) {
        queueDrawing(ObjektTypWeiche, turnout, ownDrawing, settled, coloured);
        return 0;
    }
    // `ersteZelle` counts from 1, and 0 means no cells. With 5 and a count of 3, the list entries
    // 4, 5 and 6 are drawn; a range running past the list ends at its last entry.
    if (w.zellenAnzahl >= 1 && w.ersteZelle >= 1) {
        for (int32_t i = 0; i < w.zellenAnzahl; ++i) {
            const size_t pos = static_cast<size_t>(w.ersteZelle) - 1 + i;
            if (pos >= WeicheZellenListe.size()) break;
            const TurnoutCell& c = WeicheZellenListe[pos];
            WeichenSymbolZeichnenPr(c.symbol, c.x, c.y - 1, farbe, w.lage, turnout);
        }
    }
    queueHandheldNotification(kHandheldTurnout, turnout, w.lage);
    return 0;
}

// Walks the cells rather than the turnouts, since each cell carries its own label place.
int WeichenZeichenPr() {
    for (const TurnoutCell& c : WeicheZellenListe) {
        const int t = c.weiche;
        if (!turnoutInUse(t)) continue;
        // A reference, because the position worked out below is stored in the table, where the
        // drawing call reads it. With an address outside 1 to 128 the stored position stands.
        WeicheDaten& w = WeicheTabelle[t];
        if (w.adresse >= 1 && w.adresse <= 128) {
            int wert;
            // The feedback byte is used inverted: 0xFE becomes 0x01. The mask removes the high
            // bits that ~ sets after promotion to int.
            if (w.rmAdresse >= 1 && !WeicheRMAus)
                wert = ~drawdetail::busByte(w.bus, w.rmAdresse) & 0xFF;
            else
                wert = drawdetail::busByte(w.bus, w.adresse);
            // `bit` counts from 1, so 3 picks the 0x04 bit; outside 1 to 8 the raw value is 0.
            // Each inversion flips it once, so `invertiert` and WeicheDrehen together cancel out.
            const int b = (w.bit >= 1 && w.bit <= 8) ? (wert >> (w.bit - 1)) & 1 : 0;
            w.lage = static_cast<int8_t>(b ^ (w.invertiert != 0 ? 1 : 0) ^ (WeicheDrehen != 0 ? 1 : 0));
        }
        WeichenZeichnenEinzelnPr(t, 0, 1, 1);
        // A `labelX` of 0 or less means no label; a turnout without a name shows its number.
        if (c.labelX > 0) {
            const std::string text = w.name.empty() ? std::to_string(t) : w.name;
            TextZeichnenPr(c.labelX, c.labelY - 6, text, c.labelOrientation == 0 ? 4 : 3, 4, 1, 0);
        }
    }
    return 0;
}
