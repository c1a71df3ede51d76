#include "desk/timetable/timetable_loading.h"

#include <array>
#include <vector>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"

int16_t SequenzAnzahl = kSequenceCount;

namespace {

constexpr const char* kDefaultTimetable = "Fahrplan\\Vedevuv_Neu3.fp3";

// Lines outside the index during the current read (their sequence or action lies outside
// 0..99 / 0..2999): kept in the list only, counted for one log line.
int outsideIndex = 0;

template <typename Table>
bool findByName(const Table& table, int highest, const std::string& name,
                const std::string& (*nameOf)(const typename Table::value_type&), int64_t& number) {
    const int last = std::min<int>(highest, static_cast<int>(table.size()) - 1);
    for (int n = 1; n <= last; ++n) {
        if (nameOf(table[static_cast<size_t>(n)]) == name) {
            number = n;
            return true;
        }
    }
    return false;
}

const std::string& blockLabel(const BlockDaten& b) {
    return b.kuerzel;
}
template <typename T>
const std::string& objectName(const T& o) {
    return o.name;
}

bool commandIn(int kommando, std::initializer_list<int> numbers) {
    for (int n : numbers)
        if (n == kommando) return true;
    return false;
}

// Steps 6 and 7 of the read: the sequences' locos, next actions and slots from the head lines.
void setSequencesFromList() {
    int previous = 0;
    for (const FahrplanAktionDaten& a : FahrplanAktionListe) {
        if (a.gruppe.empty()) continue;
        const bool inTable = a.sequenz >= 0 && a.sequenz <= 99 && a.aktion >= 0 && a.aktion <= 2999;
        if (a.sequenz != previous && a.aktion == 0 && inTable) SequenzTabelle[a.sequenz].lokName = a.gruppe;
        if (inTable) {
            SequenzTabelle[a.sequenz].naechsteAktion = 1;
            SequenzTabelle[a.sequenz].slot = 255;
        }
        previous = a.sequenz;
    }
}

}  // namespace

int KommandoObjektNummerPr(const std::string& name) {
    FahrplanAktionDaten* a = FahrplanAktuelleAktion;
    if (!a) return 0;
    const int k = a->kommando;
    int64_t number = 0;  // a km/h value near the 32-bit limit still gets its 1024
    bool found = false;
    if ((k >= 5 && k <= 10) || commandIn(k, {51, 65, 74}))
        found = findByName(BlockTabelle, 800, name, &blockLabel, number);
    else if ((k >= 88 && k <= 92) || k == 80)
        found = findByName(WeicheTabelle, 800, name, &objectName<WeicheDaten>, number);
    else if ((k >= 58 && k <= 63) || k == 76)
        found = findByName(SignalTabelle, 800, name, &objectName<SignalDaten>, number);
    else if (commandIn(k, {56, 57, 75}))
        found = findByName(TasterTabelle, 9500, name, &objectName<TasterDaten>, number);
    else if (k == 98 || k == 99)
        found = findByName(LedTabelle, 9999, name, &objectName<LedDaten>, number);
    else {
        // A speed in km/h, told from a speed step by the 1024 added.
        found = true;
        number = int64_t{timetableNumber(name, true)} + 1024;
    }
    if (found) a->wert1 = std::to_string(number);
    return 0;
}

int FahrplanZeileLesenPr(const std::string& zeile, int nurIndex) {
    if (nurIndex) {
        indexTimetableAction(FahrplanAktuelleAktion);
        return 0;
    }
    TimetableFields f;
    if (!cutTimetableLine(zeile, f)) return 0;
    if (!timetableNumbersFit(f)) {
        ++outsideIndex;
        return 0;
    }
    FahrplanAktionListe.emplace_back();
    FahrplanAktionDaten& a = FahrplanAktionListe.back();
    FahrplanAktuelleAktion = &a;
    fillTimetableAction(f, a);
    if (a.aktion == 0 && a.sequenz >= 1 && a.sequenz <= 99) SequenzNamenTabelle[a.sequenz] = a.kommandoText;
    const bool named = !digitsOnly(a.wert1Text);
    if (named)
        a.objektName = timetableObjectName(a.wert1Text);
    else
        a.wert1 = a.wert1Text;
    if (named) KommandoObjektNummerPr(a.objektName);
    if (!indexTimetableAction(&a)) ++outsideIndex;
    return 0;
}

void resolveTimetableObjectsAgain() {
    const ListenVerweis remembered = FahrplanAktuelleAktion;
    for (FahrplanAktionDaten& a : FahrplanAktionListe) {
        if (digitsOnly(a.wert1Text)) continue;  // given by number: it keeps its number
        FahrplanAktuelleAktion = &a;
        a.wert1.clear();  // a name the layout lacks resolves to nothing, as at a load
        KommandoObjektNummerPr(a.objektName);
    }
    FahrplanAktuelleAktion = remembered;
}

