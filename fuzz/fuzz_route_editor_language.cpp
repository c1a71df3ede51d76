// The route editor's language reader: the fuzz bytes as its language file.
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "route_editor/route_editor.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Elvorant_V4.Lang_DE", data, size);
    std::vector<std::string> lines;
    if (plat::readLines("Elvorant_V4.Lang_DE", lines) == plat::FileStatus::Ok) fsLanguageFromLines(lines);
    return 0;
}
