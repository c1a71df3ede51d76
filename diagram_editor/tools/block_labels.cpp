// Label and arrow positions of blocks: picking them (or block track for a new one), placing,
// moving, flipping and deleting them, and keeping their lists sorted by block.
#include <algorithm>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/marker_patch.h"
#include "diagram_editor/tools/tools.h"
#include "editors/editor_drawers.h"
#include "layout/cell_grid.h"
#include "layout/diagram_writer.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/gui.h"

namespace {

// Lets the user pick, place, turn and delete the labels and arrows of blocks. Both kinds share one
// pick, which returns a block number and sets the current list index, and one indexing routine,
// which sorts a list by block and stores first index and count in the block table. After a list
// changes, its index is rebuilt first and the cell table second, because the cells hold list
// positions. In mode 0 the tools repeat pick and action until the pick returns nothing or the
// editor ends; the other modes act once on a given or hovered block.
int8_t markeWartet = 0;

bool keyDown(const plat::Event& e, int vk) {
    return e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == vk;
}

// Actions of the pick: 1 move, 2 place, 3 flip, 4 delete.
std::string pickStatus(int aktion, bool bezeichner) {
    // Flipping an arrow has a sentence of its own. The other actions share one pattern in which
    // only the verb changes: 160 for placing, 161 for moving and 147 for deleting.
    if (!bezeichner && aktion == 3) return T(164) + " " + T(162) + " " + T(159) + " " + T(166);
    const int a = aktion == 2 ? 160 : aktion == 1 ? 161 : 147;
    return T(bezeichner ? 154 : 164) + " " + T(159) + " " + T(a) + " " + T(162) + ".   " + T(163);
}

// The member pointers select which pair of fields in BlockDaten is filled, so one routine serves
// labels and arrows.
template <class Item>
void indexRuns(std::vector<Item>& liste, int32_t BlockDaten::*erster, int32_t BlockDaten::*anzahl) {
    // Blocks without an entry in the list are never visited, and an empty list visits none. Their
    // old values remain, so the delete code has to zero a block's fields when its last entry goes.
    if (liste.empty()) return;
    // Stable, so the entries of one block keep their order among themselves.
    std::stable_sort(liste.begin(), liste.end(),
                     [](const Item& a, const Item& b) { return a.block < b.block; });
    int vorher = -1;
    for (size_t i = 0; i < liste.size(); ++i) {
        const int b = liste[i].block;
        if (!blockInCapacity(b)) continue;
        // A new run starts whenever the block number changes. Sorted blocks 3, 3, 7 give block 3
        // first index 0 and count 2, and block 7 first index 2 and count 1.
        if (b != vorher) {
            BlockTabelle[b].*erster = static_cast<int32_t>(i);
            BlockTabelle[b].*anzahl = 0;
            vorher = b;
        }
        ++(BlockTabelle[b].*anzahl);
    }
}

void labelPreview(int block, int x, int y, int typ) {
    refreshDrawingArea();
    OverlayPass pass;
    if (pass) BlockBezeichnerZeichnenPr(block, x, y, typ, 2);
}

// The glyph being placed follows the mouse as an outline, so the track under it stays visible.
void arrowPreview(int block, int x, int y, int art) {
    refreshDrawingArea();
    OverlayPass pass;
    if (!pass) return;
    // A global switch for the drawing routine. It is set only around this one call, after the
    // early return above, so it cannot stay on and turn later arrows into outlines.
    PfeilNurUmriss = 1;
    BlockPfeilZeichnenPr(block, x, y, art, 0, 0);
    PfeilNurUmriss = 0;
}

}  // namespace

void BlockBezeichnerIndexPr() {
    indexRuns(BlockBezeichnerListe, &BlockDaten::ersterBezeichner, &BlockDaten::bezeichnerAnzahl);
}

// The block argument is ignored: an insert or erase shifts the entries of other blocks too, so the
// whole list is indexed again.
void BlockPfeilIndexPr(int32_t) {
    indexRuns(BlockPfeilListe, &BlockDaten::ersterPfeil, &BlockDaten::pfeilAnzahl);
}

