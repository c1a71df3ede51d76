// The editors folder holds what the track-diagram, route and timetable editors and the launcher
// share: opening a diagram (this header), window 60, the window title, taking the settings window
// over, printer set-up, view centring and the editors' own drawers.
//
// Opening a track diagram as the editors open it, and choosing the diagram and timetable the
// programs load at start. The diagram editor, the route editor and the timetable editor carry
// the same procedure; they differ in the texts, in the signature check and in what follows the
// reading, which the variant says.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

enum class DiagramOpenVariant {
    Editor,           // asks before a file with another signature; sets title and recent list
    RouteEditor,      // reads a file of another signature without a word; the route file after
    TimetableEditor,  // as the route editor, with the timetable editor's texts 170..172
};
extern DiagramOpenVariant gleisbildOeffnenVariante;

// False while the program's start has not read the shared preferences yet: an open without
// the requester then asks all the same.
extern bool gemeinsameEinstellungenGelesen;

// What the program does around the reading; each may be empty.
struct DiagramOpenHooks {
    std::function<bool()> confirmDiscardChanges;          // unsaved changes may be dropped
    std::function<void(const std::string& name)> opened;  // title, recent list, window 60's title
    // The route and timetable editors: reads the routes of the diagram just read, whose route
    // file name is set; empty reads them with layout's route reader.
    std::function<void()> readRoutes;
};
void setDiagramOpenHooks(const DiagramOpenHooks& hooks);

// Reads a diagram into the tables: with ask 1 the user chooses the file, with 0 the current
// GleisbildDateiName is read. Returns 1 when a diagram was read. A cancelled requester, a
// refused signature or a file that does not open change nothing, the name included.
int GleisbildOeffnenPr(int8_t ask);
// The same for the diagram `name` (ask 0), or with `name` as the requester's default (ask 1):
// GleisbildDateiName becomes the name only once that diagram was read.
int GleisbildOeffnenPr(int8_t ask, const std::string& name);

// The settings window's buttons 190 (diagram 1) and 191 (diagram 0): the start diagram or the
// start timetable is chosen and put into field 188 or 189.
void AutoLadenDateiWaehlenPr(int diagram);
// Where its caption and pattern texts 42, 44 and 45 come from: the program's language texts
// when empty; the launcher, whose settings window speaks the settings language, sets its own.
extern std::function<std::string(int)> startFileChooserText;
