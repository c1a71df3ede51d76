// Track-diagram reader: the fuzz bytes as a layout's ".bws" file, read as opening a layout
// does; then the cell grid is built and the whole diagram drawn from what was read.
#include "fuzz/fuzz_support.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/image.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    fuzz::startGui();
    createLayoutTables();
    ListenAnlegenPr();
    createOperationStateTables();
    drawSettingsDefaults();
    // The smallest page layout: the grid scan of the largest would take most of each run.
    SeitenLayout = 1;
    plat::createImage(kDiagramImage, 1000, 600, 0xFFFFFF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Stellwerk/Fuzz.bws", data, size);
    GleisbildDateiName = "Stellwerk\\Fuzz.bws";
    if (!GleisbildDateiLesenPr()) return 0;
    GleisbildZellenAufbauenPr();
    BildNeuZeichnenPr();
    return 0;
}
