// Durmalet's preference file "LokDB_V3.pref": the fuzz bytes read into the language and the
// measurement settings, as at program start.
#include "fuzz/fuzz_support.h"
#include "loco_db/loco_db.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("LokDB_V3.pref", data, size);
    EinstellungenLesenPr();
    return 0;
}
