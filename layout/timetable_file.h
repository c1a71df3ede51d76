// The timetable file (".fp3") as every program reads it: one action a line, 17 fields cut at
// exactly 16 commas (no quoting), lines beginning with ";" are comments or the trailer.
// The programs' own readers fill their models from the fields cut here.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "layout/operation_state.h"

constexpr int kTimetableFields = 17;
using TimetableFields = std::array<std::string, kTimetableFields>;

// Cuts an action line into its fields (fields[0] is field 1). False, with the fields
// untouched, when the line begins with ";" or holds another number of commas than 16.
bool cutTimetableLine(const std::string& line, TimetableFields& fields);

// A number field: leading blanks and tabs skipped, then digits up to the first other
// character; no digits gives 0. With `withSign` a leading "+" or "-" is taken as well (the
// desk's reading; the editor writes no signs). Values beyond 32 bits saturate.
int32_t timetableNumber(const std::string& field, bool withSign);
// A timetable number in a 16-bit field: beyond 16 bits it saturates as well, so that it stays
// outside every range of sequences, actions, commands and objects instead of wrapping onto one
// (2^16 + 1 onto 1).
int16_t timetableShort(int64_t v);

// True when every number of the line fits the field its record keeps it in: sequence, action,
// JA, NEIN and command in 16 bits, the mask in 8. A line that does not is refused as a whole:
// a wrapped jump target would send the sequence somewhere unrelated.
bool timetableNumbersFit(const TimetableFields& fields, bool withSign = true);

// True when the text holds only the digits 0 to 9 (an empty text counts as digits).
bool digitsOnly(const std::string& text);
// The object name a value 1 holds when it is not digits only: from its second character,
// at most 10 characters.
std::string timetableObjectName(const std::string& value1);

// Fills a record from an action line's fields: numbers stored in each field's width (with
// `withSign` as the desk reads them, without as the editor does), field 3 and field 17
// dropped, value 1 kept as written. The number text and the object name of value 1 are left
// for the desk (they need the layout).
void fillTimetableAction(const TimetableFields& fields, FahrplanAktionDaten& action, bool withSign = true);

// An action line as the editor writes it: the sequence right-aligned in 2 characters, ", ",
// the action number right-aligned in 5, ",,", then group text, command text, label and value 1
// to 3, JA, NEIN, comment, command number and `maske`, each followed by a comma. The sequence
// is the one given (the index position), not the record's own.
std::string timetableLine(int sequenz, const FahrplanAktionDaten& action, int maske);
// The trailer line: "; " sequence ", " row.
std::string timetableTrailer(int sequenz, int zeile);
