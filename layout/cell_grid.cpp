/*
 * Keeps a raster of 5-pixel cells that tells which object lies at each spot of the track diagram,
 * and answers searches from it. The full build enters the block segments first, derives separation
 * points and block neighbours while those cells are still uncovered, and then stamps turnouts,
 * signals, buttons and LEDs over them. During that pass signals, buttons and LEDs are also chained
 * to the block they stand on. The single-kind entry functions refresh the raster alone and leave
 * the chains as they are. A search reads the raster and leaves its result in the shared
 * Gefundene... variables.
 */
#include "layout/cell_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/memory.h"

// Indexed [column][row], with cell = pixel / 5. A block cell holds its first block in nummer and a
// second one in teil; a signal cell uses teil to tell its squares apart. index counts from 0 for
// turnouts and signals, but from 1 for block segments, buttons and LEDs.
GridCell GleisbildZellenTabelle[kCellGridSize][kCellGridSize];

namespace {
// The grid (13.5 MB) is first written when the first layout is read: backed by huge pages,
// that first write costs a fraction of the page faults.
const bool gridMemoryAdvised = [] {
    plat::preferHugePages(GleisbildZellenTabelle, sizeof GleisbildZellenTabelle);
    return true;
}();
}  // namespace

int32_t GleisbildBreite = 6400;
int32_t GleisbildHoehe = 5120;
// 20 spare cells lie beyond the page: 6400 pixels give 1280 + 20 = 1300 columns, and 5120 give
// 1044 rows. The full build recomputes both from the page layout.
int32_t ZellenSpalten = 6400 / 5 + 20;
int32_t ZellenZeilen = 5120 / 5 + 20;

// Results of the latest GleisbildObjektSuchenPr. Each search resets all six and sets at most one,
// so a caller must take the number before searching again.
int16_t GefundenerBlock = 0;
int16_t GefundeneWeiche = 0;
int16_t GefundenesSignal = 0;
int16_t GefundenerTaster = 0;
int16_t GefundeneLed = 0;
int16_t GefundeneVAnzeige = 0;
// Above 10, a button covers 4 x 4 cells instead of 2 x 2; the raster follows when the buttons are
// entered again.
int32_t buttonSize = 10;

namespace {

// Appends (object, block) to one of the block chains, once per pair, and links it behind the
// newest earlier element of that block. Per block it keeps the newest element, so each link
// costs constant time instead of a walk over the whole list. The objects come one after the
// other, so the blocks already linked for the current object are a short list.
class ChainLinker {
  public:
    // The list and the heads of its kind must be empty before linking starts, because the linker
    // knows no elements from before. BlockTabelle must keep its size meanwhile, as newest_ is
    // sized once here.
    explicit ChainLinker(std::vector<BlockChainLink>& liste)
        : liste_(liste), newest_(BlockTabelle.size(), kNone) {}

    // The head field holds position + 1, so that 0 means an empty chain, while naechste holds the
    // plain position. With an empty list, object 3 on block 7 goes to position 0 and sets the head
    // to 1; object 5 on the same block goes to position 1, and element 0 gets naechste = 1. A
    // successor always stands behind an earlier element, so naechste is never set to 0 here.
    void link(int32_t& kettenFeld, int objekt, int block) {
        // A new object number forgets the blocks of the previous one, so all cells of an object
        // must be passed in succession; otherwise the same pair could enter twice.
        if (objekt != objekt_) {
            objekt_ = objekt;
            bloecke_.clear();
        }
        if (std::find(bloecke_.begin(), bloecke_.end(), block) != bloecke_.end()) return;
        bloecke_.push_back(block);
        liste_.push_back({static_cast<int16_t>(objekt), static_cast<int16_t>(block), 0});
        const int32_t neu = static_cast<int32_t>(liste_.size()) - 1;
        if (kettenFeld == 0) kettenFeld = neu + 1;
        if (block < 0 || static_cast<size_t>(block) >= newest_.size()) return;
        if (newest_[block] != kNone) liste_[newest_[block]].naechste = neu;
        newest_[block] = neu;
    }