// Returns 0 for no choice, the block number for an existing mark, or the number plus 32000 for a
// new mark on that block: 7 means a mark of block 7 was hit, 32007 that block 7 gets a new one.
// For an existing mark the current label or arrow index is set as a second result.
int BlockMarkeWaehlenPr(int32_t aktion, int8_t bezeichner) {
    const int slot = bezeichner ? 0 : 1;
    return pickByClick(markeWartet, pickStatus(aktion, bezeichner != 0), [&](int x, int y) {
        const int cx = x / 5, cy = y / 5;
        if (cx < 0 || cy < 0 || cx > kMaxCell || cy > kMaxCell) return 0;
        // The table stores list index + 1, so that 0 can mean an empty cell; slot 0 is for labels
        // and slot 1 for arrows.
        const int wert = BlockMarkenZellenTabelle[cx][cy][slot];
        if (wert > 0) {
            const int k = wert - 1;
            // The index is checked against the list before use, so a cell value past its end
            // counts as no hit.
            if (bezeichner && k < static_cast<int>(BlockBezeichnerListe.size())) {
                BlockBezeichnerAktuell = k;
                return static_cast<int>(BlockBezeichnerListe[k].block);
            }
            if (!bezeichner && k < static_cast<int>(BlockPfeilListe.size())) {
                BlockPfeilAktuell = k;
                return static_cast<int>(BlockPfeilListe[k].block);
            }
        }
        // Only placing goes on to look for block track. Since marks are tested first, placing on
        // top of an existing mark returns that mark, and the caller then moves it.
        if (aktion != 2) return 0;
        int kandidat = 0;
        // Looks at the clicked cell, then the ones to the right, below and diagonally below right,
        // so a click slightly up or left of the track still finds it.
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            const GridCell* c = gridCell(cx + dx, cy + dy);
            if (!c || c->art != ObjektTypBlock || !blockInCapacity(c->nummer)) continue;
            const BlockDaten& d = BlockTabelle[c->nummer];
            // A block that has no mark of this kind is taken at once. One that already has some is
            // only remembered, and used if the user agrees to a further mark.
            if ((bezeichner ? d.bezeichnerAnzahl : d.pfeilAnzahl) == 0) return c->nummer + 32000;
            kandidat = c->nummer;
        }
        const int titel = bezeichner ? 154 : 164;
        if (kandidat == 0) {
            plat::messageRequester(T(titel), T(bezeichner ? 155 : 156), plat::MbOk);
            return 0;
        }
        if (plat::messageRequester(T(titel), meldungText(bezeichner ? 789 : 790, {std::to_string(kandidat)}),
                                   plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes)
            return kandidat + 32000;
        return 0;
    });
}

