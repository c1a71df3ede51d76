// The update check's version file as the server sends it: the offered version and the
// installer's name, which must come out a plain file name or be refused.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "launcher/launcher.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Fenwarly_Neu.ver", data, size);
    std::vector<std::string> lines;
    if (plat::readLines("Fenwarly_Neu.ver", lines) != plat::FileStatus::Ok) return 0;
    float version = 0;
    std::string installer;
    if (parseVersionFile(lines, version, installer) &&
        (installer.find('/') != std::string::npos || installer.find('\\') != std::string::npos ||
         installer == ".." || installer.empty()))
        std::abort();  // a name that leads out of the installer's folder was taken
    return 0;
}