  private:
    static constexpr int32_t kNone = -1;
    std::vector<BlockChainLink>& liste_;
    std::vector<int32_t> newest_;
    int objekt_ = -1;
    std::vector<int> bloecke_;
};

// Empties one kind's chains: the list and every block's head.
void emptyChains(std::vector<BlockChainLink>& liste, int32_t BlockDaten::*kopf) {
    // List and heads are emptied together, since a head left over would point into the list that
    // is filled next.
    liste.clear();
    for (BlockDaten& b : BlockTabelle) b.*kopf = 0;
}

// The cells of a block segment, as the grid holds them, each given to `f` until it answers true;
// true when it did.
template <class F>
bool forEachSegmentCell(const BlockSegmentEntry& s, F&& f) {
    const int cx1 = s.x1 / 5, cy1 = s.y1 / 5, cx2 = s.x2 / 5, cy2 = s.y2 / 5;
    // Tested on the pixels and not on the cells: division truncates towards zero, so a start at -3
    // would otherwise count as cell 0.
    if (s.x1 < 0 || s.y1 < 0) return false;
    // Also takes a segment that lies within a single cell, which then gives exactly that one cell.
    if (cx1 == cx2) {
        for (int cy = std::min(cy1, cy2); cy <= std::max(cy1, cy2); ++cy)
            if (f(cx1, cy)) return true;
    } else if (cy1 == cy2) {
        for (int cx = std::min(cx1, cx2); cx <= std::max(cx1, cx2); ++cx)
            if (f(cx, cy1)) return true;
    } else {
        // Diagonals are 45 degrees: one cell per row, x moving one cell towards the other end.
        int sx = cx1, sy = cy1, ex = cx2, ey = cy2;
        // The ends are swapped so that the rows always count upwards. A segment from cell (10,30)
        // to (20,20) is walked from (20,20) to (10,30) with step -1, giving 11 cells.
        if (cy2 < cy1) std::swap(sx, ex), std::swap(sy, ey);
        const int step = ex > sx ? 1 : -1;
        for (int cy = sy, cx = sx; cy <= ey; ++cy, cx += step)
            if (f(cx, cy)) return true;
    }
    return false;
}

// Every segment of every block in use, block by block in number order: f (block, its segment's
// number from 0, the segment) until it answers true.
template <class F>
void forEachBlockSegment(F&& f) {
    // Blocks count from 1 and entry 0 is skipped, so the highest usable number is the table size
    // less one, even if blockCount is larger.
    const int nb = std::min<int>(blockCount, static_cast<int>(BlockTabelle.size()) - 1);
    for (int b = 1; b <= nb; ++b) {
        const BlockDaten& bd = BlockTabelle[b];
        if (bd.segmentAnzahl < 1 || bd.ersterSegment < 0) continue;
        for (int32_t i = 0; i < bd.segmentAnzahl; ++i) {
            const size_t pos = static_cast<size_t>(bd.ersterSegment) + i;
            // A run that reaches past the end of the list is cut off there, and the walk goes on
            // with the next block.
            if (pos >= BlockSegmentListe.size()) break;
            if (f(b, i, BlockSegmentListe[pos])) return;
        }
    }
}

// teil is left untouched, so a cell stamped over a shared block cell still carries the second
// block's number there; read teil only together with art.
void stamp(int cx, int cy, int nummer, int art, int index) {
    if (GridCell* z = gridCell(cx, cy)) {
        z->nummer = static_cast<int16_t>(nummer);
        z->art = static_cast<int16_t>(art);
        z->index = static_cast<int16_t>(index);
    }
}

// Fills the 2 x 2 cells that end at (cx + dx, cy + dy): for cx = 20 and dx = 0, columns 19 and 20.
// Offsets in steps of 2 therefore set squares side by side without overlap.
void stampSignalSquare(int cx, int cy, int dx, int dy, int signal, int teil, int index) {
    for (int x = cx + dx - 1; x <= cx + dx; ++x)
        for (int y = cy + dy - 1; y <= cy + dy; ++y)
            if (GridCell* z = gridCell(x, y)) {
                z->nummer = static_cast<int16_t>(signal);
                z->teil = static_cast<int16_t>(teil);
                z->art = ObjektTypSignal;
                z->index = static_cast<int16_t>(index);
            }
}

}  // namespace

