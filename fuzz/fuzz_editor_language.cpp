// The track-diagram editor's language file (three tables, short texts trimmed) and its own
// preference file, from the fuzz bytes.
#include "common/language.h"
#include "diagram_editor/editor.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    editorExitAction = [](int) {};
    SprachDateiTabelle[1][0] = SprachDateiNamen[1][0];
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sprache = 1;
    fuzz::writeFile("Brendamor_V4.Lang_DE", data, size);
    fuzz::writeFile(GleisbildEinstellungsDatei, data, size);
    GleisbildSpracheLesenPr();
    LetzteDateienListe.clear();
    GleisbildEinstellungenLesenPr();
    return 0;
}
