// Blocks on the diagram: track segments in the colour of the block's state, label plates,
// loco arrows and separation points.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/image.h"

namespace {

// The same font must serve measuring and drawing: cutLocoText and BlockSchildZeichnenPr size and
// centre the texts by its widths.
constexpr int kPlateFont = 1;
constexpr uint32_t kPlateWithLocoColour = 0xFFFBBB;

// Draws each turnout of the block's turnout-cell chain once.
void drawChainTurnouts(const BlockDaten& bd) {
    // The head is stored as position + 1, so a head of 0 gives -1 and the loop never starts. The
    // links in naechste hold the plain position, which is why they are taken over below without
    // subtracting 1.
    int32_t pos = bd.ersteWeichenZelle - 1;
    int16_t zuletzt[8] = {0};
    int anzahl = 0;
    for (int schritte = 0;
         pos >= 0 && pos < static_cast<int32_t>(WeicheZellenListe.size()) && schritte < 100000; ++schritte) {
        const TurnoutCell& c = WeicheZellenListe[pos];
        bool schon = false;
        for (int i = 0; i < anzahl; ++i) schon = schon || zuletzt[i] == c.weiche;
        if (!schon) {
            WeichenZeichnenEinzelnPr(c.weiche, 0, 1, 1);
            zuletzt[anzahl % 8] = c.weiche;
            anzahl = std::min(anzahl + 1, 8);
        }
        if (c.naechste <= pos) break;  // the chain only runs forward; 0 ends it
        pos = c.naechste;
    }
}

// Walks a block chain (head = position + 1) and calls `f` with each object number.
template <class F>
void walkChain(const std::vector<BlockChainLink>& liste, int32_t kopf, F f) {
    int32_t pos = kopf - 1;
    for (int schritte = 0; pos >= 0 && pos < static_cast<int32_t>(liste.size()) && schritte < 100000;
         ++schritte) {
        f(liste[pos].objekt);
        // A link that does not lead further on ends the walk, 0 included. This also keeps a
        // damaged list with a backward link from going round in circles.
        if (liste[pos].naechste <= pos) break;
        pos = liste[pos].naechste;
    }
}

// Leading part of `text` (whole UTF-8 characters) that first reaches `grenze` pixels.
std::string cutLocoText(const std::string& text, int grenze) {
    // `i` is a length in bytes. A length is skipped while the byte after it continues a character,
    // so a cut never splits one. The result may be wider than the limit: if three characters
    // measure 36 pixels and four measure 43, a limit of 40 returns four. Text that stays below the
    // limit comes back whole.
    for (size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        const std::string teil = text.substr(0, i);
        if (plat::textWidth(kPlateFont, teil) >= grenze) return teil;
    }
    return text;
}

void plateText(int x, int y, const std::string& text, int winkel) {
    if (winkel == 0)
        drawdetail::labelText(x, y, text, kPlateFont, diagramColour(ColPlateText));
    else
        plat::text(x, y, text, kPlateFont, diagramColour(ColPlateText), 0xFFFFFF, true, winkel);
}

}  // namespace

