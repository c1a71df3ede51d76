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


