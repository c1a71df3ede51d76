// The route engine over a route file from outside: the fuzz bytes as the sample layout's
// ".fs" file, every route requested and driven through its setting, then released and driven
// again, while the ms counter moves on. Whatever the elements hold, nothing may crash, hang
// or write beyond a table.
#include "desk/base/worker.h"
#include "desk/engine/route_engine.h"
#include "desk/interlocking/interlocking_routes.h"
#include "fuzz/fuzz_support.h"
#include "layout/operation_state.h"
#include "layout/route_reader.h"
#include "layout/tables.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    fuzz::loadSampleLayout();
    plat::setManualClock(true, 0xFFFFF000u);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Stellwerk/Fuzz.fs", data, size);
    FahrstrassenDateiName = "Stellwerk\\Fuzz.fs";
    FahrstrassenDateiLesenPr();
    for (int r = 1; r <= kMaxRoute; ++r) FahrstrasseAktivierenPr(r, 1, 0, r % 2, r % 3 ? "" : "Lok", 0, 0);
    for (int round = 0; round < 2; ++round) {
        for (int turn = 0; turn < 12; ++turn) {
            driveRoutesOnce();
            plat::advanceManualClock(3000);
        }
        for (int r = 1; r <= kMaxRoute; ++r) FahrstrasseAktivierenPr(r, 0, 0, r % 2, "", 0, r % 2);
    }
    clearBusWriteList();
    return 0;
}