// Paints in layers, later ones over earlier ones: segments, label plates, arrows, then turnouts
// and separation points, and for an own drawing also the buttons, signals and LEDs linked to the
// block. The return value is 0 on every path, so it does not tell whether anything was drawn.
int BlockZeichnenPr(int block, int32_t colour, int ownDrawing) {
    if (!blockInUse(block)) return 0;
    BlockDaten& bd = BlockTabelle[block];
    // A block whose segments are missing draws nothing and opens nothing.
    if (bd.segmentAnzahl < 1 || bd.ersterSegment < 0 ||
        static_cast<size_t>(bd.ersterSegment) >= BlockSegmentListe.size())
        return 0;
    drawdetail::OwnDrawing zeichnung(ownDrawing != 0);
    if (!zeichnung.ok()) {
        // The request is queued with its colour and flag unchanged. Nothing has been painted or
        // reported at this point.
        queueDrawing(ObjektTypBlock, block, colour, ownDrawing);
        return 0;
    }
    int breite = BlockDicke;
    // The width follows the colour passed in, not bd.zustand, so callers must pass the FarbTabelle
    // entry itself for the narrower line to be chosen.
    if (colour == FarbTabelle[ColBlockOccupied] || colour == FarbTabelle[ColBlockRequested]) breite -= 2;
    const uint32_t angef = diagramColour(ColBlockRequested);
    for (int32_t i = 0; i < bd.segmentAnzahl; ++i) {
        const size_t pos = static_cast<size_t>(bd.ersterSegment) + i;
        if (pos >= BlockSegmentListe.size()) break;
        const BlockSegmentEntry& s = BlockSegmentListe[pos];
        BildLinieZeichnenPr(s.x1, s.y1, s.x2, s.y2, breite, colour);
        // The centre line needs a width above 2, or it would hide the block's own colour. With
        // BlockDicke 4 an occupied block is drawn 2 wide and gets no centre line; with 5 it is 3
        // wide and gets one.
        if (bd.zustand == BlockZustandAngefBelegt && breite > 2)
            LinieXYZeichnenPr(s.x1, s.y1, s.x2, s.y2, 1, angef);
    }
    for (int32_t i = 0; i < bd.bezeichnerAnzahl; ++i) {
        const size_t pos = static_cast<size_t>(bd.ersterBezeichner) + i;
        // A bad start or the end of the list ends only the labels; the arrows and the rest are
        // still drawn.
        if (bd.ersterBezeichner < 0 || pos >= BlockBezeichnerListe.size()) break;
        const BlockLabel& l = BlockBezeichnerListe[pos];
        BlockBezeichnerZeichnenPr(block, l.x, l.y, l.art, 1);
    }
    for (int32_t i = 0; i < bd.pfeilAnzahl; ++i) {
        const size_t pos = static_cast<size_t>(bd.ersterPfeil) + i;
        if (bd.ersterPfeil < 0 || pos >= BlockPfeilListe.size()) break;
        const BlockArrow& p = BlockPfeilListe[pos];
        // The two zeros mean that no bus value is supplied, so the arrow reads the loco's current
        // value itself.
        LokPfeilZeichnenPr(block, p.x, p.y, p.art, 0, 0, p.directionFlag());
    }
    // In the whole pass the turnouts and separation points are drawn once over all blocks
    // later on, which leaves the same pixels as drawing them here.
    if (!drawdetail::inWholeImagePass()) {
        drawChainTurnouts(bd);
        TrennstellenZeichnenPr();
    }
    if (ownDrawing) {
        // Objects standing on the block come back over its new segments.
        drawChainTurnouts(bd);
        // The 0 makes these objects paint into the drawing already held here instead of asking for
        // their own. For LEDs it also means that only the first cell is redrawn, together with its
        // label.
        walkChain(BlockTasterListe, bd.tasterKette, [](int t) { TasterZeichnenEinzelnPr(t, 0); });
        walkChain(BlockSignalListe, bd.signalKette, [](int s) { SignalZeichnenEinzelnPr(s, 0); });
        walkChain(BlockLedListe, bd.ledKette, [](int l) { LedZeichnenPr(l, 0, 0); });
    }
    // Both reports carry the block's state, not the colour drawn. The early returns above skip
    // them.
    postMainWindowMessage(FensterMeldungBlockInfo, bd.zustand);
    queueHandheldNotification(kHandheldBlock, block, bd.zustand);
    return 0;
}

int BloeckeZeichnenPr() {
    // Blocks count from 1 and slot 0 is passed over, so the last usable number is the table size
    // less 1. An empty table gives -1 and the loop does not run.
    const int n = std::min<int>(blockCount, static_cast<int>(BlockTabelle.size()) - 1);
    for (int b = 1; b <= n; ++b) {
        const BlockDaten& bd = BlockTabelle[b];
        if (bd.segmentAnzahl < 1) continue;
        int farbe = ColBlockFree;
        switch (bd.zustand) {
            case 1:
            case 3:
            case 5:
                farbe = ColBlockOccupied;
                break;
            case 2:
            case 4:
                farbe = ColBlockRequested;
                break;
            default:
                break;
        }
        // The raw table entry is passed because BlockZeichnenPr compares against FarbTabelle to
        // pick the line width.
        BlockZeichnenPr(b, FarbTabelle[farbe], 1);
    }
    return 0;
}

