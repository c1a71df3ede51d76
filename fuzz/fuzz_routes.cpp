// Route reader: the fuzz bytes as the ".fs" file of the sample layout, read as the desk reads it
// and as the route editor reads it; what the route editor writes of it reads back unchanged.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "layout/operation_state.h"
#include "layout/route_reader.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "route_editor/route_editor.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    createLayoutTables();
    ListenAnlegenPr();
    createOperationStateTables();
    fuzz::loadSampleLayout();
    return 0;
}

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Stellwerk/Fuzz.fs", data, size);
    FahrstrassenDateiName = "Stellwerk\\Fuzz.fs";
    routeReaderEditorForm = false;
    FahrstrassenDateiLesenPr();

    routeReaderEditorForm = true;
    FahrstrassenDateiLesenPr();
    const int shown = std::clamp<int>(lastShownRoute, 0, 999);
    const std::vector<std::string> once = routeFileLines(shown);
    plat::writeLines(plat::resolvePath(FahrstrassenDateiName), once);
    FahrstrassenDateiLesenPr();
    const std::vector<std::string> twice = routeFileLines(shown);
    routeReaderEditorForm = false;
    if (once != twice) {
        const std::string report = "written once:\n" + joined(once) + "written again:\n" + joined(twice);
        std::fwrite(report.data(), 1, report.size(), stderr);
        __builtin_trap();
    }
    return 0;
}
