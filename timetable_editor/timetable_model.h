// The timetable model's operations of the editor: the list, index, import list and
// clipboard themselves live in layout/operation_state.h, shared with the desk.
#pragma once
#include <cstdint>
#include <string>

#include "layout/operation_state.h"

// A number of the grid or of a value text, such as the action a jump names. Beyond ±10^9
// (beyond every action and every command's range: a damaged file) it reads as that bound
// instead of wrapping onto a small number, so that shifting it by actions cannot overflow.
constexpr int kEditorNumberBound = 1000000000;
int editorNumber(const std::string& text);

// Creates an action: a new record at the end of FahrplanAktionListe with the sequence and
// action, entered in FahrplanAktionIndex and made the current element. nullptr (nothing
// created) when the place lies outside the index.
ListenVerweis createTimetableAction(int sequenz, int aktion);

// The text with each comma made a blank: the timetable file separates its fields by commas, and
// a line with one more is never read back.
std::string textWithoutCommas(std::string text);

// Two records alike in every field.
bool sameAction(const FahrplanAktionDaten& x, const FahrplanAktionDaten& y);

// Removes the action at (sequence, action) from the list and the index; nothing when there
// is none.
void deleteTimetableAction(int sequenz, int aktion);

// With `nur_aktuelle` the actions of GewaehlteSequenz go (and its header entry); with 0 the
// whole timetable, leaving one empty record that no index entry names. Returns 0.
int AktionenLoeschenPr(uint8_t nur_aktuelle);

// Copies the action of the selected row of GewaehlteSequenz into AktionZwischenablage; a row
// without an action leaves the clipboard as it is. Returns 0.
int AktionKopierenPr();

// After a read: walking the list in order past records with an empty group text, the group
// text of a record that starts a new sequence run as its action 0 becomes that sequence's
// loco name in SequenzTabelle.
void setSequenceLocoNames();