// Turns a label kind into a plate orientation and picks the texts. Kinds 1 to 4 give a plate for
// the block's name alone, 11 to 14 the same four directions with a second field for the loco. An
// unknown kind draws nothing.
int BlockBezeichnerZeichnenPr(int block, int x, int y, int art, int modus) {
    if (!blockInUse(block)) return 0;
    const BlockDaten& bd = BlockTabelle[block];
    std::string lok;
    // A free block names no loco. Otherwise the displayed loco goes first, and the requesting one
    // stands in when none is displayed.
    if (bd.zustand != BlockZustandFrei) lok = bd.angezeigteLok.empty() ? bd.anforderndeLok : bd.angezeigteLok;
    const std::string text = bd.kuerzel.empty() ? std::to_string(block) : bd.kuerzel;
    int ausrichtung;
    switch (art) {
        case 1:
            ausrichtung = 15;
            break;
        case 2:
            ausrichtung = 17;
            break;
        case 3:
            ausrichtung = 0;
            break;
        case 4:
            ausrichtung = 12;
            break;
        case 11:
            ausrichtung = 14;
            break;
        case 12:
            ausrichtung = 16;
            break;
        case 13:
            ausrichtung = 4;
            break;
        case 14:
            ausrichtung = 8;
            break;
        default:
            return 0;
    }
    return BlockSchildZeichnenPr(ausrichtung, x, y, text, lok, modus, block);
}

// Draws the plate at the given orientation around (x, y). Only `modus` 1 adds the texts; with
// another value just the coloured fields are painted.
int BlockSchildZeichnenPr(int ausrichtung, int x, int y, const std::string& text, const std::string& lokText,
                          int modus, int block) {
    if (!blockInUse(block)) return 0;
    // The colour depends on the displayed loco alone, not on `lokText`: the name of a loco that is
    // only requesting stands on the ordinary plate colour.
    const uint32_t P =
        BlockTabelle[block].angezeigteLok.empty() ? diagramColour(ColPlate) : kPlateWithLocoColour;
    const bool texte = modus == 1;
    const int w = texte ? plat::textWidth(kPlateFont, text) : 0;
    // Orientation 16 has a loco field 48 pixels long against 42 at orientation 14, hence the
    // higher limit.
    const std::string lok = texte ? cutLocoText(lokText, ausrichtung == 16 ? 45 : 40) : std::string();
    const int v = texte ? plat::textWidth(kPlateFont, lok) : 0;
    auto band = [&](int ax, int ay, int bx, int by, int richtung) {
        // Eight steps of two 45-degree lines; `richtung` +1 moves down-right, -1 up-right.
        for (int k = 0; k < 8; ++k) {
            const int dy = richtung * k;
            plat::lineXY(x + ax + k, y + ay + dy, x + bx + k, y + by + dy, P);
            // Each step shifts the line by two diagonals, so this second line, one pixel to the
            // right, fills the one between. Without it the band would be striped.
            plat::lineXY(x + ax + 1 + k, y + ay + dy, x + bx + 1 + k, y + by + dy, P);
        }
    };
    switch (ausrichtung) {
        case 15:
            plat::box(x - 7, y - 15, 22, 10, P);
            // x + 4 is about the middle of the 22-pixel field that starts at x - 7. A text 12
            // pixels wide thus starts at x - 2.
            if (texte) plateText(x + 4 - w / 2, y - 17, text, 0);
            break;
        case 14:
            plat::box(x - 7, y - 15, 22, 10, P);
            plat::box(x + 16, y - 15, 42, 10, P);
            if (texte) {
                plateText(x + 4 - w / 2, y - 17, text, 0);
                plateText(x + 37 - v / 2, y - 17, lok, 0);
            }
            break;
        case 17:
            plat::box(x - 4, y - 29, 9, 22, P);
            if (texte) plateText(x - 5, y - 63 + w / 2, text, 90);
            break;
        case 16:
            plat::box(x - 4, y - 26, 10, 22, P);
            plat::box(x - 4, y - 75, 10, 48, P);
            if (texte) {
                // Text turned by 90 degrees runs upwards, so it starts half its width below the
                // middle of the field. The field spans y - 26 to y - 5; a width of 20 starts at y
                // - 5.
                plateText(x - 5, y - 15 + w / 2, text, 90);
                plateText(x - 5, y - 50 + v / 2, lok, 90);
            }
            break;
        case 0:
            band(-1, -11, 12, -24, 1);
            if (texte) plateText(x - 10 - w / 2, y - 8 + w / 2, text, 45);
            break;
        case 4:
            band(-1, -11, 12, -24, 1);
            band(14, -26, 44, -56, 1);
            if (texte) {
                plateText(x + 5 - w / 2, y - 23 + w / 2, text, 45);
                plateText(x + 32 - v / 2, y - 49 + v / 2, lok, 45);
            }
            break;
        case 12:
            band(-19, -17, -5, -3, -1);
            if (texte) plateText(x - w / 2, y - 16 - w / 2, text, 315);
            break;
        case 8:
            band(-19, -17, -5, -3, -1);
            band(-3, -1, 26, 28, -1);
            if (texte) {
                plateText(x + 1 - w / 2, y - 16 - w / 2, text, 315);
                plateText(x + 26 - v / 2, y + 10 - v / 2, lok, 315);
            }
            break;
        default:
            break;
    }
    return 0;
}