void clearCellTable() {
    // Zeroing the bytes requires GridCell to stay a plain structure without constructors or
    // pointers of its own to look after.
    std::memset(GleisbildZellenTabelle, 0, sizeof GleisbildZellenTabelle);
}

// A cell has room for two blocks. If block 4 enters its segment 0 and block 9 follows, the cell
// holds nummer 4, index 1 and teil 9; block 12 then finds no room and changes nothing. index
// belongs to the block in nummer alone, and a later segment of that same block overwrites it.
void BlockZelleEintragenPr(int cx, int cy, int block, int segment) {
    if (cx > ZellenSpalten || cy >= ZellenZeilen) return;
    GridCell* z = gridCell(cx, cy);
    if (!z) return;
    if (z->nummer == 0 || z->nummer == block) {
        z->nummer = static_cast<int16_t>(block);
        z->index = static_cast<int16_t>(segment + 1);
    } else if (z->teil == 0 || z->teil == block) {
        z->teil = static_cast<int16_t>(block);
    } else {
        return;
    }
    z->art = ObjektTypBlock;
}

void WeicheZellenEintragenPr() {
    // The old turnout entries go first, so a moved or deleted cell leaves nothing behind.
    const int maxX = std::min<int>(ZellenSpalten, kMaxCell), maxY = std::min<int>(ZellenZeilen, kMaxCell);
    for (int x = 0; x <= maxX; ++x)
        for (int y = 0; y <= maxY; ++y)
            if (GleisbildZellenTabelle[x][y].art == ObjektTypWeiche)
                GleisbildZellenTabelle[x][y] = GridCell{};
    const int n = std::min<int>(turnoutCount, static_cast<int>(WeicheTabelle.size()) - 1);
    for (int w = 1; w <= n; ++w) {
        const WeicheDaten& wd = WeicheTabelle[w];
        // ersteZelle counts from 1 for turnouts and signals, so 5 means list position 4 and 0
        // means no cells. Buttons and LEDs store the position itself, counted from 0.
        if (wd.ersteZelle < 1 || wd.zellenAnzahl < 1) continue;
        for (int32_t i = 0; i < wd.zellenAnzahl; ++i) {
            const size_t pos = static_cast<size_t>(wd.ersteZelle - 1 + i);
            if (pos >= WeicheZellenListe.size()) break;
            const int cx = WeicheZellenListe[pos].x / 5, cy = WeicheZellenListe[pos].y / 5;
            // Each turnout cell claims the 3 x 3 cells around it; where two turnouts overlap, the
            // higher number stays.
            for (int x = cx - 1; x <= cx + 1; ++x)
                for (int y = cy - 1; y <= cy + 1; ++y) stamp(x, y, w, ObjektTypWeiche, i);
        }
    }
}

