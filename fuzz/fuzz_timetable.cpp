// Timetable readers: the fuzz bytes as a timetable file read into the desk's model over the
// sample layout (object names resolved against its tables), and as the help-text file.
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/timetable/timetable_loading.h"
#include "fuzz/fuzz_support.h"
#include "layout/operation_state.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    fuzz::loadSampleLayout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Fahrplan/Fuzz.fp3", data, size);
    fuzz::writeFile("RX_VELON.htx", data, size);
    FahrplanDateiName = "Fahrplan/Fuzz.fp3";
    FahrplanDateiLesenPr();
    HilfeTexteLadenPr();
    // Every index entry names an element of the list with its own place.
    for (const FahrplanAktionDaten& a : FahrplanAktionListe)
        if (timetableAction(a.sequenz, a.aktion) == nullptr && a.sequenz >= 0 && a.sequenz <= 99 &&
            a.aktion >= 0 && a.aktion <= 2999)
            __builtin_trap();
    clearCommandLists();
    return 0;
}
