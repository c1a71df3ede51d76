// Shared by the timetable editor's tests: a fresh current folder and the editor's state as
// at start, with the built-in command table and its masks.
#pragma once
#include <string>
#include <vector>

#include "common/language.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/timetable_commands.h"
#include "tests/common/temp_folder.h"
#include "timetable_editor/editor_state.h"

inline void resetEditor() {
    services = ProgramServices{};
    clearTimetable();
    SequenzImportListe.clear();
    SequenzImportAktuell = nullptr;
    AktionZwischenablage = FahrplanAktionDaten{};
    createOperationStateTables();
    fillBuiltInCommands(kEditorBlocks, kEditorTurnouts, kEditorSignals);
    buildCommandMaskTable();
    GewaehlteSequenz = 1;
    AktionsGitterZeile = 0;
    FahrplanDateiName.clear();
    FahrplanGeaendert = 0;
    FahrplanGeladen = 0;
    SequenzZeilenTabelle.fill(0);
    ImportSequenz = 0;
    Sprache = 1;
}

// Lines as written (cp1252 bytes), each ended by CR LF.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}