namespace {

// verketten is set only by the full build, which has just emptied the chains. Linking on a mere
// refresh would append every pair a second time.
void enterSignals(bool verketten) {
    // Offsets (dx, dy) of the "next" square per direction 1..4; direction 5 stands on the block.
    static const int kDir[5][2] = {{0, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 0}};
    // The old signal entries go first, so a moved or deleted signal leaves nothing behind.
    const int maxX = std::min<int>(ZellenSpalten, kMaxCell), maxY = std::min<int>(ZellenZeilen, kMaxCell);
    for (int x = 0; x <= maxX; ++x)
        for (int y = 0; y <= maxY; ++y)
            if (GleisbildZellenTabelle[x][y].art == ObjektTypSignal)
                GleisbildZellenTabelle[x][y] = GridCell{};
    const int n = std::min<int>(signalCount, static_cast<int>(SignalTabelle.size()) - 1);
    ChainLinker kette(BlockSignalListe);
    for (int s = 1; s <= n; ++s) {
        const SignalDaten& sd = SignalTabelle[s];
        if (sd.ersteZelle < 1 || sd.zellenAnzahl < 1) continue;
        for (int32_t i = 0; i < sd.zellenAnzahl; ++i) {
            const size_t pos = static_cast<size_t>(sd.ersteZelle - 1 + i);
            if (pos >= SignalZellenListe.size()) break;
            const SignalCell& c = SignalZellenListe[pos];
            const int cx = c.x / 5, cy = c.y / 5, d = c.richtung;
            // Past this test and the branch for direction 5, d is 1..4, which keeps the access to
            // the five rows of kDir within bounds.
            if (d < 1 || d > 5) continue;
            const int art = sd.art;
            if (d == 5) {
                if (art != 1 && art != 2 && art != 6 && art != 7) continue;
                // The first block cell of the square links the signal to that block.
                bool linked = false;
                // The block is looked up before the square is stamped, as stamping replaces its
                // number. The first block cell found ends the search even if that block is not in
                // use, and then no link is made.
                for (int dx = -1; dx <= 0 && !linked; ++dx)
                    for (int dy = -1; dy <= 0 && !linked; ++dy) {
                        GridCell* z = gridCell(cx + dx, cy + dy);
                        if (!z || z->art != ObjektTypBlock) continue;
                        linked = true;
                        const int b = z->nummer;
                        if (verketten && blockInUse(b)) kette.link(BlockTabelle[b].signalKette, s, b);
                    }
                stampSignalSquare(cx, cy, 0, 0, s, 5, i);
                continue;
            }
            const int ddx = kDir[d][0], ddy = kDir[d][1];
            // The kind decides how many squares follow each other and which teil each gets. Kind 3
            // at cell (20,20) with direction 2, offset (-2,0), takes rows 19..20 and columns
            // 19..20 with teil 1, 17..18 with teil 0 and 15..16 with teil 2.
            switch (art) {
                case 1:
                    stampSignalSquare(cx, cy, 0, 0, s, 0, i);
                    stampSignalSquare(cx, cy, ddx, ddy, s, 3, i);
                    break;
                case 2:
                    stampSignalSquare(cx, cy, 0, 0, s, 1, i);
                    stampSignalSquare(cx, cy, ddx, ddy, s, 0, i);
                    break;
                case 3:
                case 4:
                    stampSignalSquare(cx, cy, 0, 0, s, 1, i);
                    stampSignalSquare(cx, cy, ddx, ddy, s, 0, i);
                    stampSignalSquare(cx, cy, 2 * ddx, 2 * ddy, s, 2, i);
                    break;
                case 6:
                case 7:
                    stampSignalSquare(cx, cy, 0, 0, s, 1, i);
                    stampSignalSquare(cx, cy, ddx, ddy, s, 2, i);
                    break;
                default:
                    break;  // kind 5 and unknown kinds occupy no cells
            }
        }
    }
}

void enterButtons(bool verketten) {
    const bool gross = buttonSize > 10;
    // For a button at column 20 this gives columns 18..21 when large and 19..20 otherwise, and the
    // same for rows.
    const int von = gross ? -2 : -1, bis = gross ? 1 : 0;
    ChainLinker kette(BlockTasterListe);
    for (int t = 1; t <= kMaxButton && t < static_cast<int>(TasterTabelle.size()); ++t) {
        const TasterDaten& td = TasterTabelle[t];
        if (td.zellenAnzahl < 1) continue;
        for (int32_t i = 0; i < td.zellenAnzahl; ++i) {
            const size_t pos = static_cast<size_t>(td.ersteZelle) + i;
            if (td.ersteZelle < 0 || pos >= TasterZellenListe.size()) break;
            const int cx = TasterZellenListe[pos].x / 5, cy = TasterZellenListe[pos].y / 5;
            if (cx > ZellenSpalten || cy > ZellenZeilen) continue;
            // Only the button's own cell decides about the block, and it must be read before the
            // stamping below turns it into a button cell. A cell already covered by a turnout, a
            // signal or an earlier button gives no link.
            if (GridCell* z = gridCell(cx, cy);
                verketten && z && z->art == ObjektTypBlock && blockInUse(z->nummer))
                kette.link(BlockTabelle[z->nummer].tasterKette, t, z->nummer);
            for (int x = cx + von; x <= cx + bis; ++x)
                for (int y = cy + von; y <= cy + bis; ++y) stamp(x, y, t, ObjektTypTaster, i + 1);
        }
    }
}

void enterLeds(bool verketten) {
    ChainLinker kette(BlockLedListe);
    for (int l = 1; l <= kLedMax && l < static_cast<int>(LedTabelle.size()); ++l) {
        const LedDaten& ld = LedTabelle[l];
        if (ld.zellenAnzahl < 1) continue;
        for (int32_t i = 0; i < ld.zellenAnzahl; ++i) {
            const size_t pos = static_cast<size_t>(ld.ersteZelle) + i;
            if (ld.ersteZelle < 0 || pos >= LedZellenListe.size()) break;
            const int cx = LedZellenListe[pos].x / 5, cy = LedZellenListe[pos].y / 5;
            // Linked before stamping, as for the buttons; since LEDs come last in the full build,
            // a button on this cell also prevents the link.
            if (GridCell* z = gridCell(cx, cy);
                verketten && z && z->art == ObjektTypBlock && blockInUse(z->nummer))
                kette.link(BlockTabelle[z->nummer].ledKette, l, z->nummer);
            for (int x = cx - 1; x <= cx; ++x)
                for (int y = cy - 1; y <= cy; ++y) stamp(x, y, l, ObjektTypLed, i + 1);
        }
    }
}

}  // namespace

