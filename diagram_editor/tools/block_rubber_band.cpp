// The block tool's rubber band: a chain of straight segments on the 5-pixel grid drawn with the
// mouse, each horizontal, vertical or at 45 degrees, taken back, resumed, moved and locked by
// keys until the block dialog takes it into a new block. The system mouse speed is never
// changed here: the diagonal lock only projects the end point.
#include <cstdlib>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/tools.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"

std::vector<GummibandSegment> GummibandListe;
int8_t GummibandVerschoben = 0;
int8_t GummibandAktiv = 0;
int8_t RichtungsSperre = 0;

namespace {

constexpr int kGrenze = 1300;

size_t aktuell = 0;  // the current element of GummibandListe
int sX = 0, sY = 0;  // start of the open segment (picture pixels)
int lX = 0, lY = 0;  // end of the line last previewed
int8_t fensterVersatzGesetzt = 0;
int zeigerAnker[2] = {0, 0};
int startZeiger[2] = {0, 0};
int gesicherterAnker[2] = {0, 0};
int andereEndeZaehler = 0;
int letzteMausX = 0, letzteMausY = 0;

void zeigerMerken(int* ziel) {
    ziel[0] = plat::mouseScreenX();
    ziel[1] = plat::mouseScreenY();
}

void zeigerSetzen(int x, int y) {
    plat::setMousePosition(x, y);
}

// Adds an open element after the current one, starting at (x, y); it becomes current.
void offenesElement(int x, int y) {
    GummibandSegment s;
    s.x1 = x;
    s.y1 = y;
    const size_t pos = GummibandListe.empty() ? 0 : std::min(aktuell + 1, GummibandListe.size());
    GummibandListe.insert(GummibandListe.begin() + static_cast<std::ptrdiff_t>(pos), s);
    aktuell = pos;
    sX = lX = x;
    sY = lY = y;
}

void vorschau(int px, int py) {
    refreshDrawingArea();
    plat::DrawPass pass(kVorschauBild);
    if (pass) {
        const int vorher = ZeichenDc;
        ZeichenDc = kVorschauBild;
        BildLinieZeichnenPr(sX, sY, px, py, BlockDicke, 0xFFFFFF);
        ZeichenDc = vorher;
    }
    lX = px;
    lY = py;
}

void neuZeichnen() {
    editorRedraw();
}

void einfangMeldung() {
    plat::messageRequester(T(5), T(172), plat::MbOk | plat::MbIconInfo);
}

// Moves the whole chain by (dx, dy) when every point stays inside the cell grid's margins.
void ketteVerschieben(int dx, int dy) {
    const int rechts = ZellenSpalten * 5 - 105, unten = ZellenZeilen * 5 - 105;
    for (const GummibandSegment& s : GummibandListe) {
        if (dy < 0 && (s.y1 < 6 || s.y2 < 6)) return;
        if (dx < 0 && (s.x1 < 6 || s.x2 < 6)) return;
        if (dy > 0 && (s.y1 >= unten || s.y2 >= unten)) return;
        if (dx > 0 && (s.x1 >= rechts || s.x2 >= rechts)) return;
    }
    GummibandVerschoben = 1;
    GummibandZeichnenPr(1, 1);
    for (GummibandSegment& s : GummibandListe) {
        s.x1 += dx, s.x2 += dx;
        s.y1 += dy, s.y2 += dy;
    }
    GummibandZeichnenPr(1, 0);
}

void startNudge(int dx, int dy) {
    if (aktuell >= GummibandListe.size()) return;
    // The segment being drawn is the current element; after B's even press it sits right after the first.
    GummibandSegment& s = GummibandListe[aktuell];
    const int scrollX = plat::scrollX(kZeichenScrollGadget), scrollY = plat::scrollY(kZeichenScrollGadget);
    const int innenHoehe = plat::windowHeight(kEditorFenster) + plat::windowMenuBarHeight(kEditorFenster);
    const int statusHoehe = plat::statusBarHeight(kEditorStatus);
    bool erlaubt = false;
    if (dy < 0) erlaubt = s.y1 - scrollY > 8;
    if (dy > 0)
        erlaubt = s.y1 - scrollY < innenHoehe - statusHoehe - plat::windowMenuBarHeight(kEditorFenster) -
                                       plat::scrollBarWidth() - WerkzeugLeisteHoehe - 30;
    if (dx < 0) erlaubt = s.x1 - scrollX > 8;
    if (dx > 0) erlaubt = s.x1 - scrollX < plat::windowWidth(kEditorFenster) - plat::scrollBarWidth() - 8;
    if (!erlaubt) return;
    s.x1 += dx, s.y1 += dy;
    sX += dx, sY += dy;
    zeigerAnker[0] += dx, zeigerAnker[1] += dy;
    if (RichtungsSperre == 1 && dy != 0) {
        lY += dy;
        zeigerSetzen(plat::mouseScreenX(), plat::mouseScreenY() + dy);
    }
    if (RichtungsSperre == 2 && dx != 0) {
        lX += dx;
        zeigerSetzen(plat::mouseScreenX() + dx, plat::mouseScreenY());
    }
    vorschau(lX, lY);
}

// The direction lock puts a snapped point onto its line through the open segment's start: the
// preview and the click that fixes the segment take the same point.
void sperreAnwenden(int& px, int& py) {
    switch (RichtungsSperre) {
        case 2:
            px = sX;
            break;
        case 1:
            py = sY;
            break;
        case 3:
            if (py > sY)
                px = px > sX ? sX + (py - sY) : sX - (py - sY);
            else
                py = sY - std::abs(px - sX);
            break;
        default:
            break;  // no lock
    }
}

}  // namespace