int FahrplanDateiLesenPr() {
    if (FahrplanDateiName.empty()) return 0;
    std::vector<std::string> lines;
    if (plat::readLines(plat::resolvePath(FahrplanDateiName), lines) != plat::FileStatus::Ok) {
        plat::messageRequester(languageFileText(440), languageFileText(442) + "   " + FahrplanDateiName +
                                                          "   " + languageFileText(443));
        return 0;
    }
    // The sequences are replaced whole, so nothing waits for a typed name any more. The
    // timetable's own reload command (readTimetableFile) replaces them too and then puts back
    // where each stood; its wait for a typed name stays with it.
    forgetLocoNameWait();
    // What the old timetable's commands held (routes, marks, a braked loco, a turnout's wait)
    // ends with it: sequence n of the new one must not inherit sequence n's of the old.
    endTimetableRun();
    return readTimetableLines(FahrplanDateiName, lines);
}

int readTimetableFile(const std::string& name) {
    std::vector<std::string> lines;
    if (plat::readLines(plat::resolvePath(name), lines) != plat::FileStatus::Ok) return 0;
    return readTimetableLines(name, lines);
}

namespace {

// The action window shows its action of the new timetable (the views follow the rest).
void showNewTimetable() {
    onWindowThread([] { timetableWindowsFollow(); });
}

}  // namespace

int readTimetableLines(const std::string& name, const std::vector<std::string>& lines) {
    // Whatever the running commands kept of the old timetable goes with it.
    resetCommandEngine();
    clearTimetable();
    // The protocol's repeat memory and last row name actions of the old timetable.
    forgetProtocolMemory();
    SequenzTabelle.assign(kSequenceTableSize, SequenzDaten{});
    // A sequence the new timetable does not name has no name of the old one's.
    for (std::string& sequenceName : SequenzNamenTabelle) sequenceName.clear();
    outsideIndex = 0;
    int taken = 0;
    TimetableFields f;
    for (const std::string& line : lines) {
        if (!cutTimetableLine(line, f)) continue;
        FahrplanZeileLesenPr(line, 0);
        ++taken;
    }
    if (outsideIndex > 0) MeldungEinreihenPr(name + ": " + std::to_string(outsideIndex) + messageText(787));
    if (taken == 0) {
        showNewTimetable();
        return 0;
    }
    FahrplanGeladen = 1;
    setSequencesFromList();
    AktuelleSequenz = 1;
    // The list of recent timetables and the menu are the window thread's.
    onWindowThread([name] {
        bool known = false;
        for (const std::string& n : FahrplanDateiListe) known = known || n == name;
        if (!known) {
            FahrplanDateiListe.insert(FahrplanDateiListe.begin(), name);
            HauptMenueErstellenPr();
        }
    });
    MeldungEinreihenPr(messageText(632) + name);
    showNewTimetable();
    return 0;
}

int FahrplanLadenPr(const std::string& name) {
    const std::string remembered = FahrplanDateiName;
    const auto refusedWhileRunning = [] {
        if (!FahrplanLaeuft.load()) return false;
        plat::messageRequester(languageFileText(367), languageFileText(368), plat::MbIconWarning);
        return true;
    };
    if (refusedWhileRunning()) return 0;
    // The requester reads nothing of the model, so the worker runs on while it is open: the
    // holds it times end on time, and its pause stays short.
    std::string chosen = name;
    if (chosen.empty())
        chosen = plat::openFileRequester(languageFileText(440),
                                         remembered.empty() ? kDefaultTimetable : remembered,
                                         languageFileText(441));
    // The requester answers a full path: the desk names a timetable relative to its folder, as
    // the server's and the recent list's names are, so one file is listed once.
    if (name.empty()) chosen = plat::toProgramPath(chosen);
    // A cancelled requester keeps the loaded timetable, and the worker runs on.
    if (chosen.empty()) {
        setTimetableFileName(remembered);
        return 0;
    }
    // The server may have switched the timetable on while the requester was open.
    if (refusedWhileRunning()) return 0;
    const bool lief = workerRunning() && !onWorkerThread();
    if (lief) stopWorker();
    setTimetableFileName(chosen);
    FahrplanDateiLesenPr();
    plat::sleepMs(50);
    if (lief) startWorker();
    return 0;
}

void reloadTimetable() {
    withWorkerStopped([] { FahrplanDateiLesenPr(); });
}

int HilfeTexteLadenPr() {
    std::vector<std::string> lines;
    const plat::FileStatus st = plat::readLines(plat::resolvePath(kHelpTextFile), lines);
    // The installation ships no help texts: a timetable's author may add the file. Only one
    // that is there and cannot be read is worth a line in the log.
    if (st == plat::FileStatus::Missing) return 0;
    if (st != plat::FileStatus::Ok) {
        ProtokollMeldungPr(messageText(19) + "   " + kHelpTextFile + messageText(18));
        return 0;
    }
    for (size_t i = 0; i < lines.size() && i < 511; ++i) HilfeTextTabelle[i + 1] = lines[i];
    return 0;
}
