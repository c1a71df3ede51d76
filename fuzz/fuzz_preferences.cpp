// Preference readers: the fuzz bytes as each preference file of the desk (the shared one,
// the desk's own and the default window places), read into start values as at program start.
#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/shared_preferences.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string* name : {&EinstellungenDatei, &deskPreferencesFile, &defaultGeometryFileName})
        fuzz::writeFile(*name, data, size);
    resetSharedPreferences();
    resetDeskPreferences();
    FensterStandardLesenPr();
    AlleEinstellungenLesenPr();
    ZozuriridEinstellungenLesenPr();
    return 0;
}