int GummibandRichtungPr(int32_t x, int32_t y) {
    if (GummibandListe.empty() || aktuell >= GummibandListe.size()) return 0;
    const GummibandSegment& s = GummibandListe[aktuell];
    const int dx = x - s.x1, dy = y - s.y1;
    if (dy == 0) return 1;
    if (dx == 0) return 2;
    if (std::abs(dx) != std::abs(dy)) return 0;
    return (dx > 0) == (dy > 0) ? 3 : 4;
}

void GummibandZuruecknehmenPr() {
    StatusMeldungPr(T(112));
    refreshDrawingArea();
    if (aktuell < GummibandListe.size()) {
        GummibandListe.erase(GummibandListe.begin() + static_cast<std::ptrdiff_t>(aktuell));
        aktuell = aktuell > 0 ? aktuell - 1 : 0;
    }
    neuZeichnen();
}

bool GummibandKlickPr(int32_t x, int32_t y) {
    if (y < 0) return false;
    int px = x / 5 * 5, py = y / 5 * 5;
    if (GummibandAktiv) sperreAnwenden(px, py);
    if (!GummibandAktiv) {
        GleisbildGeaendert = 1;
        fensterVersatzGesetzt = 0;
        StatusMeldungPr(T(122));
        zeigerMerken(zeigerAnker);
        zeigerMerken(startZeiger);
        // A new chain's first B goes to its other end, whatever the last chain's presses were.
        if (GummibandListe.empty()) andereEndeZaehler = 0;
        GummibandAktiv = 1;
        aktuell = GummibandListe.empty() ? 0 : GummibandListe.size() - 1;
        offenesElement(px, py);
        return true;
    }
    if (GummibandRichtungPr(px, py) == 0) return true;
    // A click on the open segment's own start (the second click of a double click) ends no
    // segment: one of length zero would be stored in the file.
    if (px == GummibandListe[aktuell].x1 && py == GummibandListe[aktuell].y1) return true;
    GleisbildGeaendert = 1;
    fensterVersatzGesetzt = 0;
    StatusMeldungPr(T(193));
    zeigerMerken(zeigerAnker);
    GummibandSegment& s = GummibandListe[aktuell];
    s.x2 = px;
    s.y2 = py;
    s.fest = 1;
    GummibandZeichnenPr(0, 1);
    offenesElement(px, py);
    return true;
}

