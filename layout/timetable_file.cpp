/*
 * Turns an action line of the timetable into a record and a record back into a line. Reading runs
 * cutTimetableLine, then timetableNumbersFit, then fillTimetableAction, which checks nothing
 * itself and relies on the two before it; the last two need the same withSign. timetableLine
 * writes the fields in the order the filler reads them, so a change of field order has to be made
 * in both.
 */
#include "layout/timetable_file.h"

#include <algorithm>
#include <limits>

#include "platform/text.h"
#include "platform/utf8_text.h"

bool cutTimetableLine(const std::string& line, TimetableFields& fields) {
    if (!line.empty() && line[0] == ';') return false;
    // Counting before cutting leaves the fields as they were on refusal. With 16 commas only the
    // last pass finds none and takes the rest of the line, even when that is empty.
    if (std::count(line.begin(), line.end(), ',') != kTimetableFields - 1) return false;
    size_t start = 0;
    for (int f = 0; f < kTimetableFields; ++f) {
        const size_t comma = line.find(',', start);
        const size_t end = comma == std::string::npos ? line.size() : comma;
        fields[static_cast<size_t>(f)] = line.substr(start, end - start);
        start = end + 1;
    }
    return true;
}

int32_t timetableNumber(const std::string& field, bool withSign) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    // Without signs "-5" reads as 0; the sign has to be caught here because the parser below would
    // take it.
    if (!withSign && i < field.size() && (field[i] == '+' || field[i] == '-')) return 0;
    const int64_t v = plat::parseIntPrefix(field.substr(i));
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool timetableNumbersFit(const TimetableFields& f, bool withSign) {
    for (int field : {1, 2, 12, 13, 15}) {
        const int32_t v = timetableNumber(f[static_cast<size_t>(field - 1)], withSign);
        if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) return false;
    }
    const int32_t maske = timetableNumber(f[15], withSign);
    return maske >= 0 && maske <= 255;
}

int16_t timetableShort(int64_t v) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

bool digitsOnly(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string timetableObjectName(const std::string& value1) {
    // Characters, not bytes: the line was read as UTF-8. The first character is dropped.
    return plat::utf8Mid(value1, 1, 10);
}

void fillTimetableAction(const TimetableFields& f, FahrplanAktionDaten& a, bool withSign) {
    auto num = [&](int field) { return timetableNumber(f[static_cast<size_t>(field - 1)], withSign); };
    a.sequenz = timetableShort(num(1));
    a.aktion = timetableShort(num(2));
    a.gruppe = f[3];
    a.kommandoText = f[4];
    a.bezeichnung1 = f[5];
    a.wert1Text = f[6];
    a.bezeichnung2 = f[7];
    a.parameterWert2 = f[8];
    a.bezeichnung3 = f[9];
    a.wert3 = f[10];
    // The two targets are narrowed without saturating, so a line that skipped timetableNumbersFit
    // could turn 65537 into a jump to 1.
    a.ja = static_cast<int16_t>(num(12));
    a.nein = static_cast<int16_t>(num(13));
    a.kommentar = f[13];
    a.kommando = timetableShort(num(15));
    a.maske = static_cast<uint8_t>(num(16));
}

namespace {

// A line is one record, cut at its commas: a comma inside a text (a label from a language
// file, say) is written as a blank, as the grid does with a comment, so the line reads back.
std::string fieldText(const std::string& text) {
    std::string field = text;
    std::replace(field.begin(), field.end(), ',', ' ');
    return field;
}

}  // namespace

// The commas add up to 16: one after the sequence, two after the action, eight after the texts and
// five at the end. Sequence 3, action 12 begins " 3,   12,,"; timetableNumber skips the padding
// when it reads this back.
std::string timetableLine(int sequenz, const FahrplanAktionDaten& a, int maske) {
    std::string line = plat::blankPad(std::to_string(sequenz), 2) + ", " +
                       plat::blankPad(std::to_string(a.aktion), 5) + ",,";
    for (const std::string* text : {&a.gruppe, &a.kommandoText, &a.bezeichnung1, &a.wert1Text,
                                    &a.bezeichnung2, &a.parameterWert2, &a.bezeichnung3, &a.wert3})
        line += fieldText(*text) + ",";
    line += std::to_string(a.ja) + "," + std::to_string(a.nein) + "," + fieldText(a.kommentar) + "," +
            std::to_string(a.kommando) + "," + std::to_string(maske) + ",";
    return line;
}

// The leading semicolon makes cutTimetableLine refuse this line, so it is not taken for an action.
std::string timetableTrailer(int sequenz, int zeile) {
    return "; " + std::to_string(sequenz) + ", " + std::to_string(zeile);
}
