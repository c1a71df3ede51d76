// The launcher's language reader: the fuzz bytes as its language file of the current language.
#include "common/language.h"
#include "fuzz/fuzz_support.h"
#include "launcher/launcher.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    launcherEntryTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(SprachDateiTabelle[1][0], data, size);
    std::vector<std::string> lines;
    if (plat::readLines(SprachDateiTabelle[1][0], lines) == plat::FileStatus::Ok)
        launcherLanguageFromLines(lines);
    return 0;
}