// Refreshes the raster after an edit without touching the block chains, which keep the state of
// the last full build; the button and LED versions below do the same.
void SignalZellenEintragenPr() {
    enterSignals(false);
}

void TasterZellenEintragenPr() {
    enterButtons(false);
}

void LedZellenEintragenPr() {
    enterLeds(false);
}

// Walks the segments instead of reading the raster, because turnouts, signals, buttons and LEDs
// cover the block numbers there. Where several blocks share the cell, the lowest number is
// returned; 0 means no block.
int blockUnderCell(int cx, int cy) {
    int block = 0;
    forEachBlockSegment([&](int b, int, const BlockSegmentEntry& s) {
        if (!forEachSegmentCell(s, [cx, cy](int x, int y) { return x == cx && y == cy; })) return false;
        block = b;
        return true;
    });
    return block;
}

void takePageLayoutSize() {
    // A layout number outside 1..7 falls back to 7, which also keeps the table access in range.
    const int lay = (SeitenLayout >= 1 && SeitenLayout <= 7) ? SeitenLayout : 7;
    GleisbildBreite = SeitenLayoutTabelle[lay].breite;
    GleisbildHoehe = SeitenLayoutTabelle[lay].hoehe;
}

// The order of the steps matters: the size limits which cells are entered, the separation points
// need the bare block cells, and the objects come last. Always returns 0.
int GleisbildZellenAufbauenPr() {
    takePageLayoutSize();
    ZellenSpalten = GleisbildBreite / 5 + 20;
    ZellenZeilen = GleisbildHoehe / 5 + 20;

    clearCellTable();
    TrennstellenListe.clear();
    BlockNachbarListe.clear();

    // Track segments of the blocks.
    forEachBlockSegment([](int b, int i, const BlockSegmentEntry& s) {
        forEachSegmentCell(s, [b, i](int cx, int cy) {
            BlockZelleEintragenPr(cx, cy, b, i);
            // False keeps both walks going, so that every cell of every segment is entered.
            return false;
        });
        return false;
    });

    // Separation points: a shared cell with at least 3 cells of each block around it.
    const int maxX = std::min<int>(ZellenSpalten, kMaxCell), maxY = std::min<int>(ZellenZeilen, kMaxCell);
    for (int cx = 1; cx <= maxX; ++cx) {
        for (int cy = 1; cy <= maxY; ++cy) {
            const GridCell& z = GleisbildZellenTabelle[cx][cy];
            if (z.art != ObjektTypBlock || z.nummer <= 0 || z.teil <= 0 || z.nummer == z.teil) continue;
            // The cell itself counts for both blocks. If two blocks on a straight row share
            // columns 20..22, both count 3 at column 21, while at 20 and 22 one of them counts
            // only 2. So a single point results, at pixel 5 * 21 = 105.
            int countA = 0, countB = 0;
            for (int x = cx - 1; x <= cx + 1; ++x)
                for (int y = cy - 1; y <= cy + 1; ++y) {
                    const GridCell* n = gridCell(x, y);
                    if (!n || n->art != ObjektTypBlock) continue;
                    if (n->nummer == z.nummer || n->teil == z.nummer) ++countA;
                    if (n->nummer == z.teil || n->teil == z.teil) ++countB;
                }
            if (countA >= 3 && countB >= 3) {
                TrennstellenListe.push_back({5 * cx, 5 * cy});
                // Entered in both directions, so that each of the two blocks finds the other under
                // its own number.
                BlockNachbarListe.push_back({z.nummer, z.teil, 5 * cx, 5 * cy});
                BlockNachbarListe.push_back({z.teil, z.nummer, 5 * cx, 5 * cy});
            }
        }
    }
    // Brings the neighbours of one block together in one run; the stable sort keeps them in scan
    // order, column by column.
    std::stable_sort(BlockNachbarListe.begin(), BlockNachbarListe.end(),
                     [](const BlockNeighbour& a, const BlockNeighbour& b) { return a.block < b.block; });

    // The chains hold the objects that stand on each block now: built anew with the grid, whose
    // block cells the objects' own entries cover afterwards.
    emptyChains(BlockSignalListe, &BlockDaten::signalKette);
    emptyChains(BlockTasterListe, &BlockDaten::tasterKette);
    emptyChains(BlockLedListe, &BlockDaten::ledKette);
    // Where objects overlap, the kind entered later keeps the cell. The order also decides the
    // links, because a signal, button or LED is linked only through a cell that still shows a
    // block.
    WeicheZellenEintragenPr();
    enterSignals(true);
    enterButtons(true);
    enterLeds(true);
    // The thousands of button and LED labels are rendered now, not in the first drawing.
    prepareDiagramLabels();
    return 0;
}

