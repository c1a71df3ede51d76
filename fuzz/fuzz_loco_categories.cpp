// Durmalet's category file "LokKategorien.dat": the fuzz bytes read into the category table.
#include "fuzz/fuzz_support.h"
#include "loco_db/loco_db.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (std::string& name : KategorienTabelle) name.clear();
    fuzz::writeFile("LokKategorien.dat", data, size);
    readCategories();
    return 0;
}
