// The command executor over a timetable from outside: the fuzz bytes as a timetable file read
// over the sample layout, every sequence switched on and given its turns while the ms counter
// moves on. Whatever the parameters hold, no command may crash, hang or write beyond a table.
#include "common/desk_preferences.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/server/server_link.h"
#include "desk/timetable/timetable_loading.h"
#include "fuzz/fuzz_support.h"
#include "layout/operation_state.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    fuzz::loadSampleLayout();
    plat::setManualClock(true, 0xFFFFF000u);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Fahrplan/Fuzz.fp3", data, size);
    FahrplanDateiName = "Fahrplan\\Fuzz.fp3";
    FahrplanDateiLesenPr();
    for (auto& a : SequenzAktivTabelle) a = 1;
    for (int turn = 0; turn < 20; ++turn) {
        for (int s = 1; s <= 99; ++s) runSequenceTurn(s);
        plat::advanceManualClock(700);
    }
    resetCommandEngine();
    clearBusWriteList();
    clearCommandLists();
    return 0;
}