// Gives turntable n its five buttons, numbered 9496 + 5 * n + i: 9501..9505 for the first,
// 9506..9510 for the second. With anlegen set, a cell is appended for each button and its record
// points to it; otherwise existing cells only move along with the centre. The raster is not
// changed here, so the buttons have to be entered afterwards.
void DrehscheibeTasterAnlegenPr(int n, int anlegen) {
    if (!turntableInCapacity(n)) return;
    static const int kDx[5] = {-20, 0, 20, 20, 20};
    static const int kDy[5] = {10, 10, 10, -20, -5};
    const DrehscheibeDaten& d = DrehscheibeTabelle[n];
    for (int i = 0; i < 5; ++i) {
        const int t = 9496 + 5 * n + i;
        TasterDaten& td = TasterTabelle[t];
        ButtonCell zelle;
        zelle.x = d.mitteX + kDx[i];
        zelle.y = d.mitteY + kDy[i];
        zelle.colourOff = zelle.colourOn = 0xC0C0C0;
        zelle.taster = static_cast<int16_t>(t);
        if (anlegen) {
            TasterZellenListe.push_back(zelle);
            td.ersteZelle = static_cast<int32_t>(TasterZellenListe.size()) - 1;
            td.zellenAnzahl = 1;
            td.drehscheibe = static_cast<int16_t>(n);
        } else if (td.zellenAnzahl > 0 && td.ersteZelle >= 0 &&
                   static_cast<size_t>(td.ersteZelle) < TasterZellenListe.size()) {
            // Only the position is copied, so the colours stored in the cell survive a move.
            TasterZellenListe[td.ersteZelle].x = zelle.x;
            TasterZellenListe[td.ersteZelle].y = zelle.y;
        }
    }
}

