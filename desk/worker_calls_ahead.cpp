// The hooks of the window-thread services, with what each does while no hook is installed.
#include "desk/worker_calls_ahead.h"

#include "desk/shared/language.h"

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
