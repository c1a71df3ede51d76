// Detector reader: the fuzz bytes as the ".drm" file beside a layout.
#include "fuzz/fuzz_support.h"
#include "layout/diagram_reader.h"
#include "layout/tables.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    createLayoutTables();
    ListenAnlegenPr();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Stellwerk/Fuzz.drm", data, size);
    GleisbildDateiName = "Stellwerk\\Fuzz.bws";
    DrmDateiLesenPr();
    return 0;
}