// With markieren set, x and y are already cell numbers, the block there is added to the marking
// list and the result is 0 even on a hit. Otherwise they are pixels, and the result tells the kind
// found: 4 turnout, 7 signal, 9 button, 23 turntable button, 12 LED, 17 display, 1 block, 0
// nothing.
int GleisbildObjektSuchenPr(int x, int y, int /*unbenutzt*/, int markieren) {
    GefundenerBlock = GefundeneWeiche = GefundenesSignal = GefundenerTaster = GefundeneLed =
        GefundeneVAnzeige = 0;
    if (markieren) {
        const GridCell* z = gridCell(x, y);
        if (z && z->art == ObjektTypBlock && z->nummer > 0) {
            GefundenerBlock = z->nummer;
            bool da = false;
            // A block is marked at most once, however many of its cells are passed over.
            for (const MarkedBlock& m : MarkierteBloeckeListe)
                if (m.block == z->nummer) da = true;
            if (!da) MarkierteBloeckeListe.push_back({z->nummer, 1});
        }
        return 0;
    }
    const int cx = x / 5, cy = y / 5;
    if (cx < 0 || cx > kMaxCell || cy < 1 || cy > kMaxCell) return 0;
    const GridCell& z = GleisbildZellenTabelle[cx][cy];
    switch (z.art) {
        case ObjektTypWeiche:
            GefundeneWeiche = z.nummer;
            return 4;
        case ObjektTypSignal:
            GefundenesSignal = z.nummer;
            return 7;
        case ObjektTypTaster:
            GefundenerTaster = z.nummer;
            if (z.nummer > 9500 && z.nummer <= 9521) return 23;
            return 9;
        case ObjektTypLed:
            GefundeneLed = z.nummer;
            return 12;
        default:
            break;
    }
    // Displays are not in the raster and are compared by pixel. They come after the stamped
    // objects but before the blocks, so a display lying over a track is found first. The rows are
    // shifted down by one: y = 100 with height 20 answers to 101..121.
    for (const DisplayCell& v : VAnzeigeZellenListe) {
        if (v.x <= x && x <= v.x + v.breite && v.y + 1 <= y && y <= v.y + v.hoehe + 1) {
            GefundeneVAnzeige = v.anzeige;
            return 17;
        }
    }
    if (z.art == ObjektTypBlock) {
        GefundenerBlock = z.nummer;
    } else {
        // Widens the hit area of a track by one cell to the left and above. Pixel (99,104) falls
        // into cell (19,20); a block in column 20 is still found through the offset {1, 0}.
        static const int kTry[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (const auto& t : kTry) {
            const GridCell* n = gridCell(cx + t[0], cy + t[1]);
            if (n && n->art == ObjektTypBlock) {
                GefundenerBlock = n->nummer;
                break;
            }
        }
    }
    return GefundenerBlock > 0 ? 1 : 0;
}
