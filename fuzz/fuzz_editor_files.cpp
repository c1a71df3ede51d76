// The timetable editor's readers: the fuzz bytes as a timetable file (read, then written and
// read back unchanged), as an old timetable to import, as the command-text file, as the
// sequence-row file "Cadelvin.dat" and as the loco category file the category window lists.
#include <cstdio>
#include <string>

#include "common/language.h"
#include "fuzz/fuzz_support.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/timetable_commands.h"
#include "platform/files.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/old_import.h"
#include "timetable_editor/timetable_io.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    setEditorLanguageFileNames();
    services.openFileRequester = [](const std::string&, const std::string&, const std::string&) {
        return std::string("Fahrplan/Fuzz.fpw");
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("Fahrplan/Fuzz.fp3", data, size);
    fuzz::writeFile("Fahrplan/Fuzz.fpw", data, size);
    fuzz::writeFile("Kommandos_V4.Lang_DE", data, size);
    fuzz::writeFile("Cadelvin.dat", data, size);
    fuzz::writeFile("LokKategorien.dat", data, size);
    locoCategoryRows();
    Sprache = 1;
    KommandoTabelleFuellenPr();
    buildCommandMaskTable();
    SequenzZeilenLesenPr();

    FahrplanDateiName = "Fahrplan/Fuzz.fp3";
    FahrplanDateiLesenPr();
    // What the editor writes it reads back into the same file.
    FahrplanDateiName = "Fahrplan/Fuzz_out.fp3";
    FahrplanDateiSchreibenPr(0);
    std::string once, twice;
    plat::readBytes("Fahrplan/Fuzz_out.fp3", once);
    FahrplanDateiLesenPr();
    FahrplanDateiSchreibenPr(0);
    plat::readBytes("Fahrplan/Fuzz_out.fp3", twice);
    if (once != twice) {
        std::fprintf(stderr, "written once:\n%s\nwritten again:\n%s\n", once.c_str(), twice.c_str());
        __builtin_trap();
    }

    FahrplanGeaendert = 0;
    FahrplanAltDateiImportierenPr();
    for (const FahrplanAktionDaten& a : FahrplanAktionListe)
        if (a.sequenz >= 0 && a.sequenz <= 99 && a.aktion >= 0 && a.aktion <= 2999 &&
            timetableAction(a.sequenz, a.aktion) == nullptr)
            __builtin_trap();
    fuzz::removeNewFiles();
    return 0;
}