// ---- loco arrows --------------------------------------------------------------------------

namespace {

struct Triangle {
    // Three corners as x, y pairs, added to the arrow position.
    int8_t p[6];
    // 1 or 2, compared with the direction class `g` worked out in LokPfeilZeichnenPr.
    int8_t richtung;
};
struct ArrowKind {
    int anzahl;
    // Where there are two triangles, direction 1 must come first and direction 2 second: the
    // drawing order picks them by index.
    Triangle d[2];
};

// Arrow kinds 1..12: triangles relative to the arrow position, with the direction each shows.
const ArrowKind kArrows[13] = {
    {0, {}},
    {2, {{{-5, -9, -5, -1, -14, -5}, 1}, {{-3, -9, -3, -1, 6, -5}, 2}}},
    {1, {{{-5, -9, -5, -1, -14, -5}, 1}}},
    {1, {{{-2, -9, -2, -1, 7, -5}, 2}}},
    {2, {{{-9, 1, -1, 1, -5, 10}, 1}, {{-9, -1, -1, -1, -5, -10}, 2}}},
    {1, {{{-9, -2, -1, -2, -5, -11}, 2}}},
    {1, {{{-9, 1, -1, 1, -5, 10}, 1}}},
    {2, {{{-7, -6, 0, 1, -10, 4}, 1}, {{-6, -7, 1, 0, 6, -10}, 2}}},
    {1, {{{-9, -4, -2, 3, 3, -7}, 2}}},
    {1, {{{-5, -7, 2, 0, -9, 4}, 1}}},
    {2, {{{-8, -5, -1, -12, 2, -2}, 1}, {{-9, -6, -2, -13, -11, -16}, 2}}},
    {1, {{{-8, -5, -1, -12, -10, -15}, 1}}},
    {1, {{{-6, -4, 1, -11, 4, -1}, 2}}},
};

// The colours hold blue in the high byte and red in the low one, so 0x00FFFF is yellow and
// 0xFFFF00 is cyan.
constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00, kYellow = 0x00FFFF, kCyan = 0xFFFF00,
                   kPurple = 0xFF0099;

// The loco a block shows, for its arrows. A block is drawn again and again (each bus value, each
// redraw), so a loco missing from the database is logged once per block and name: again only
// after the block showed another loco, or after a layout read.
std::mutex toldLock;
// Maps a block to the missing loco name last logged for it. Access needs toldLock.
std::map<int, std::string> toldMissing;

// Returns null without a lookup when the loco is missing and this was already logged. The lock
// covers only the map and is released before findLoco runs.
const LokDaten* findLocoTelling(int block, const std::string& name) {
    const bool there =
        std::any_of(LokListe.begin(), LokListe.end(), [&](const LokDaten& lok) { return lok.name == name; });
    bool tell = false;
    {
        std::lock_guard<std::mutex> l(toldLock);
        if (there) {
            // Dropping the entry lets the same name be logged again if the loco later disappears
            // from the database.
            toldMissing.erase(block);
        } else if (toldMissing[block] != name) {
            // The comparison above creates an empty entry for a new block. Since the caller passes
            // only non-empty names, a first miss always differs from it.
            toldMissing[block] = name;
            tell = true;
        }
    }
    // The lookup logs the loco's absence.
    return there || tell ? findLoco(name, 0) : nullptr;
}

}  // namespace

