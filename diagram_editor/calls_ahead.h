// What the editor's frame calls of the parts built beside it: the diagram files (open, new,
// save, import), the view (hit test, markers, rubber band, list windows, detector list,
// printing) and the object tools. Each is defined once, in the file of its own unit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- diagram files: files.h and import_v2.h -------------------------------------------------
#include "diagram_editor/files.h"
#include "diagram_editor/import_v2.h"

// ---- view: hit test, markers, rubber band, lists, printing -------------------------------------
struct MausTrefferDaten {
    int32_t Art = 0;  // TrefferArt of the object found, 0 none
    int32_t ListenIndex = 0;
    int8_t SymbolGetroffen = 0;
    int32_t Block = 0;
    int32_t BlockSegment = 0;
    int32_t Weiche = 0;
    int32_t WeicheTeil = 0;
    int32_t WeicheBezeichner = 0;
    int32_t Signal = 0;
    int32_t SignalTeil = 0;
    int32_t SignalBezeichner = 0;
    int32_t Taster = 0;
    int32_t TasterTeil = 0;
    int32_t Led = 0;
    int32_t LedTeil = 0;
    int32_t TextIndex = -1;
    int32_t Symbol = 0;
    int32_t VAnzeige = 0;
    int32_t VAnzeigeZelle = 0;
    int32_t Drehscheibe = 0;
    int32_t DrehscheibeBezeichner = 0;
    int32_t Schranke = 0;
    int32_t SchrankeElement = 0;
};
extern MausTrefferDaten MausTreffer;
struct GummibandSegment {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int8_t fest = 0;  // 1 once fixed, 0 while it follows the mouse
};
extern std::vector<GummibandSegment> GummibandListe;
extern int8_t GummibandVerschoben;
extern int8_t GummibandAktiv;
extern int8_t RichtungsSperre;  // 0 none, 1 horizontal, 2 vertical, 3 diagonal
struct MarkiertesObjekt {
    int32_t art = 0;
    int32_t nummer = 0;
};
extern std::vector<MarkiertesObjekt> MarkierteObjektListe;
extern int8_t BlockListeOffen;
extern int32_t BlockListeLetzterBlock;

int ObjektUnterMausPr(int32_t x, int32_t y, int8_t popup, int8_t sammeln);
void MarkierteObjekteAufhebenPr();
void MarkierteObjekteAufhebenMenuePr();
void HoverZuruecksetzenPr();
void BlockEigenschaftenReihumPr();
int BlockFarbigZeichnenPr(int32_t block, int32_t farbe, int8_t eigen);
int GleisbildBlockZeichnenPr(int32_t block, int32_t farbe, int8_t eigen);
void WeicheMarkierungEntfernenPr();
void SignalMarkierungEntfernenPr();
void TasterMarkierungEntfernenPr();
void LedMarkierungEntfernenPr();
void ObjektMarkierungEntfernenPr();
void MausSetzenPr(int32_t x, int32_t y);
void AnsichtZentrierenPr(int32_t x, int32_t y);
void AdressListeFensterPr();
void BlockListeFensterPr(int8_t neu);
void WeicheListeFensterPr(int8_t neu);
void SignalListeFensterPr(int8_t neu);
void TasterListeFensterPr(int8_t neu);
void LedListeFensterPr(int8_t neu);
void ListeSortierenPr(int32_t liste, int32_t spalte);
void ListeZeileZeigenPr(int32_t liste, int32_t zeile);
void DrmListeFensterPr(int8_t tabelle);
// The open detector list written anew from the address index and the detector table it shows.
void fillDetectorList();
// The open detector list shows marks that differ from its table: the user has not confirmed them.
bool detectorListHoldsChanges();
// True when the open detector list holds no such ticks, or the user lets them go (a diagram
// opened or made new replaces the list's rows).
bool detectorTicksMayBeDropped();
// The detector list's OK (gadget 839): the chosen table taken from the list's check boxes.
void DrmListeOkPr();
// The status line the detector list's title replaced, back when the list closes.
void detectorListStatusBack();
void BusWechselFensterPr(int32_t art);
void NummernWaehlerPr();
void GleisbildDruckenPr();
void ObjektListeDruckenPr(int32_t gadget);
void AdressListeDruckenPr();
void AdressListeFuellenPr();
// The rubber band's share of the loop: true when it took the event.
bool GummibandMausBewegungPr(int32_t x, int32_t y);
bool GummibandKlickPr(int32_t x, int32_t y);
bool GummibandRechtsKlickPr(int32_t x, int32_t y);
bool GummibandTastePr(int32_t taste);
void RichtungsSperrePr(int32_t taste);
int RasterZeichnenPr();
void GummibandZeichnenPr(int8_t xorStift, int8_t insBild);
#include "editors/editor_drawers.h"
