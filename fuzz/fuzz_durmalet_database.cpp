// Durmalet's reading of its database: the fuzz bytes as "LokDB_V4.dat" (a current file, or a
// version-1.7 one when the size says so), as "LokDB_V3.dat" with no current file, and as the
// database of another installation that the version-2 import reads. The first byte decides
// whether the conversions are agreed to.
#include <cstdio>

#include "common/loco_db_file.h"
#include "fuzz/fuzz_support.h"
#include "layout/services.h"
#include "loco_db/loco_db.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    services.messageBox = [](const std::string&, const std::string&, bool) {};
    return 0;
}

namespace {

void readAs(const std::string& name) {
    LokDbListe.clear();
    LokDbDateiName = name;
    LokDbEinlesenPr("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool agree = size > 0 && (data[0] & 1) != 0;
    services.askYesNo = [agree](const std::string&, const std::string&) { return agree; };
    fuzz::writeFile(locodb::kFileName, data, size);
    readAs(locodb::kFileName);
    std::remove(locodb::kFileName);
    fuzz::writeFile(locodb::kV3FileName, data, size);
    readAs(locodb::kFileName);
    fuzz::writeFile("RX_LokDB.dat", data, size);
    readAs("RX_LokDB.dat");
    fuzz::removeNewFiles();
    return 0;
}