void forgetMissingLocosTold() {
    std::lock_guard<std::mutex> l(toldLock);
    toldMissing.clear();
}

// Draws one arrow symbol into a drawing that must already be open; it neither opens one nor queues
// the request.
int LokPfeilZeichnenPr(int block, int x, int y, int art, int sxWert, int wertGegeben, int pfeilWert) {
    if (!blockInUse(block) || !drawdetail::isOpen()) return 0;
    if (x < 1 || y < 1 || x > plat::drawingWidth() || y > plat::drawingHeight()) return 0;
    if (art < 1 || art > 12) return 0;
    const BlockDaten& bd = BlockTabelle[block];
    // 0 means no direction is known and leaves all triangles white; 1 and 2 name the triangle
    // direction that matches the loco.
    int g = 0;
    bool richtungsBit = false;
    if (!bd.angezeigteLok.empty() && bd.pfeilOption != 0 && !LokListe.empty()) {
        // The lookup must not disturb the shared foundLocoIndex for other code, so its value is
        // put back afterwards.
        const int32_t vorher = foundLocoIndex;
        bool orientierung = false;
        if (const LokDaten* found = findLocoTelling(block, bd.angezeigteLok)) {
            const LokDaten& lok = *found;
            const int wert = wertGegeben == 1 ? sxWert : drawdetail::busByte(0, lok.adresse);
            // Only bit 0x20 of the value matters here. It changes the colours, never `g`.
            richtungsBit = (wert & 0x20) != 0;
            orientierung = lok.orientierung != 0;
        }
        foundLocoIndex = vorher;
        // Each of the three flags reverses the direction, so only odd or even counts: one or three
        // set give 2, none or two give 1. A loco missing from the database counts as not reversed,
        // and the arrow still gets a direction.
        const int gesetzt = (bd.richtungsByte != 0) + (pfeilWert != 0) + (orientierung ? 1 : 0);
        g = (gesetzt % 2 == 1) ? 2 : 1;
    }
    const ArrowKind& pa = kArrows[art];
    auto farbe = [&](int richtung) -> uint32_t {
        if (g == 0) return kWhite;
        // With two triangles the matching one is green whatever the bit says; the bit shows only
        // on the other.
        if (pa.anzahl == 2) return richtung == g ? kGreen : (richtungsBit ? kYellow : kWhite);
        // A single triangle has to show both facts itself: green or cyan when it matches, purple
        // or yellow when it does not, the second of each pair with the bit set.
        if (richtung == g) return richtungsBit ? kCyan : kGreen;
        return richtungsBit ? kYellow : kPurple;
    };
    auto zeichne = [&](const Triangle& d, bool laenger) {
        // A copy, because the table is constant. For kind 1 the base ends at -9 and -1 become -10
        // and 0.
        int p[6];
        for (int i = 0; i < 6; ++i) p[i] = d.p[i];
        if (laenger) {
            // Kind 1 with a direction class: both triangles one pixel longer at each base end.
            p[1] -= 1;
            p[3] += 1;
        }
        plat::triangle(x + p[0], y + p[1], x + p[2], y + p[3], x + p[4], y + p[5], farbe(d.richtung));
    };
    const bool laenger = art == 1 && g != 0;
    if (pa.anzahl == 1) {
        zeichne(pa.d[0], false);
    } else {
        // The rear triangle first, the one pointing the loco's way over it.
        const int vorn = (g == 2) ? 1 : 0;
        zeichne(pa.d[1 - vorn], laenger);
        zeichne(pa.d[vorn], laenger);
    }
    return 0;
}

// Draws the separation points of the whole diagram, not those of one block, which is why a single
// call serves all blocks.
int TrennstellenZeichnenPr() {
    if (!drawdetail::isOpen()) return 0;
    const uint32_t farbe = diagramColour(ColSeparation);
    for (const SeparationPoint& t : TrennstellenListe) plat::circle(t.x, t.y, 2, farbe);
    return 0;
}
