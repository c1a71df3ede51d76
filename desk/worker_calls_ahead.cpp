// Least behaviour of the procedures other parts provide; each is weak so that the real
// definition wins when its part is linked.
#include "desk/worker_calls_ahead.h"

#include "desk/shared/language.h"
#include "desk/shared/message_log.h"

#define RXV_WEAK __attribute__((weak))

RXV_WEAK int TasterSetzenPr(int, int, int, int) {
    return 0;
}
RXV_WEAK int SignalSchaltenPr(int, int) {
    return 0;
}
RXV_WEAK int LedSchaltenPr(int, int, int) {
    return 0;
}
RXV_WEAK int FahrstrasseAktivierenPr(int, int, int, int, const std::string&, int, int) {
    return 0;
}
RXV_WEAK int FahrstrassenAbbrechenPr() {
    return 0;
}
RXV_WEAK int FahrplanSchaltenPr(int, int) {
    return 0;
}
RXV_WEAK int ZentraleEinAusPr(int) {
    return 0;
}
RXV_WEAK int ReglerKommandoPr(int, int, int) {
    return 0;
}
RXV_WEAK int ReglerBeschleunigungSetzenPr(int, int) {
    return 0;
}
RXV_WEAK int BeschleunigungAusfuehrenPr() {
    return 0;
}
RXV_WEAK int SignalAutomatikPr(int, int) {
    return 0;
}

WorkerHooks workerHooks;

void fensterMeldungSenden(int subCode, int64_t value) {
    if (workerHooks.fensterMeldung) workerHooks.fensterMeldung(subCode, value);
}

std::string workerText(int n) {
    if (workerHooks.text) return workerHooks.text(n);
    return sprachText(n);
}

bool shiftGehalten() {
    return workerHooks.shiftGehalten ? workerHooks.shiftGehalten() : false;
}
