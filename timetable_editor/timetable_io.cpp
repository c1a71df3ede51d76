#include "timetable_editor/timetable_io.h"

#include <algorithm>
#include <map>
#include <vector>

#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_file.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_model.h"

namespace {

int skippedLines = 0;
// The file the timetable in memory was read from, last written to, or whose replacing the user
// confirmed (as the file system names it): Save replaces that one without a question, any
// other file of the name only after it.
std::string bekannteDatei;
// Lines the editor neither shows nor writes again: per sequence outside 1..99, and those whose
// numbers do not fit at all.
std::map<int32_t, int> notKeptBySequence;
int notKeptOther = 0;

bool blank(const std::string& s) {
    return plat::trimBlanks(s).empty();
}

// Labels the writer takes from the command table: label 1 always when value 1 is given,
// labels 2 and 3 only when they are blank.
void labelsFromTable(FahrplanAktionDaten& a) {
    const int l1 = a.buchstabe1, l2 = a.buchstabe2;
    if (!blank(a.wert1Text)) a.bezeichnung1 = KommandoTabelle.cell(l1, l2, KommandoSpalteBezeichnung1);
    if (!blank(a.parameterWert2) && blank(a.bezeichnung2))
        a.bezeichnung2 = KommandoTabelle.cell(l1, l2, KommandoSpalteBezeichnung2);
    if (!blank(a.wert3) && blank(a.bezeichnung3))
        a.bezeichnung3 = KommandoTabelle.cell(l1, l2, KommandoSpalteBezeichnung3);
}

}  // namespace

std::string linesNotKeptText(const std::map<int32_t, int>& bySequence, int other) {
    std::string text = fahrplanText(403);
    for (const auto& [sequenz, count] : bySequence)
        text += "\n" + fahrplanText(404) + " " + std::to_string(sequenz) + ":  " + std::to_string(count) +
                " " + fahrplanText(405);
    if (other > 0) text += "\n" + std::to_string(other) + " " + fahrplanText(406);
    return text;
}

void timetableFileKnown(const std::string& name) {
    bekannteDatei = name.empty() ? std::string() : plat::resolvePath(name);
}

std::string normalisedTimetableName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t from = slash == std::string::npos ? 0 : slash + 1;
    std::string name = plat::toUpperAscii(path.substr(from));
    const size_t at = name.rfind(".FP3");
    if (at == std::string::npos || at + 5 < name.size()) name += ".FP3";
    return path.substr(0, from) + name;
}

int FahrplanSpeichernUnterPr(uint8_t neu) {
    const std::string p = saveFileRequest(fahrplanText(neu ? 123 : 273), timetableRequesterStart(),
                                          fahrplanText(neu ? 124 : 274));
    if (p.empty() || plat::folderExists(p)) return 0;
    // The name is tested as it will be written, so that "plan" never replaces "PLAN.FP3"
    // (or "plan.fp3", names resolve in any case) without the question.
    const std::string name = normalisedTimetableName(p);
    if (plat::folderExists(name)) return 0;
    if (plat::fileExists(name) && !askYesNo(fahrplanText(125), fahrplanText(126))) return 0;
    FahrplanDateiName = name;
    timetableFileKnown(name);
    return 1;
}

int FahrplanDateiSchreibenPr(uint8_t mit_abfrage) {
    // A timetable without a name is saved under a name the user gives first.
    if ((mit_abfrage || FahrplanDateiName.empty()) && FahrplanSpeichernUnterPr(0) == 0) return 0;
    if (FahrplanDateiName.empty()) return 0;
    // A file of the name that the editor neither read nor wrote (the name an import gave, a file
    // that could not be read) is replaced only after the question.
    if (plat::fileExists(FahrplanDateiName) && plat::resolvePath(FahrplanDateiName) != bekannteDatei &&
        !askYesNo(fahrplanText(125), fahrplanText(126)))
        return 0;
    std::vector<std::string> lines;
    for (int s = 1; s <= kEditorSequences; ++s) {
        for (int n = 0; n < kTimetableIndexActions; ++n) {
            ListenVerweis a = timetableAction(s, n);
            if (!a) continue;
            FahrplanAktuelleAktion = a;
            labelsFromTable(*a);
            if ((a->ja > 0 || a->nein > 0) && a->ja == a->nein)
                showWarningBox(fahrplanText(393), fahrplanText(394) + "\n\n" + fahrplanText(395) +
                                                      std::to_string(s) + fahrplanText(396) +
                                                      std::to_string(a->aktion) + fahrplanText(397) +
                                                      std::to_string(a->ja));
            lines.push_back(timetableLine(s, *a, commandMask(a->kommando)));
        }
    }
    const int row = AktionsGitterZeile;
    lines.push_back(timetableTrailer(GewaehlteSequenz, row));
    // Through a temporary file: a failed write leaves the old file whole and is reported.
    const bool written =
        plat::writeLines(plat::resolvePath(FahrplanDateiName), lines) == plat::FileStatus::Ok;
    if (!written)
        showErrorBox(fahrplanText(401),
                     fahrplanText(398) + "   " + FahrplanDateiName + "    " + fahrplanText(399));
    else
        timetableFileKnown(FahrplanDateiName);
    showSequenceAtRow(row);
    return written ? 1 : 0;
}

