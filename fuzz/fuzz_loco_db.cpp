// The loco database reader with its older forms: the fuzz bytes as "LokDB_V4.dat" (a current
// file, or a version-1.7 one when the size says so), then as "LokDB_V3.dat" with no current
// file. The first byte decides whether the conversions are agreed to.
#include <cstdio>

#include "common/loco_db_file.h"
#include "fuzz/fuzz_support.h"
#include "layout/services.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    services.messageBox = [](const std::string&, const std::string&, bool) {};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool agree = size > 0 && (data[0] & 1) != 0;
    services.askYesNo = [agree](const std::string&, const std::string&) { return agree; };
    std::remove(locodb::kV3FileName);
    fuzz::writeFile(locodb::kFileName, data, size);
    locodb::loadDatabase();
    std::remove(locodb::kFileName);
    fuzz::writeFile(locodb::kV3FileName, data, size);
    locodb::loadDatabase();
    std::remove(locodb::kFileName);
    return 0;
}
