// Route reader: the fuzz bytes as the ".fs" file of the sample layout.
#include "fuzz/fuzz_support.h"
#include "layout/operation_state.h"
#include "layout/route_reader.h"
#include "layout/tables.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    createLayoutTables();
    ListenAnlegenPr();
    createOperationStateTables();
    fuzz::loadSampleLayout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Stellwerk/Fuzz.fs", data, size);
    FahrstrassenDateiName = "Stellwerk\\Fuzz.fs";
    FahrstrassenDateiLesenPr();
    return 0;
}