bool GummibandMausBewegungPr(int32_t x, int32_t y) {
    if (!GummibandAktiv) return false;
    letzteMausX = x;
    letzteMausY = y;
    int px = x / 5 * 5, py = y / 5 * 5;
    const int r = GummibandRichtungPr(px, py);
    plat::setStatusBarImageNr(kEditorStatus, kFeldRichtung, r >= 1 && r <= 4 ? 121 + r : 126);
    fensterVersatzGesetzt = 1;
    if (RichtungsSperre == 2 && plat::mouseScreenX() != zeigerAnker[0])
        zeigerSetzen(zeigerAnker[0], plat::mouseScreenY());
    if (RichtungsSperre == 1 && plat::mouseScreenY() != zeigerAnker[1])
        zeigerSetzen(plat::mouseScreenX(), zeigerAnker[1]);
    sperreAnwenden(px, py);
    // Picture points above the visible diagram (under the tool bar) draw no preview.
    if (py - plat::scrollY(kZeichenScrollGadget) + WerkzeugLeisteHoehe > WerkzeugLeisteHoehe)
        vorschau(px, py);
    return true;
}

bool GummibandRechtsKlickPr(int32_t, int32_t) {
    if (GummibandAktiv) {
        GummibandZuruecknehmenPr();
        GummibandAktiv = 0;
        fensterVersatzGesetzt = 0;
        return true;
    }
    if (GummibandListe.empty()) return false;
    if (plat::ctrlKeyDown()) {
        // The dialog shows its own prompt and, once the block is stored, brings back the block
        // tool's: the tool waits for the next start point.
        if (BlockEigenschaftenPr(0) == 0 && !GummibandListe.empty()) {
            StatusMeldungPr(T(193));
            aktuell = GummibandListe.size() - 1;
            offenesElement(GummibandListe.back().x2, GummibandListe.back().y2);
            GummibandAktiv = 1;
            fensterVersatzGesetzt = 0;
        }
    }
    // Once the Ctrl branch resumed drawing, Shift has nothing left to resume: one open element.
    if (plat::shiftKeyDown() && !GummibandListe.empty() && !GummibandAktiv) {
        aktuell = GummibandListe.size() - 1;
        const GummibandSegment& letztes = GummibandListe.back();
        offenesElement(letztes.fest ? letztes.x2 : letztes.x1, letztes.fest ? letztes.y2 : letztes.y1);
        GummibandAktiv = 1;
        fensterVersatzGesetzt = 0;
        zeigerSetzen(plat::mouseScreenX() - 5, plat::mouseScreenY() - 5);
    }
    return true;
}

