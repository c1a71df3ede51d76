// Writing the track-diagram file (".bws") and its detector file (".drm") from the tables of
// layout/tables.h, in the form the reader of layout/diagram_reader.h reads back to the same
// tables. No widget code: the overwrite question and the error box go through the program's
// services (layout/services.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The diagram has changed since it was read or saved (set by the editor's tools, cleared
// only once both files are written).
extern bool GleisbildGeaendert;

enum class DiagramWriteResult {
    Written,   // both files written, GleisbildGeaendert cleared
    Declined,  // the user declined to overwrite: nothing written
    Failed,    // a file could not be written: reported, GleisbildGeaendert unchanged
};

// Writes GleisbildDateiName (asking before it replaces an existing file), then its detector
// file. Each file is replaced whole through a temporary file, never left half written.
DiagramWriteResult GleisbildDateiSchreibenPr();
// Writes the detector file of GleisbildDateiName; false when it could not be written.
bool DrmDateiSchreibenPr();

// The lines of the diagram file and of the detector file as the writers write them
// (UTF-8 here; cp1252 on disk).
std::vector<std::string> diagramFileLines();
std::vector<std::string> detectorFileLines();
// A fingerprint of both files' lines, taken without building them: two fingerprints are alike
// exactly when the lines read alike (up to a collision of a 64-bit hash).
uint64_t diagramFilesFingerprint();

// "name.drm" beside "name.bws" (".bws" of the file name replaced ignoring case); where a file of that name
// exists in another letter case, that file's name, so no twin is created.
std::string editorDrmFileName(const std::string& diagramName);

// A text written into a field of a record: the record's separator (and a line break) would
// shift the fields on reading, so each becomes a blank.
std::string fieldText(const std::string& text, const std::string& separator);
// A float with a decimal point and two decimals, whatever the locale ("12.00").
std::string twoDecimals(double value);
