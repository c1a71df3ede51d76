// The editor's view: hit test and markers, rubber band, dot grid, list windows, detector list
// and printing, as the frame and the menu dispatch call them.
#include "diagram_editor/calls_ahead.h"

MausTrefferDaten MausTreffer;
std::vector<GummibandSegment> GummibandListe;
int8_t GummibandVerschoben = 0;
int8_t GummibandAktiv = 0;
int8_t RichtungsSperre = 0;
std::vector<MarkiertesObjekt> MarkierteObjektListe;
int8_t BlockListeOffen = 0;
int32_t BlockListeLetzterBlock = 0;

int ObjektUnterMausPr(int32_t, int32_t, int8_t, int8_t) {
    // Stub: the editor's view is not built yet.
    return 0;
}

void MarkierteObjekteAufhebenPr() {
    // Stub: the editor's view is not built yet.
}

void MarkierteObjekteAufhebenMenuePr() {
    // Stub: the editor's view is not built yet.
}

void HoverZuruecksetzenPr() {
    // Stub: the editor's view is not built yet.
}

void BlockEigenschaftenReihumPr() {
    // Stub: the editor's view is not built yet.
}

int BlockFarbigZeichnenPr(int32_t, int32_t, int8_t) {
    // Stub: the editor's object drawers are not built yet.
    return 0;
}

int GleisbildBlockZeichnenPr(int32_t, int32_t, int8_t) {
    // Stub: the editor's view is not built yet.
    return 0;
}

void WeicheMarkierungEntfernenPr() {
    // Stub: the editor's view is not built yet.
}

void SignalMarkierungEntfernenPr() {
    // Stub: the editor's view is not built yet.
}

void TasterMarkierungEntfernenPr() {
    // Stub: the editor's view is not built yet.
}

void LedMarkierungEntfernenPr() {
    // Stub: the editor's view is not built yet.
}

void ObjektMarkierungEntfernenPr() {
    // Stub: the editor's view is not built yet.
}



void AdressListeFensterPr() {
    // Stub: the editor's view is not built yet.
}

void BlockListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void WeicheListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void SignalListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void TasterListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void LedListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void ListeSortierenPr(int32_t, int32_t) {
    // Stub: the editor's view is not built yet.
}

void ListeZeileZeigenPr(int32_t, int32_t) {
    // Stub: the editor's view is not built yet.
}

void DrmListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void DrmListeOkPr() {
    // Stub: the editor's view is not built yet.
}

void BusWechselFensterPr(int32_t) {
    // Stub: the editor's view is not built yet.
}

void NummernWaehlerPr() {
    // Stub: the editor's view is not built yet.
}





bool GummibandMausBewegungPr(int32_t, int32_t) {
    // Stub: the editor's view is not built yet.
    return false;
}

bool GummibandKlickPr(int32_t, int32_t) {
    // Stub: the editor's view is not built yet.
    return false;
}

bool GummibandRechtsKlickPr(int32_t, int32_t) {
    // Stub: the editor's view is not built yet.
    return false;
}

bool GummibandTastePr(int32_t) {
    // Stub: the editor's view is not built yet.
    return false;
}

void RichtungsSperrePr(int32_t) {
    // Stub: the editor's view is not built yet.
}


