// Version-2 import: the fuzz bytes as an older track-diagram file, read into emptied tables
// as the editor's import does; the diagram is then written in the current form and read back.
#include "diagram_editor/files.h"
#include "diagram_editor/import_v2.h"
#include "fuzz/fuzz_support.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/tables.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    createLayoutTables();
    ListenAnlegenPr();
    createOperationStateTables();
    SeitenLayout = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Stellwerk/ALT.BWS", data, size);
    emptyDiagram();
    if (!GleisbildV2LesenPr("Stellwerk\\ALT.BWS")) return 0;
    GleisbildZellenAufbauenPr();
    GleisbildDateiName = "Stellwerk\\ALT_V3.BWS";
    GleisbildDateiSchreibenPr();
    GleisbildDateiLesenPr();
    fuzz::removeNewFiles();
    return 0;
}
