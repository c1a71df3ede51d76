// The editor's file commands: opening a diagram (menu item 3, the recently used diagrams, the
// start), New, Save and Save as, and the editor's share of the index built after reading.
#pragma once
#include <cstdint>
#include <string>

#include "editors/diagram_open.h"
#include "layout/diagram_writer.h"

// Connects the editor's side of the layout code: its steps of the index build, the question
// before unsaved changes are dropped, and the title and recent list after opening. Called by
// the editor's start-up.
void connectEditorFileServices();

// Whether GleisbildDateiName names a file the user saw read or chose (opened, or saved under
// it): the initial name, "Noname.bws" of New and an import's new name do not, and Save then
// asks for the name before it would write over a file of that name.
extern bool gleisbildNameGelesen;

// The name before anything is read: "Stellwerk\Noname.bws", not read.
void initialDiagramName();
// The start's opening: with Ctrl held the requester, else the start diagram of the shared
// preferences when "AutoLoadGP" is on and the file holds something, else the requester with
// the start diagram as its default. The name changes only when a diagram is read.
void openStartDiagram();

// Opens a diagram and shows it; an empty name asks for the file.
void GleisbildEditorLadenPr(const std::string& name);
// A recently-used menu item's text: its number, three blanks, the name (from character 5).
void GleisbildAusListeLadenPr(const std::string& itemText);
// Starts an empty diagram "Noname.bws" after asking.
void GleisbildNeuPr();
// Saves; with as 1 a requester asks for the name first. Returns the writer's result, or
// Declined when the name was refused or nothing was chosen.
DiagramWriteResult GleisbildSpeichernUnterPr(int8_t as);

// The editor's steps of GleisbildIndexAufbauenPr: first the block oversize flags; last, after
// the address index and the push-button groups, the open block and turnout list windows
// filled again and the push-button and LED cells sorted by owner.
void editorIndexSteps();
void editorIndexLastSteps();
// Unsaved changes may be dropped: true when unchanged or when the user says Yes.
bool changesMayBeDropped();
// What would be saved now (both files' lines) is remembered as saved: after reading, New and
// a save.
void rememberSavedDiagram();
// Sets GleisbildGeaendert when what would be saved differs from what was last remembered as
// saved. The main loop calls it after every command and the questions before changes are
// dropped call it first, so no command can change the diagram without the flag.
void noteDiagramChanges();
// Empties the diagram in memory whole (tables, lists, detector flags, index).
void emptyDiagram();
// "   " + program title + ten blanks + the name, as the main window shows it.
void setEditorTitle(const std::string& name);
