// Route-line conversion of the version-2 import: the fuzz bytes as an older route file,
// converted line by line into the current route file.
#include "diagram_editor/import_v2.h"
#include "fuzz/fuzz_support.h"
#include "layout/tables.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    V2BusBlock = 1;
    V2BusWeiche = 2;
    V2BusSignal = 3;
    V2BusTaster = 4;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Stellwerk/ALT.FS", data, size);
    GleisbildDateiName = "Stellwerk\\NEU.BWS";
    FahrstrassenV2KonvertierenPr("Stellwerk\\ALT.FS");
    fuzz::removeNewFiles();
    return 0;
}