// Places a new label when platz is 1 and otherwise moves an existing one. Mode 0 picks in a loop,
// mode 2 takes the label under the pointer, and mode 1 with a new label also lets O end the
// placing.
void BlockBezeichnerPlatzierenPr(int32_t platz, int32_t modus, int32_t block) {
    const ConfinementEnd freigabe;
    const std::string vorher = AktuelleMeldung;
    StatusMeldungPr(T(154));
    for (;;) {
        int b = block;
        bool neu = platz == 1;
        if (modus == 0) {
            const int r = BlockMarkeWaehlenPr(platz == 1 ? 2 : 1, 1);
            if (r == 0) break;
            // Decides per pick: a click on an existing label turns placing into moving. For r =
            // 32007, neu is true and b becomes 7.
            neu = r > 32000;
            b = neu ? r - 32000 : r;
        }
        if (!blockInCapacity(b)) break;
        if (modus == 2 && !neu && MausTreffer.Art == 2) BlockBezeichnerAktuell = MausTreffer.ListenIndex;
        // Moving needs a valid current label, because the index is used without another check when
        // the position is saved.
        if (!neu && (BlockBezeichnerAktuell < 0 ||
                     BlockBezeichnerAktuell >= static_cast<int>(BlockBezeichnerListe.size())))
            break;
        int x = MausRasterPosition[0], y = MausRasterPosition[1], typ = 11;
        // The message of this pass, restored at its end; the one from before the tool is kept in
        // vorher and restored after the loop.
        const std::string passStatus = AktuelleMeldung;
        StatusMeldungPr(T(154) + " " + T(neu ? 160 : 161) + " " + T(165) + " " + std::to_string(b));
        if (neu) labelPreview(b, x, y, typ);
        // A right click turns the label: only Esc (or O for a new block's first label) ends it.
        const WaitHint hinweis(kEscWaitHint);
        bool speichern = false, ende = false;
        while (!ende) {
            if (!toolWaitEvent()) break;
            const plat::Event e = plat::currentEvent();
            if (drawingAreaEvent(e, plat::EtMouseMove)) {
                x = toolMouseX() / 5 * 5;
                y = toolMouseY() / 5 * 5;
                labelPreview(b, x, y, typ);
            } else if (keyDown(e, 'K')) {
                // The types form two groups, 1 to 4 and 11 to 14. K switches to the low group and
                // L to the high one, keeping the last digit: 13 becomes 3 and back.
                if (typ >= 11) typ -= 10;
                labelPreview(b, x, y, typ);
            } else if (keyDown(e, 'L')) {
                if (typ <= 5) typ += 10;
                labelPreview(b, x, y, typ);
            } else if (drawingAreaEvent(e, plat::EtRightClick)) {
                // Turns within the group only: 11, 12, 13, 14 and back to 11, or 1 to 4 and back
                // to 1.
                typ = typ >= 11 ? (typ >= 14 ? 11 : typ + 1) : (typ >= 4 ? 1 : typ + 1);
                labelPreview(b, x, y, typ);
            } else if (keyDown(e, 'O') && neu && modus == 1) {
                ende = true;
            } else if (keyDown(e, plat::VkEscape)) {
                ende = true;
            } else if (drawingAreaEvent(e, plat::EtLeftClick)) {
                // Finds the grid cell to test for a foreign block. Some types are tested away from
                // the click: type 11 at x = 100, y = 100 starts from cell 20, 20 and tests 20, 18.
                int cx = x / 5, cy = y / 5;
                if (typ == 11) cy -= 2;
                if (typ == 13) cy -= 2, cx += 1;
                if (typ == 14) cy -= 1;
                const GridCell* c = gridCell(cx, cy);
                // Placing a label on another block's track needs a Yes. Any other answer continues
                // the loop, so the user can choose a different spot.
                if (c && c->art == ObjektTypBlock && c->nummer >= 1 && c->nummer != b &&
                    plat::messageRequester(
                        T(154), meldungText(792, {std::to_string(b), std::to_string(c->nummer)}) + "   ",
                        plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
                    continue;
                speichern = true;
                ende = true;
            }
        }
        if (speichern) {
            if (neu) {
                BlockBezeichnerListe.push_back({static_cast<int8_t>(typ), static_cast<int16_t>(x),
                                                static_cast<int16_t>(y), static_cast<int16_t>(b)});
                // Only a new label needs this. A move keeps the block number, so the order and the
                // counts stay right.
                BlockBezeichnerIndexPr();
            } else {
                BlockLabel& l = BlockBezeichnerListe[BlockBezeichnerAktuell];
                l.x = static_cast<int16_t>(x);
                l.y = static_cast<int16_t>(y);
                l.art = static_cast<int8_t>(typ);
            }
            BlockMarkenZellenAufbauenPr();
            GleisbildGeaendert = true;
        }
        StatusMeldungPr(passStatus);
        // Also runs after a cancel, where it clears the last preview from the drawing.
        editorRedraw();
        if (modus != 0 || editorEnded) break;
    }
    StatusMeldungPr(vorher);
}

// Sets the marker beside the label at an offset that depends on its type: type 12 at 100, 200 is
// marked at 100, 137. The marker is stored under BlockBezeichnerAktuell, so the caller has to set
// that first.
void BezeichnerMarkierenPr(int32_t x, int32_t y, int32_t typ) {
    int dx = 0, dy = 0;
    switch (typ) {
        case 1:
        case 11:
            dx = 4, dy = -9;
            break;
        case 2:
            dy = -17;
            break;
        case 3:
            dx = -22, dy = 20;
            break;
        case 4:
            dx = -9, dy = -13;
            break;
        case 12:
            dy = -63;
            break;
        case 13:
            dx = 10, dy = -15;
            break;
        case 14:
            dx = -7, dy = -12;
            break;
        default:
            break;
    }
    markerSetzen(BezeichnerMarkerListe, x + dx, y + dy, BlockBezeichnerAktuell, x + dx, y + dy, 12, 14);
}

void MarkierungenEntfernenPr() {
    markerEntfernen(BezeichnerMarkerListe);
}

// With pick set, repeats pick and question until the pick returns nothing. Otherwise handles one
// label of the hovered block and returns.
void BlockBezeichnerLoeschenPr(int8_t pick) {
    const ConfinementEnd freigabe;
    for (;;) {
        int b = 0;
        if (pick) {
            b = BlockMarkeWaehlenPr(4, 1);
            if (b == 0) return;
        } else {
            b = MausTreffer.Block;
            if (!blockInCapacity(b) || BlockTabelle[b].bezeichnerAnzahl <= 0) return;
            if (MausTreffer.Art == 2) BlockBezeichnerAktuell = MausTreffer.ListenIndex;
            const int k = BlockBezeichnerAktuell;
            // If the current label does not belong to this block, the block's first one is used,
            // so a stale index cannot delete another block's label.
            if (k < 0 || k >= static_cast<int>(BlockBezeichnerListe.size()) ||
                BlockBezeichnerListe[k].block != b)
                BlockBezeichnerAktuell = BlockTabelle[b].ersterBezeichner;
        }
        const int k = BlockBezeichnerAktuell;
        if (k < 0 || k >= static_cast<int>(BlockBezeichnerListe.size())) return;
        // A copy of the label; the marker is set from it before the question, so the user sees
        // which one is meant.
        const BlockLabel l = BlockBezeichnerListe[k];
        BezeichnerMarkierenPr(l.x, l.y, l.art);
        const std::string vorher = AktuelleMeldung;
        StatusMeldungPr(T(154) + " " + T(147) + " " + T(165) + " " + std::to_string(b));
        if (plat::messageRequester(T(154), meldungText(791, {std::to_string(b)}),
                                   plat::MbYesNo | plat::MbIconInfo) == plat::IdYes) {
            BlockBezeichnerListe.erase(BlockBezeichnerListe.begin() + k);
            BlockDaten& d = BlockTabelle[b];
            // Needed for the last label of a block: the index rebuild no longer meets that block
            // and would leave its count at 1. With more labels left, the rebuild recounts them
            // anyway.
            if (--d.bezeichnerAnzahl <= 0) d.bezeichnerAnzahl = 0, d.ersterBezeichner = 0;
            BlockBezeichnerIndexPr();
            BlockMarkenZellenAufbauenPr();
            // The redraw makes the saved patches stale: they are dropped, not put back.
            BezeichnerMarkerListe.clear();
            GleisbildGeaendert = true;
            editorRedraw();
        }
        MarkierungenEntfernenPr();
        StatusMeldungPr(vorher);
        if (!pick || editorEnded) return;
    }
}

// Handles the four pick actions for arrows: moving and placing run an event loop, while flipping
// and deleting only ask a question. The mode works as for labels.
void BlockPfeilPlatzierenPr(int32_t aktion, int32_t modus, int32_t block) {
    const ConfinementEnd freigabe;
    // Carries the direction flag of the last existing arrow handled into new arrows of the same
    // run. Without such an arrow, a new one gets 0.
    int letzterWert = 0;
    for (;;) {
        int b = block;
        bool neu = aktion == 2;
        if (modus == 0) {
            const int r = BlockMarkeWaehlenPr(aktion, 0);
            if (r == 0) return;
            neu = r > 32000;
            b = neu ? r - 32000 : r;
        } else if (modus == 2 && !neu) {
            if (!blockInCapacity(b) || BlockTabelle[b].pfeilAnzahl <= 0) return;
            if (MausTreffer.Art == 3) BlockPfeilAktuell = MausTreffer.ListenIndex;
            // As with labels, an index that does not fit the block falls back to the block's first
            // arrow.
            const int k = BlockPfeilAktuell;
            if (k < 0 || k >= static_cast<int>(BlockPfeilListe.size()) || BlockPfeilListe[k].block != b)
                BlockPfeilAktuell = BlockTabelle[b].ersterPfeil;
        }
        if (!blockInCapacity(b)) return;
        int x = MausRasterPosition[0], y = MausRasterPosition[1], art = 1, wert = letzterWert;
        if (!neu) {
            if (BlockPfeilAktuell >= 0 && BlockPfeilAktuell < static_cast<int>(BlockPfeilListe.size())) {
                const BlockArrow& p = BlockPfeilListe[BlockPfeilAktuell];
                // An existing arrow starts with its own position, shape and direction, so a click
                // without turning changes only its place.
                x = p.x, y = p.y, art = p.art, wert = p.directionFlag();
                letzterWert = wert;
            } else {
                art = 1, wert = 1;
            }
        }
        const std::string vorher = AktuelleMeldung;
        const std::string nr = std::to_string(b);
        if (aktion == 3)
            StatusMeldungPr(T(166) + " " + T(165) + " " + nr);
        else if (aktion == 4)
            StatusMeldungPr(T(164) + " " + T(147) + " " + T(165) + " " + nr);
        else
            StatusMeldungPr(T(164) + " " + T(aktion == 1 ? 161 : 160) + " " + T(165) + " " + nr + ". " +
                            T(722));
        if (aktion == 3 || aktion == 4) {
            // Shifts the marker to suit the arrow's shape: shape 10 at 100, 100 is marked at 96,
            // 92. Shapes not listed are marked at their own position.
            int dx = 0, dy = 0;
            switch (art) {
                case 1:
                    dx = -3, dy = -5;
                    break;
                case 2:
                    dx = -5, dy = -5;
                    break;
                case 3:
                case 12:
                    dy = -5;
                    break;
                case 4:
                case 5:
                case 6:
                    dx = -5;
                    break;
                case 7:
                    dx = -2, dy = -2;
                    break;
                case 8:
                    dy = -3;
                    break;
                case 9:
                    dx = -3;
                    break;
                case 10:
                case 11:
                    dx = -4, dy = -8;
                    break;
                default:
                    break;
            }
            markerSetzen(PfeilMarkerListe, x + dx, y + dy, BlockPfeilAktuell, x + dx, y + dy, 10, 12);
            const int k = BlockPfeilAktuell;
            // Checked separately from the answer: the question appears in either case, but without
            // a valid arrow a Yes changes nothing.
            const bool gueltig = !neu && k >= 0 && k < static_cast<int>(BlockPfeilListe.size());
            if (aktion == 3) {
                if (plat::messageRequester(T(154), T(157), plat::MbYesNo | plat::MbIconInfo) == plat::IdYes &&
                    gueltig) {
                    // Toggles the lowest bit, so 0 becomes 1 and 1 becomes 0; flipping twice
                    // restores the arrow. Block and list position stay the same, so no index is
                    // rebuilt.
                    BlockPfeilListe[k].setDirectionFlag(
                        static_cast<int8_t>(BlockPfeilListe[k].directionFlag() ^ 1));
                    GleisbildGeaendert = true;
                }
                markerEntfernen(PfeilMarkerListe);
            } else if (plat::messageRequester(T(154), T(170), plat::MbYesNo | plat::MbIconInfo) ==
                           plat::IdYes &&
                       gueltig) {
                BlockPfeilListe.erase(BlockPfeilListe.begin() + k);
                BlockDaten& d = BlockTabelle[b];
                // Zeroes the fields when the block's last arrow goes, for the same reason as with
                // labels: the rebuild skips blocks without entries.
                if (--d.pfeilAnzahl <= 0) d.pfeilAnzahl = 0, d.ersterPfeil = 0;
                BlockPfeilIndexPr(b);
                BlockMarkenZellenAufbauenPr();
                // The redraw below renews the picture, so the marker is forgotten here instead of
                // being taken off as in the other branches.
                PfeilMarkerListe.clear();
                GleisbildGeaendert = true;
                editorRedraw();
            } else {
                markerEntfernen(PfeilMarkerListe);
            }
            StatusMeldungPr(vorher);
        } else {
            if (neu) arrowPreview(b, x, y, art);
            // A right click turns the arrow: only Esc (or O for a new block's first arrow) ends it.
            const WaitHint hinweis(kEscWaitHint);
            bool speichern = false, ende = false;
            while (!ende) {
                if (!toolWaitEvent()) break;
                const plat::Event e = plat::currentEvent();
                if (drawingAreaEvent(e, plat::EtMouseMove)) {
                    x = toolMouseX() / 5 * 5;
                    y = toolMouseY() / 5 * 5;
                    arrowPreview(b, x, y, art);
                } else if (drawingAreaEvent(e, plat::EtRightClick)) {
                    // Runs through the twelve shapes and returns from 12 to 1.
                    art = art >= 12 ? 1 : art + 1;
                    arrowPreview(b, x, y, art);
                } else if (keyDown(e, plat::VkEscape) || (keyDown(e, 'O') && neu && modus == 1)) {
                    ende = true;
                } else if (drawingAreaEvent(e, plat::EtLeftClick)) {
                    speichern = ende = true;
                }
            }
            if (speichern) {
                if (neu) {
                    BlockPfeilListe.push_back({static_cast<int8_t>(art), static_cast<int16_t>(x),
                                               static_cast<int16_t>(y), static_cast<int8_t>(wert),
                                               static_cast<int16_t>(b)});
                    // The new arrow was added at the end of the list. This sorts it in beside the
                    // others of its block, and must precede the cell rebuild below, since it
                    // changes list positions.
                    BlockPfeilIndexPr(b);
                } else if (BlockPfeilAktuell >= 0 &&
                           BlockPfeilAktuell < static_cast<int>(BlockPfeilListe.size())) {
                    BlockArrow& p = BlockPfeilListe[BlockPfeilAktuell];
                    p.x = static_cast<int16_t>(x), p.y = static_cast<int16_t>(y);
                    p.art = static_cast<int8_t>(art);
                    // Turning never changes the direction flag, so a moved arrow gets back the
                    // value it was read with.
                    p.setDirectionFlag(static_cast<int8_t>(wert));
                }
                BlockMarkenZellenAufbauenPr();
                GleisbildGeaendert = true;
            }
            StatusMeldungPr(vorher);
            editorRedraw();
        }
        if (modus != 0 || editorEnded) return;
    }
}
