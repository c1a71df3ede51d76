// Least behaviour of the procedures other parts of the control desk provide: nothing is
// opened or drawn, and every call reports success, so the shell runs without them.
#include "desk/shell_calls_ahead.h"

// A weak definition gives way to an ordinary one of the same name without a duplicate-symbol
// error. The parameter types are part of a C++ function's link name, so changing them on one side
// only leaves two unrelated symbols, and the body here stays in force for callers of the old
// signature.
#define RXV_WEAK __attribute__((weak))

RXV_WEAK void ReglerFensterEreignisPr(int, int, int) {}
// The zero does not tell a caller that a window exists; MeldungFensterPr likewise returns 0 when
// its window could not be opened. Callers that depend on the window have to ask
// plat::windowExists.
RXV_WEAK int ReglerFensterOeffnenPr(int, int) {
    return 0;
}
RXV_WEAK int ReglerFensterAlleOeffnenPr() {
    return 0;
}
RXV_WEAK int ReglerFensterAlleSchliessenPr() {
    return 0;
}
RXV_WEAK int ReglerFensterSchliessenPr(int) {
    return 0;
}
RXV_WEAK int ReglerLokZuweisenPr(int) {
    return 0;
}
// locoDbLoaded calls clearLocoList first, so with this body nothing is read back in and the status
// text goes unused.
RXV_WEAK int LokDbLadenPr(const std::string&) {
    return 0;
}
RXV_WEAK int LokListeLeerenPr() {
    return 0;
}
RXV_WEAK int LokListeFensterPr(int) {
    return 0;
}
RXV_WEAK int FahrplanLadenPr(const std::string&) {
    return 0;
}
RXV_WEAK int FahrplanDateiLesenPr() {
    return 0;
}
RXV_WEAK int FahrplanFensterOeffnenPr() {
    return 0;
}
RXV_WEAK int FahrplanFensterSchliessenPr() {
    return 0;
}
RXV_WEAK int SequenzenAktivFensterPr() {
    return 0;
}
RXV_WEAK int DoppeltraktionFensterPr() {
    return 0;
}
RXV_WEAK int DoppeltraktionUebernehmenPr(int) {
    return 0;
}
RXV_WEAK int DoppeltraktionPruefenPr(int) {
    return 0;
}
RXV_WEAK int HilfeTexteLadenPr() {
    return 0;
}
RXV_WEAK int TimerRuecksetzenPr() {
    return 0;
}
RXV_WEAK int FlaggenLoeschenPr() {
    return 0;
}
RXV_WEAK int TachoSkalaBerechnenPr() {
    return 0;
}
RXV_WEAK int GeschwindigkeitMessenFensterPr() {
    return 0;
}
RXV_WEAK int SequenzLoknameFensterPr() {
    return 0;
}
RXV_WEAK int FahrplanSprungPr() {
    return 0;
}
RXV_WEAK int AdressListeFensterPr() {
    return 0;
}
RXV_WEAK int BelegtListeFensterPr() {
    return 0;
}
RXV_WEAK int ZaehlerFensterPr() {
    return 0;
}
RXV_WEAK int TimerTastenFensterPr() {
    return 0;
}
RXV_WEAK int FlaggenFensterPr() {
    return 0;
}
// After its loop FensterWiederOeffnenPr sets the display dialog's open flag from
// plat::windowExists, so a call that opens nothing ends with the flag at 0 even if the file had
// stored 1.
RXV_WEAK int AnzeigeFensterPr(int) {
    return 0;
}
RXV_WEAK int SequenzAktionFensterPr() {
    return 0;
}
RXV_WEAK int ReglerFensterAnordnenPr() {
    return 0;
}
RXV_WEAK int FahrstrasseFensterPr() {
    return 0;
}
RXV_WEAK int BlockFensterPr(int) {
    return 0;
}
RXV_WEAK int BlockLokTextSendenPr(int) {
    return 0;
}
RXV_WEAK int ObjektProtokollFensterPr() {
    return 0;
}
RXV_WEAK int ObjektProtokollFensterSchliessenPr() {
    return 0;
}
RXV_WEAK int UhrFensterPr() {
    return 0;
}
RXV_WEAK int ClientListeFensterPr() {
    return 0;
}
RXV_WEAK int HandreglerInfoFensterPr() {
    return 0;
}
RXV_WEAK int BusListeFensterPr() {
    return 0;
}
RXV_WEAK int BusMonitorFensterPr() {
    return 0;
}
RXV_WEAK int BusMonitorWertZeichnenPr(int, int, int) {
    return 0;
}
RXV_WEAK int AdressBeobachtungFensterPr() {
    return 0;
}
RXV_WEAK int AdressBeobachtungSetzenPr(int) {
    return 0;
}
// No window appears here, so the test in locoDbLoaded holds again at the next database load as
// long as StMask is above 0.
RXV_WEAK int StellerFensterPr() {
    return 0;
}
RXV_WEAK int StellerFensterSchliessenPr(int) {
    return 0;
}
RXV_WEAK int SchnittstellenFensterPr(int) {
    return 0;
}
RXV_WEAK int SchnittstellenTabelleLesenPr() {
    return 0;
}
RXV_WEAK int EinstellungenUebernehmenPr(int) {
    return 0;
}
RXV_WEAK int TastaturHidSuchenPr() {
    return 0;
}
RXV_WEAK int TastaturHidAuswertenPr(int64_t) {
    return 0;
}
RXV_WEAK int SprachausgabeThreadStartenPr() {
    return 0;
}
RXV_WEAK int TastaturKommandoPr(int) {
    return 0;
}
RXV_WEAK int BusMonitorZelleAuffrischenPr() {
    return 0;
}
RXV_WEAK int BlockInfoAnzeigenPr() {
    return 0;
}
// At 0 keyboardStep returns before it touches a window or track bar, since it accepts 1 to
// kControllerCount. A global variable's link name carries no type, so a replacing definition must
// keep exactly the type declared in the header.
RXV_WEAK int8_t TastaturRegler = 0;
RXV_WEAK int8_t TastaturAktiv = 0;
RXV_WEAK int8_t TastaturVorhanden = 0;
RXV_WEAK std::atomic<int32_t> AnsageWert{0};
RXV_WEAK std::atomic<int8_t> AnsageArt{0};
// Stored after the value and the kind, so that a thread which sees the request also finds the
// fields belonging to it.
RXV_WEAK std::atomic<int8_t> AnsageAnfrage{0};
RXV_WEAK std::atomic<int32_t> BusFehlerBus{0};
RXV_WEAK std::atomic<int32_t> BusFehlerAdresse{0};
// Kind 0 is not among 1, 4 and 6, so keyboardStep moves the track bar by 1 instead of
// kKeyboardSpeedStep: from 10, the up key gives 11 and the down key 9.
RXV_WEAK int controllerDecoderKind(int) {
    return 0;
}
// Empty means that no loco is held; kind 0 from controllerDecoderKind cannot show that, as it also
// stands for an SX1 loco.
RXV_WEAK std::string controllerLocoName(int) {
    return std::string();
}
RXV_WEAK bool controllerWindowsRebuilding() {
    return false;
}
RXV_WEAK int ObjektProtokollAuswahlPr() {
    return 0;
}
RXV_WEAK void controllerArrowKey(int, int) {}
RXV_WEAK int FarbeWaehlenPr(int) {
    return 0;
}
RXV_WEAK int EinstellungenSpinGrenzenPr(int) {
    return 0;
}
RXV_WEAK int KcuBusUmstellenPr(int) {
    return 0;
}
RXV_WEAK int SequenzAktionAendernPr(int) {
    return 0;
}
RXV_WEAK int SequenzStartSchalterPr(int) {
    return 0;
}
RXV_WEAK int FahrstrassenListeFensterPr() {
    return 0;
}
RXV_WEAK int BlockPaarDialogPr() {
    return 0;
}
RXV_WEAK int ObjektProtokollLeerenPr() {
    return 0;
}
RXV_WEAK int ObjektProtokollDateiPr() {
    return 0;
}
RXV_WEAK std::string objectProtocolChosenText(int) {
    return std::string();
}
RXV_WEAK int8_t UhrLaeuft = 0;
// Zero is a real bus in the range 0 to 8, not a mark for none.
RXV_WEAK std::atomic<int8_t> busMonitorBus{0};
RXV_WEAK std::atomic<int16_t> timetableProtocolSequence{0};
RXV_WEAK std::atomic<int16_t> timetableProtocolLastAction{0};
RXV_WEAK int16_t SequenzAnzahl = 0;
RXV_WEAK int32_t serverFileChoice = 0;
// The chosen entry in serverFileChoice stays as it is.
RXV_WEAK void serverFileOfferClear() {}
