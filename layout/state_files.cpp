/*
 * Saves the operating state of a layout into small text files named after its diagram file and
 * reads them back into the tables. ZustandSpeichernPr writes the areas chosen in endStateSwitches,
 * readStateFiles reads those chosen in autoloadStateSwitches. Loading has two stages:
 * askLocoExchanges puts the questions to the user from a list of names, and readStateFiles then
 * applies the answers without asking anything. The layout must be loaded before the state files,
 * because rows are checked against its counts and changed in place. Files written in this run are
 * remembered, since only their due times still have a meaning.
 */
#include "layout/state_files.h"

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"

// The two sets are independent: an area can be saved at the end and still not be loaded at the
// next start.
StateFileSwitches endStateSwitches;
StateFileSwitches autoloadStateSwitches;

namespace {

using Lines = std::vector<std::string>;

// For "_Lok.dat" the width matters: its reader takes the number from the first 3 characters and
// the name from the sixth on. Files split by Fields do not depend on it.
std::string pad3(long long v) {
    return plat::zeroPad(v, 3);
}
std::string pad4(long long v) {
    return plat::zeroPad(v, 4);
}

// The files this run wrote. The due times the files keep are values of the millisecond counter
// of the run that wrote them; another run's counter started elsewhere, so its values say nothing
// here.
std::set<std::string> writtenThisRun;

// A failed write is only logged, so the remaining state files are still written. The name is
// remembered after a success alone.
void writeFile(const std::string& suffix, const Lines& lines) {
    const std::string name = stateFileName(suffix);
    if (plat::writeLines(plat::resolvePath(name), lines) != plat::FileStatus::Ok)
        plat::logMessage("Zustandsdatei nicht geschrieben: " + name);
    else
        writtenThisRun.insert(plat::resolvePath(name));
}

// Compares resolved paths, the same form writeFile stores. After a change of layout the name
// differs, so the new layout's file is judged by itself.
bool fromThisRun(const std::string& suffix) {
    return writtenThisRun.count(plat::resolvePath(stateFileName(suffix))) != 0;
}

// A due time as the files keep it: the counter's value at it, 0 for none (a due time whose
// value is 0 is kept as 1, a millisecond later).
std::string counterText(const plat::DueTime& d) {
    if (!d.isSet()) return "0";
    const int32_t v = plat::counterValueAt(d.lineMs());
    return std::to_string(v == 0 ? 1 : v);
}

// And back: a value this run wrote is the due time it was; a value of another run's counter is
// due at once (what was left of its wait cannot be known), so that nothing waits for a point
// of this run's counter that an earlier one happened to have passed.
plat::DueTime dueFromCounter(long long v, bool thisRun) {
    if (v == 0) return plat::DueTime();
    // A 32-bit millisecond value comes round again after 2^32 ms, about 49.7 days, so `now` is
    // passed along as the reference for placing it on the 64-bit line.
    const uint64_t now = plat::msLineRead();
    if (!thisRun) return plat::DueTime::at(now);
    return plat::DueTime::at(plat::lineAtCounterValue(static_cast<int32_t>(v), now));
}

// Lines of a state file, or false when it does not exist or cannot be read.
bool readFile(const std::string& suffix, Lines& lines) {
    // Callers use one vector for file after file; emptying it keeps lines of the previous file
    // out.
    lines.clear();
    return plat::readLines(plat::resolvePath(stateFileName(suffix)), lines) == plat::FileStatus::Ok;
}

// One line cut at its commas, with fields counted from 1. "005, 3, BR 50," gives four pieces, the
// last one empty, and text(3) is "BR 50" after trimming. A field that is not there reads as 0 or
// "", so short lines need no test of their own.
struct Fields {
    std::vector<std::string> f;
    explicit Fields(const std::string& line) {
        size_t start = 0;
        for (size_t p = line.find(','); p != std::string::npos; p = line.find(',', start)) {
            f.push_back(line.substr(start, p - start));
            start = p + 1;
        }
        // The rest behind the last comma. It is added even when empty, so an empty line still has
        // one field.
        f.push_back(line.substr(start));
    }
    long long num(size_t k) const { return k >= 1 && k <= f.size() ? layoutNumber(f[k - 1]) : 0; }
    std::string text(size_t k) const {
        return k >= 1 && k <= f.size() ? plat::trimBlanks(f[k - 1]) : std::string();
    }
};

bool in(long long v, long long lo, long long hi) {
    return v >= lo && v <= hi;
}

// A number its field cannot hold skips its line: cut to the field's width it would wrap onto
// another value (a counter 2^32 + 1 onto 1), and the commands that count on from it overflow.
template <class T>
bool fits(long long v) {
    return in(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

void writeTimetableFiles() {
    Lines l;
    // Limited by the constant and by the real size of the table, which may be shorter. Sequences
    // still at action 1 or below get no line, and on reading they keep what the table holds.
    for (int s = 1; s < kSequenceTableSize && s < static_cast<int>(SequenzTabelle.size()); ++s)
        if (SequenzTabelle[s].naechsteAktion > 1)
            l.push_back(pad3(s) + ", " + std::to_string(SequenzTabelle[s].naechsteAktion) + ",");
    writeFile("_FpS.dat", l);

    l.clear();
    // Counters are written even when 0, so reading the file also sets a counter back to zero.
    for (int n = 1; n < kCounterTableSize; ++n)
        l.push_back(pad3(n) + ", " + std::to_string(ZaehlerTabelle[n]));
    writeFile("_ZaS.dat", l);

    l.clear();
    for (int n = 1; n < kTimerTableSize; ++n) {
        const TimerDaten& t = TimerTabelle[n];
        l.push_back(pad3(n) + ", " + counterText(t.faelligkeit) + ", " + std::to_string(t.zustand) + ", " +
                    std::to_string(t.sequenz) + ", " + std::to_string(t.anzeige));
    }
    writeFile("_TiS.dat", l);

    l.clear();
    for (int n = 1; n < kFlagTableSize; ++n) l.push_back(pad3(n) + ", " + std::to_string(FlaggeTabelle[n]));
    writeFile("_FlS.dat", l);

    // The reader appends what it finds, so a file left from an earlier save would bring back
    // returns that no longer exist. With an empty list the file is therefore removed.
    if (UnterprogrammListe.empty()) {
        plat::deleteFile(plat::resolvePath(stateFileName("_UpS.dat")));
    } else {
        l.clear();
        for (const SubroutineEntry& u : UnterprogrammListe)
            l.push_back(std::to_string(u.sequenz) + ", " + std::to_string(u.aktion));
        writeFile("_UpS.dat", l);
    }

    const ModelClock& u = Modelluhr;
    // One value per line, without row numbers. The order is fixed by v[0] to v[6] in
    // readTimetableFiles; a value moved here must move there too.
    writeFile("_UHR.dat", {std::to_string(u.speedFactor), counterText(u.nextTick), std::to_string(u.hours),
                           std::to_string(u.minutes), std::to_string(u.seconds), std::to_string(u.isRunning),
                           std::to_string(u.anzeige)});

    l.clear();
    for (int s = 1; s < kSequenceTableSize && s < static_cast<int>(SequenzTabelle.size()); ++s)
        l.push_back(pad3(s) + ", " + SequenzTabelle[s].getauschteLok);
    writeFile("_Lok.dat", l);
}

// Byte offset of character `chars` of a UTF-8 line (columns count the file's cp1252
// characters, not bytes), or npos when the line is not that long.
size_t charOffset(const std::string& s, size_t chars) {
    // Steps over one lead byte and then over its continuation bytes (binary 10xxxxxx). In "Ü1" one
    // character ends at offset 2 and two characters end at offset 3; asking for three gives npos.
    size_t i = 0;
    for (size_t c = 0; c < chars; ++c) {
        if (i >= s.size()) return std::string::npos;
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

// The exchanges of "_Lok.dat" the user agrees to, asked in the file's order.
std::vector<LocoExchange> askedLocoExchanges(const Lines& lines, const std::vector<std::string>& locos) {
    std::vector<LocoExchange> agreed;
    for (const std::string& line : lines) {
        const size_t nameStart = charOffset(line, 5);
        if (nameStart == std::string::npos || nameStart >= line.size()) continue;  // 5 characters or fewer
        // For "012, BR 50" this reads 12, and the saved name begins at offset 5 with "BR 50". The
        // line is known to be longer than 5 characters here, so the third character exists.
        const long long n = layoutNumber(line.substr(0, charOffset(line, 3)));
        // `locos` is indexed by sequence number, so the number must also lie inside that list, not
        // only inside the table's limit.
        if (!in(n, 1, kSequenceTableSize - 1) || n >= static_cast<long long>(locos.size())) continue;
        const std::string saved = line.substr(nameStart);
        const std::string question = languageText(623) + " " + std::to_string(n) + " " + languageText(624) +
                                     " " + locos[static_cast<size_t>(n)] + "\n" + languageText(625) + " " +
                                     saved + "\n" + languageText(626) + " ";
        if (askYesNo(languageText(570), question)) agreed.push_back({int(n), saved});
    }
    return agreed;
}

void takeLocoExchanges(const std::vector<LocoExchange>& agreed) {
    for (const LocoExchange& e : agreed) {
        // Checked again because the answers were collected against a list of names, and the table
        // may have another size when they are applied.
        if (!in(e.sequence, 1, kSequenceTableSize - 1) ||
            e.sequence >= static_cast<int>(SequenzTabelle.size()))
            continue;
        SequenzDaten& seq = SequenzTabelle[e.sequence];
        // Recorded whether or not the loco is found below, so the next save writes the name to
        // "_Lok.dat" again.
        seq.getauschteLok = e.savedName;
        if (LokSuchenPr(e.savedName, 0)) {
            for (FahrplanAktionDaten& a : FahrplanAktionListe) {
                if (a.sequenz != e.sequence) continue;
                // A blank old name would equal the blank parameter of unrelated actions and put
                // the loco into them. The name is the same for the whole loop, so it can stop
                // here.
                if (plat::trimBlanks(seq.lokName).empty()) break;
                if (a.parameterWert2 == seq.lokName) a.parameterWert2 = e.savedName;
            }
            // Has to follow the loop, which finds the actions by comparing them with the old name.
            seq.lokName = e.savedName;
        }
    }
}

// Each file stands alone: if one is missing, its part of the state stays as it is and the next
// file is read. Rows that no line names are not reset.
void readTimetableFiles(const std::vector<LocoExchange>& agreed) {
    Lines lines;
    if (readFile("_FpS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            if (in(f.num(1), 1, kSequenceTableSize - 1) && fits<int16_t>(f.num(2)))
                SequenzTabelle[f.num(1)].naechsteAktion = int16_t(f.num(2));
        }
    if (readFile("_ZaS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            if (in(f.num(1), 0, kCounterTableSize - 1) && fits<int32_t>(f.num(2)))
                ZaehlerTabelle[f.num(1)] = int32_t(f.num(2));
        }
    const bool timersOfThisRun = fromThisRun("_TiS.dat");
    if (readFile("_TiS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            // All five fields are checked before the first is stored, so a timer is taken over
            // whole or not at all.
            if (!in(f.num(1), 0, kTimerTableSize - 1) || !fits<int32_t>(f.num(2)) ||
                !fits<int16_t>(f.num(3)) || !fits<int16_t>(f.num(4)) || !fits<int16_t>(f.num(5)))
                continue;
            TimerDaten& t = TimerTabelle[f.num(1)];
            // With a value of 1500, a file of this run gives back the original due time and a file
            // of another run makes the timer due now. A 0 leaves it unset in both cases.
            t.faelligkeit = dueFromCounter(f.num(2), timersOfThisRun);
            t.zustand = int16_t(f.num(3));
            t.sequenz = int16_t(f.num(4));
            t.anzeige = int16_t(f.num(5));
        }
    if (readFile("_FlS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            if (in(f.num(1), 0, kFlagTableSize - 1)) FlaggeTabelle[f.num(1)] = int32_t(f.num(2));
        }
    if (readFile("_UpS.dat", lines))
        for (const auto& line : lines) {
            if (line.size() < 5) continue;
            const Fields f(line);
            // The writer writes a sequence and an action, both 16-bit: the return adds 1.
            if (!fits<int16_t>(f.num(1)) || !fits<int16_t>(f.num(2))) continue;
            // Added behind what the list already holds, in the order of the file. The list has to
            // be empty beforehand, or entries from before the load remain in front.
            UnterprogrammListe.push_back({int32_t(f.num(1)), int32_t(f.num(2))});
        }
    if (autoloadStateSwitches.uhr && readFile("_UHR.dat", lines)) {
        // Values are collected first and the clock is touched only after the checks. A missing
        // line or a speed factor of 0 therefore cannot leave it half changed.
        long long v[7] = {0, 0, 0, 0, 0, 0, 0};
        for (size_t i = 0; i < 7 && i < lines.size(); ++i) v[i] = layoutNumber(lines[i]);
        // A damaged clock file leaves the model clock as it is.
        if (lines.size() >= 7 && in(v[0], 1, 20) && in(v[2], 0, 23) && in(v[3], 0, 59) && in(v[4], 0, 59)) {
            Modelluhr.speedFactor = int32_t(v[0]);
            // A next tick beyond 32 bits, such as 5000000000, is replaced by 0 and so becomes an
            // unset due time; the other clock values are still taken.
            Modelluhr.nextTick = dueFromCounter(fits<int32_t>(v[1]) ? v[1] : 0, fromThisRun("_UHR.dat"));
            Modelluhr.hours = int32_t(v[2]);
            Modelluhr.minutes = int32_t(v[3]);
            Modelluhr.seconds = int32_t(v[4]);
            Modelluhr.isRunning = v[5] ? 1 : 0;
            Modelluhr.anzeige = v[6] ? 1 : 0;
        } else {
            plat::logMessage("Zustandsdatei der Modelluhr fehlerhaft: " + stateFileName("_UHR.dat"));
        }
    }
    takeLocoExchanges(agreed);
}

}  // namespace

// Built anew from GleisbildDateiName on each call, so all state files follow when another diagram
// is loaded. For the same reason the name must not change between a save's files.
std::string stateFileName(const std::string& suffix) {
    return companionFileName(GleisbildDateiName, ".bws", "") + suffix;
}

// A chosen area rewrites its file even when no row qualifies, which removes entries of an earlier
// save. An area that is switched off leaves its old file untouched. The result is 0 even if a
// write failed; writeFile logs that.
int ZustandSpeichernPr() {
    const StateFileSwitches& e = endStateSwitches;
    Lines l;
    if (e.block) {
        l.clear();
        for (int b = 1; b <= blockCount && b < static_cast<int>(BlockTabelle.size()); ++b) {
            const BlockDaten& bd = BlockTabelle[b];
            // With blockBelegt set, only the one state BlockZustandAngefBelegt is saved; without
            // it, each state above BlockZustandBelegt is.
            const bool save =
                e.blockBelegt ? bd.zustand == BlockZustandAngefBelegt : bd.zustand > BlockZustandBelegt;
            if (save)
                l.push_back(pad3(b) + ", " + std::to_string(bd.zustand) + ", " + bd.anforderndeLok + ",");
        }
        writeFile("_BlS.dat", l);
    }
    if (e.weiche) {
        l.clear();
        for (int w = 1; w <= turnoutCount && w < static_cast<int>(WeicheTabelle.size()); ++w)
            if (!WeicheTabelle[w].anforderndeLok.empty())
                l.push_back(pad3(w) + ", " + WeicheTabelle[w].anforderndeLok + ",");
        writeFile("_WeS.dat", l);
    }
    if (e.signal) {
        l.clear();
        for (int s = 1; s <= signalCount && s < static_cast<int>(SignalTabelle.size()); ++s)
            if (!SignalTabelle[s].anforderndeLok.empty())
                l.push_back(pad3(s) + ", " + SignalTabelle[s].anforderndeLok + ",");
        writeFile("_SiS.dat", l);
    }
    if (e.taster) {
        l.clear();
        // Limited to buttons with address 0 that are not in state 0. Reading sets only the buttons
        // named, so it does not reset the others.
        for (int t = 1; t <= kMaxDiagramButton; ++t)
            if (TasterTabelle[t].adresse == 0 && TasterTabelle[t].zustand != 0)
                l.push_back(pad4(t) + ", " + std::to_string(TasterTabelle[t].zustand) + ",");
        writeFile("_TaS.dat", l);
    }
    if (e.fahrstrasse) {
        l.clear();
        // Each route is written, state 0 included, so a load also returns routes to that state.
        for (int r = 1; r <= kMaxRoute; ++r)
            l.push_back(pad3(r) + ", " + std::to_string(FahrstrasseTabelle[r].zustand) + ", " +
                        std::to_string(FahrstrasseTabelle[r].geaendertFlag) + ",");
        writeFile("_FsS.dat", l);
    }
    if (e.fahrplan) writeTimetableFiles();
    if (e.bus) {
        l.clear();
        for (int bus = 0; bus < 9; ++bus) {
            // A bus not in use gets no lines, so a later load queues nothing for it. Otherwise its
            // 104 addresses would be stored with whatever the image returns.
            if (!busInUse(bus)) continue;
            for (int a = 0; a <= 103; ++a) {
                const int v = busImageValue(bus, a);
                l.push_back(std::to_string(bus) + ", " + pad3(a) + ", " + pad3(v));
            }
        }
        writeFile("_SxS.dat", l);
        if (KcuVorhanden) {
            l.clear();
            for (int s = 0; s < kKcuSlots; ++s) {
                const KcuSlot& k = KcuSlotTabelle[s];
                if (k.lok == 255) continue;
                // The slot's number is not written. The reader appends to KcuSlotListe in file
                // order, so a slot's place in KcuSlotTabelle is not restored from the file.
                l.push_back(pad3(k.zustand[0]) + "," + pad3(k.zustand[1]) + "," + pad3(k.zustand[2]) + "," +
                            pad3(k.weiteres) + "," + k.lokName);
            }
            writeFile("_Sx2.dat", l);
        }
    }
    if (e.led) {
        l.clear();
        for (int n = 1; n <= kLedMax; ++n)
            if (LedTabelle[n].adresse == 0 && LedTabelle[n].zustand != 0)
                l.push_back(pad4(n) + ", " + std::to_string(LedTabelle[n].zustand) + ",");
        writeFile("_LeD.dat", l);
    }
    return 0;
}

// Entry i belongs to sequence i, row 0 included; leaving a row out would shift the questions onto
// the wrong sequences. The names are copies, so the asking needs no access to the table.
std::vector<std::string> sequenceLocoNames() {
    std::vector<std::string> locos;
    for (const SequenzDaten& seq : SequenzTabelle) locos.push_back(seq.lokName);
    return locos;
}

std::vector<LocoExchange> askLocoExchanges(const std::vector<std::string>& sequenceLocos) {
    Lines lines;
    // The switch is tested first: when the timetable is not to be loaded, "_Lok.dat" is not read
    // and the user is not asked.
    if (!autoloadStateSwitches.fahrplan || !readFile("_Lok.dat", lines)) return {};
    return askedLocoExchanges(lines, sequenceLocos);
}

int ZustandLadenPr() {
    // The questions come before any table is changed. They must be asked on the window thread,
    // because elsewhere askYesNo answers No.
    readStateFiles(askLocoExchanges(sequenceLocoNames()));
    return 0;
}

void readStateFiles(const std::vector<LocoExchange>& agreed) {
    const StateFileSwitches& a = autoloadStateSwitches;
    Lines lines;
    if (a.block && readFile("_BlS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            const long long n = f.num(1);
            // Number and state are both tested before the row is touched. A block beyond
            // blockCount, perhaps from a larger earlier diagram, is skipped and the next line is
            // read.
            if (!in(n, 1, blockCount) || !fits<int8_t>(f.num(2))) continue;
            BlockTabelle[n].zustand = int8_t(f.num(2));
            BlockTabelle[n].anforderndeLok = f.text(3);
        }
    if (a.weiche && readFile("_WeS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            if (in(f.num(1), 1, turnoutCount)) WeicheTabelle[f.num(1)].anforderndeLok = f.text(2);
        }
    if (a.signal && readFile("_SiS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            if (in(f.num(1), 1, signalCount)) SignalTabelle[f.num(1)].anforderndeLok = f.text(2);
        }
    if (a.taster && readFile("_TaS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            if (in(f.num(1), 1, kMaxButton) && fits<int8_t>(f.num(2)))
                TasterTabelle[f.num(1)].zustand = int8_t(f.num(2));
        }
    if (a.fahrstrasse && readFile("_FsS.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            // Both values must fit in 8 bits before either is stored, so a state of 200 also keeps
            // the line's changed flag out.
            if (!in(f.num(1), 0, kMaxRoute) || !fits<int8_t>(f.num(2)) || !fits<int8_t>(f.num(3))) continue;
            FahrstrasseTabelle[f.num(1)].zustand = int8_t(f.num(2));
            FahrstrasseTabelle[f.num(1)].geaendertFlag = int8_t(f.num(3));
        }
    if (a.fahrplan) readTimetableFiles(agreed);
    if (a.bus) {
        if (readFile("_SxS.dat", lines))
            for (const auto& line : lines) {
                const Fields f(line);
                const long long bus = f.num(1), adr = f.num(2), val = f.num(3);
                // Only the addresses the writer writes (0-103) come back: a damaged line
                // naming 127, the track-power address, would switch the power at start.
                if (!in(bus, 0, 8) || !in(adr, 0, 103) || !in(val, 0, 255)) continue;
                // Goes through the command queue and not into the bus image, so the values take
                // effect when the worker handles the commands, not when this function returns.
                queueBusWrite(int(bus), int(adr), int(val), 13);
            }
        if (readFile("_Sx2.dat", lines))
            for (const auto& line : lines) {
                const Fields f(line);
                KcuSlot k;
                k.zustand[0] = uint8_t(f.num(1));
                k.zustand[1] = uint8_t(f.num(2));
                k.zustand[2] = uint8_t(f.num(3));
                k.weiteres = uint8_t(f.num(4));
                k.lokName = f.text(5);
                KcuSlotListe.push_back(k);
            }
    }
    if (a.led && readFile("_LeD.dat", lines))
        for (const auto& line : lines) {
            const Fields f(line);
            if (in(f.num(1), 1, kLedMax) && fits<int8_t>(f.num(2)))
                LedTabelle[f.num(1)].zustand = int8_t(layoutNumber(f.text(2)));
        }
}