int FahrplanZeileLesenPr(const std::string& zeile, uint8_t importmodus) {
    TimetableFields f;
    if (!cutTimetableLine(zeile, f)) return 0;
    // Signed here, so that "-1" counts as outside rather than as 0.
    const int32_t sequenz = timetableNumber(f[0], true), aktion = timetableNumber(f[1], true);
    const bool fits = timetableNumbersFit(f, false);
    if (importmodus) {
        if (sequenz != ImportSequenz || !fits) return 0;
        SequenzImportListe.emplace_back();
        SequenzImportAktuell = &SequenzImportListe.back();
        fillTimetableAction(f, *SequenzImportAktuell, false);
        KommandoBuchstabenSetzenPr(0);
        SequenzImportAktuell->parameterWert2 = storedParameter2(*SequenzImportAktuell);
        return 0;
    }
    const bool shown =
        fits && sequenz >= 1 && sequenz <= kEditorSequences && aktion >= 0 && aktion < kTimetableIndexActions;
    if (!shown) {
        if (fits && aktion >= 0 && aktion < kTimetableIndexActions)
            ++notKeptBySequence[sequenz];
        else
            ++notKeptOther;
    }
    if (!fits || sequenz < 0 || sequenz >= kTimetableIndexSequences || aktion < 0 ||
        aktion >= kTimetableIndexActions) {
        ++skippedLines;
        return 0;
    }
    FahrplanAktionListe.emplace_back();
    FahrplanAktionDaten& a = FahrplanAktionListe.back();
    FahrplanAktuelleAktion = &a;
    fillTimetableAction(f, a, false);
    KommandoBuchstabenSetzenPr(1);
    // A state word as an earlier editor wrote it, in its language ("besetzt", "Halt"), is held
    // as the desk reads it, which took those words for no state at all.
    a.parameterWert2 = storedParameter2(a);
    if (!blank(a.wert1Text))
        a.bezeichnung1 = KommandoTabelle.cell(a.buchstabe1, a.buchstabe2, KommandoSpalteBezeichnung1);
    // A later line for the same action takes the index entry; the earlier record stays unnamed.
    indexTimetableAction(&a);
    return 0;
}

int skippedTimetableLines() {
    return skippedLines;
}

int FahrplanDateiLesenPr() {
    if (FahrplanDateiName.empty()) return 0;
    std::vector<std::string> lines;
    if (plat::readLines(plat::resolvePath(FahrplanDateiName), lines) != plat::FileStatus::Ok) {
        showMessageBox(fahrplanText(402),
                       fahrplanText(398) + "   " + FahrplanDateiName + "    " + fahrplanText(400));
        // Nothing was read: the name is not the open timetable's, so that a save asks for one
        // instead of writing what is shown over the file that could not be read.
        FahrplanDateiName.clear();
        return 0;
    }
    clearTimetable();
    forgetUndo();
    timetableFileKnown(FahrplanDateiName);
    SequenzTabelle.assign(kSequenceTableSize, SequenzDaten{});
    skippedLines = 0;
    notKeptBySequence.clear();
    notKeptOther = 0;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == ';') {
            const size_t comma = line.find(',');
            const std::string first = line.substr(0, comma);
            const std::string second = comma == std::string::npos ? std::string() : line.substr(comma + 1);
            const size_t end = second.find(',');
            // The trailer only places the view: kept inside the sequences and the grid's rows.
            GewaehlteSequenz = std::clamp(timetableNumber(first.size() > 1 ? first.substr(1, 4) : "", false),
                                          1, kEditorSequences);
            AktionsGitterZeile =
                std::clamp(timetableNumber(second.substr(0, end), false), 0, kTimetableIndexActions - 2);
            continue;
        }
        if (std::count(line.begin(), line.end(), ',') == kTimetableFields - 1) FahrplanZeileLesenPr(line, 0);
    }
    if (skippedLines > 0)
        plat::logMessage(FahrplanDateiName + ": " + std::to_string(skippedLines) +
                         " Zeilen mit Sequenz oder Aktion außerhalb 0-99 / 0-2999 oder Zahlen über ihrem "
                         "Bereich nicht verwendet");
    if (!notKeptBySequence.empty() || notKeptOther > 0)
        showMessageBox(fahrplanText(402), linesNotKeptText(notKeptBySequence, notKeptOther));
    if (FahrplanAktionListe.empty()) return 0;
    FahrplanGeladen = 1;
    setSequenceLocoNames();
    return 0;
}

int SequenzZeilenLesenPr() {
    std::string bytes;
    if (plat::readBytes(plat::resolvePath(kSequenzZeilenDatei), bytes) != plat::FileStatus::Ok) return 0;
    for (size_t i = 0; i < static_cast<size_t>(kEditorSequences) && (i + 1) * 4 <= bytes.size(); ++i) {
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | static_cast<unsigned char>(bytes[i * 4 + static_cast<size_t>(b)]);
        SequenzZeilenTabelle[i + 1] = static_cast<int32_t>(v);
    }
    return 0;
}

int SequenzZeilenSchreibenPr() {
    std::string bytes;
    for (int s = 1; s <= kEditorSequences; ++s) {
        const auto v = static_cast<uint32_t>(SequenzZeilenTabelle[static_cast<size_t>(s)]);
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    plat::writeBytes(plat::resolvePath(kSequenzZeilenDatei), bytes);
    return 0;
}
