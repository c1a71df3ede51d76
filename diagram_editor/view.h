// The editor's view services beside those the frame calls (calls_ahead.h).
#pragma once
#include <cstdint>

// 1 when the shape (client coordinates of window 0) stays inside the visible part, or forced.
int RechteckImBildPr(int32_t x, int32_t y, int32_t w, int32_t h, int8_t erzwingen);
// Confines the pointer to the main window's drawing part; the tools release it themselves.
void MausEinfangenPr();

#include <string>
#include <vector>

// The block the last hit drew in red; 0 none.
extern int16_t HervorgehobenerBlock;

// A saved square of the picture under a red marker ring of the object tools: a numbered image
// holding the pixels from (x, y) on (clipped at the picture's edge), the ring's centre and the
// position of the marked cell in its cell list.
struct MarkierungsFleckDaten {
    int bild = 0;
    int32_t x = 0, y = 0;
    int32_t mitteX = 0, mitteY = 0;
    int32_t position = 0;
};
extern std::vector<MarkierungsFleckDaten> WeicheMarkierungListe;
extern std::vector<MarkierungsFleckDaten> SignalMarkierungListe;
extern std::vector<MarkierungsFleckDaten> TasterMarkierungListe;
extern std::vector<MarkierungsFleckDaten> LedMarkierungListe;
extern int8_t WeicheMarkiert, SignalMarkiert, TasterMarkiert, LedMarkiert;
// Saves the 50 x 50 square centred on (mitteX, mitteY) of the picture into a new patch of
// `liste`; the marking routines call it before they draw a ring at a cell.
void markierungsFleckMerken(std::vector<MarkierungsFleckDaten>& liste, int32_t mitteX, int32_t mitteY,
                            int32_t position);

// Drops the saved patches of every kind's markers without putting them back: a drawing of the
// whole diagram has wiped the rings, and a patch pasted back later would show the picture of
// before over what changed since.
void dropMarkerPatches();
// Forgets every marker of the diagram in memory (the saved patches, the highlighted block, the
// marked blocks, the block list's last block): a diagram opened or begun anew has none of them,
// and an old patch must never be put back onto the new picture.
void forgetDiagramMarkers();

// The object last marked from the address overview (kind 1, 4, 7, 9, 12 and its number).
extern int32_t MarkiertesObjektArt, MarkiertesObjektNummer;

// Selects row `zeile` of list gadget `gadget`, scrolls it into view and gives the list the focus.
void ListenZeileWaehlenPr(int32_t gadget, int32_t zeile);

// The popups the hit test showed, with their titles, newest last (what the user saw).
struct GezeigtesPopup {
    int popup = 0;
    std::string titel;
    int x = 0, y = 0;  // where it opened, in screen coordinates
};
extern std::vector<GezeigtesPopup> gezeigtePopups;

// List windows: a column whose header may carry a picture, and the header picture index.
void SpalteMitBildEinfuegenPr(int32_t gadget, int32_t spalte, int32_t breite, int32_t ausrichtung,
                              const std::string& titel, int32_t bild);
void SpaltenBildSetzenPr(int32_t gadget, int32_t spalte, int32_t index);
// The index of a column's header picture; a missing gadget gives 0 after an error box.
int SpaltenBildLesenPr(int32_t gadget, int32_t spalte);
void BlockListeFuellenPr(int32_t spalte, int32_t richtung);
void WeicheListeFuellenPr(int32_t spalte, int32_t richtung);
void SignalListeFuellenPr(int32_t spalte, int32_t richtung);
void TasterListeFuellenPr(int32_t spalte, int32_t richtung);
void LedListeFuellenPr(int32_t spalte, int32_t richtung);