bool GummibandTastePr(int32_t taste) {
    switch (taste) {
        case 'B':
            if (plat::shiftKeyDown()) {
                if (GummibandAktiv || !toolDown(16)) return false;
                // No segment is open, so the mouse loop keeps the current cell up to date.
                const int cx = MausRasterPosition[0] / 5, cy = MausRasterPosition[1] / 5;
                for (int i = cx - 1; i <= cx + 1; ++i)
                    for (int j = cy - 1; j <= cy + 1; ++j) {
                        if (i < 0 || j < 0 || i > kGrenze || j > kGrenze) continue;
                        const GridCell& c = GleisbildZellenTabelle[i][j];
                        if (c.art != 1 || !blockInCapacity(c.nummer)) continue;
                        const BlockDaten& b = BlockTabelle[c.nummer];
                        for (int k = 0; k < b.segmentAnzahl; ++k) {
                            const size_t pos = static_cast<size_t>(b.ersterSegment + k);
                            if (pos >= BlockSegmentListe.size()) break;
                            const BlockSegmentEntry& s = BlockSegmentListe[pos];
                            const int ex = 5 * i, ey = 5 * j;
                            const int ecken[4][2] = {{s.x1, s.y1}, {s.x2, s.y2}, {s.x1, s.y2}, {s.x2, s.y1}};
                            for (const auto& e : ecken) {
                                if (e[0] != ex || e[1] != ey) continue;
                                GummibandAktiv = 1;
                                aktuell = GummibandListe.empty() ? 0 : GummibandListe.size() - 1;
                                offenesElement(ex, ey);
                                zeigerSetzen(plat::mouseScreenX() - 5, plat::mouseScreenY() - 5);
                                zeigerMerken(zeigerAnker);
                                return true;
                            }
                        }
                    }
                return true;
            }
            if (!GummibandAktiv) {
                if (GummibandListe.empty()) return false;
                GummibandAktiv = 1;
                aktuell = GummibandListe.size() - 1;
                offenesElement(GummibandListe.back().x2, GummibandListe.back().y2);
                andereEndeZaehler = 0;
                zeigerSetzen(zeigerAnker[0] + 15, zeigerAnker[1] + 15);
                gesicherterAnker[0] = zeigerAnker[0];
                gesicherterAnker[1] = zeigerAnker[1];
                return true;
            }
            if (GummibandListe.size() <= 1) return true;
            GummibandListe[aktuell].x2 = letzteMausX / 5 * 5;
            GummibandListe[aktuell].y2 = letzteMausY / 5 * 5;
            refreshDrawingArea();
            GummibandListe.erase(GummibandListe.begin() + static_cast<std::ptrdiff_t>(aktuell));
            if (andereEndeZaehler % 2 == 0) {
                // The stop press brings back the anchor of the chain's end, also when drawing was
                // not resumed with B (which alone saved it before).
                gesicherterAnker[0] = zeigerAnker[0];
                gesicherterAnker[1] = zeigerAnker[1];
                aktuell = 0;
                offenesElement(GummibandListe.front().x1, GummibandListe.front().y1);
                zeigerSetzen(startZeiger[0], startZeiger[1]);
                zeigerMerken(zeigerAnker);
                fensterVersatzGesetzt = 0;
                ++andereEndeZaehler;
            } else {
                aktuell = std::min(aktuell, GummibandListe.size() - 1);
                if (!GummibandListe.empty() && !GummibandListe[aktuell].fest)
                    GummibandZuruecknehmenPr();
                else
                    refreshDrawingArea();
                GummibandAktiv = 0;
                fensterVersatzGesetzt = 0;
                zeigerAnker[0] = gesicherterAnker[0];
                zeigerAnker[1] = gesicherterAnker[1];
                aktuell = GummibandListe.empty() ? 0 : GummibandListe.size() - 1;
            }
            return true;
        case plat::VkBack:
        case plat::VkDelete:
            if (GummibandAktiv) {
                einfangMeldung();
                return true;
            }
            if (GummibandListe.empty()) return false;
            if (taste == plat::VkBack)
                GummibandListe.pop_back();
            else
                GummibandListe.erase(GummibandListe.begin());
            aktuell = GummibandListe.empty() ? 0 : GummibandListe.size() - 1;
            neuZeichnen();
            if (taste == plat::VkBack && GummibandListe.empty()) StatusMeldungPr(T(112));
            return true;
        case plat::VkEscape:
            if (GummibandAktiv) {
                GummibandRechtsKlickPr(0, 0);
                return true;
            }
            if (GummibandListe.empty()) return false;
            GummibandAktiv = 0;
            GummibandListe.clear();
            aktuell = 0;
            neuZeichnen();
            return true;
        case plat::VkUp:
        case plat::VkDown:
        case plat::VkLeft:
        case plat::VkRight: {
            const int dx = taste == plat::VkLeft ? -5 : taste == plat::VkRight ? 5 : 0;
            const int dy = taste == plat::VkUp ? -5 : taste == plat::VkDown ? 5 : 0;
            if (!GummibandAktiv && !GummibandListe.empty()) {
                ketteVerschieben(dx, dy);
                return true;
            }
            if (GummibandAktiv && fensterVersatzGesetzt) {
                startNudge(dx, dy);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void RichtungsSperrePr(int32_t taste) {
    switch (taste) {
        case 'D':
            RichtungsSperre = RichtungsSperre == 3 ? 0 : 3;
            break;
        case 'H':
            RichtungsSperre = RichtungsSperre == 1 ? 0 : 1;
            break;
        case 'V':
            RichtungsSperre = RichtungsSperre == 2 ? 0 : 2;
            break;
        default:
            return;
    }
    // The pointer set to its own place gives a mouse move, which shows the new lock.
    zeigerSetzen(plat::mouseScreenX(), plat::mouseScreenY());
}
