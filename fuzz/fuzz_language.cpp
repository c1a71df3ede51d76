// Language readers: the fuzz bytes as the program's and the settings' language file of the
// current language.
#include "common/language.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sprache = 1;
    fuzz::writeFile(SprachDateiTabelle[1][0], data, size);
    fuzz::writeFile(SprachDateiTabelle[1][1], data, size);
    SpracheLesenPr();
    SetupSpracheLesenPr();
    return 0;
}
