/*
 * Holds the operation's shared tables and the lookups into them. Timetable actions live in a list,
 * while a flat index and the current-action pointer refer into that list, so the three have to
 * change together. Loco lookups walk LokListe and leave the place found in a variable of the
 * calling thread, which findLoco then turns into a pointer.
 */
#include "layout/operation_state.h"

#include "layout/services.h"
#include "platform/log.h"

std::vector<TimerDaten> TimerTabelle(kTimerTableSize);
std::vector<int32_t> ZaehlerTabelle(kCounterTableSize);
std::vector<int32_t> FlaggeTabelle(kFlagTableSize);
std::vector<SequenzDaten> SequenzTabelle(kSequenceTableSize);
std::vector<SubroutineEntry> UnterprogrammListe;
ModelClock Modelluhr;
std::vector<KcuSlot> KcuSlotTabelle(kKcuSlots + 1);
std::vector<KcuSlot> KcuSlotListe;
int8_t KcuVorhanden = 0;
std::vector<LokDaten> LokListe;
thread_local int32_t foundLocoIndex = -1;
thread_local uint8_t LokAdresseGefunden = 0;
std::list<FahrplanAktionDaten> FahrplanAktionListe;
ListenVerweis FahrplanAktuelleAktion = nullptr;
std::vector<ListenVerweis> FahrplanAktionIndex(kTimetableIndexSequences* kTimetableIndexActions, nullptr);
std::list<FahrplanAktionDaten> SequenzImportListe;
ListenVerweis SequenzImportAktuell = nullptr;
FahrplanAktionDaten AktionZwischenablage;

namespace {
bool inIndex(int sequenz, int aktion) {
    return sequenz >= 0 && sequenz < kTimetableIndexSequences && aktion >= 0 &&
           aktion < kTimetableIndexActions;
}
}  // namespace

// One row of 3000 entries per sequence: sequence 2, action 5 is entry 2 * 3000 + 5 = 6005. Without
// the range check, action 3000 of sequence 2 would land on action 0 of sequence 3.
ListenVerweis timetableAction(int sequenz, int aktion) {
    if (!inIndex(sequenz, aktion)) return nullptr;
    return FahrplanAktionIndex[static_cast<size_t>(sequenz * kTimetableIndexActions + aktion)];
}

// A second element with the same sequence and action takes over the entry; the list itself is not
// touched.
bool indexTimetableAction(ListenVerweis element) {
    if (!element || !inIndex(element->sequenz, element->aktion)) return false;
    FahrplanAktionIndex[static_cast<size_t>(element->sequenz * kTimetableIndexActions + element->aktion)] =
        element;
    return true;
}

// The index and the current action point into the list's elements, so they are reset here too;
// otherwise they would dangle.
void clearTimetable() {
    FahrplanAktionListe.clear();
    FahrplanAktuelleAktion = nullptr;
    FahrplanAktionIndex.assign(kTimetableIndexSequences * kTimetableIndexActions, nullptr);
}

// The first loco of that name wins. On a miss foundLocoIndex keeps its earlier value, so go by the
// return value.
int LokSuchenPr(const std::string& name, int melden) {
    for (size_t i = 0; i < LokListe.size(); ++i) {
        if (LokListe[i].name == name) {
            foundLocoIndex = static_cast<int32_t>(i);
            return 1;
        }
    }
    MessageText text = messageText(233) + " " + name + "  " + messageText(226);
    if (melden) {
        int sequenz = 0, aktion = 0;
        timetablePosition(sequenz, aktion);
        text = "Sequenz: " + std::to_string(sequenz) + ", Aktion: " + std::to_string(aktion) + ".  " + text;
    }
    showMessageLine(text);
    return 0;
}

// The pointer leads into the vector LokListe: it must not be kept across a reload or any change of
// the list's size.
LokDaten* findLoco(const std::string& name, int melden) {
    if (LokSuchenPr(name, melden) != 1 || foundLocoIndex < 0 ||
        static_cast<size_t>(foundLocoIndex) >= LokListe.size())
        return nullptr;
    return &LokListe[static_cast<size_t>(foundLocoIndex)];
}

std::string LoknameVonAdressePr(int address) {
    for (size_t i = 0; i < LokListe.size(); ++i) {
        // The address is narrowed to 16 bits to match the stored type. On a miss foundLocoIndex
        // stays as it was; LokAdresseGefunden tells the outcome.
        if (LokListe[i].adresse == static_cast<int16_t>(address)) {
            foundLocoIndex = static_cast<int32_t>(i);
            LokAdresseGefunden = 1;
            return LokListe[i].name;
        }
    }
    LokAdresseGefunden = 0;
    return "Dec " + std::to_string(address);
}

std::string locoNameForAddress(int address) {
    return LoknameVonAdressePr(address);
}

// The loco list, the timetable list with its index, and KcuVorhanden are left as they are.
void createOperationStateTables() {
    TimerTabelle.assign(kTimerTableSize, TimerDaten{});
    ZaehlerTabelle.assign(kCounterTableSize, 0);
    FlaggeTabelle.assign(kFlagTableSize, 0);
    SequenzTabelle.assign(kSequenceTableSize, SequenzDaten{});
    UnterprogrammListe.clear();
    Modelluhr = ModelClock{};
    KcuSlotTabelle.assign(kKcuSlots + 1, KcuSlot{});
    KcuSlotListe.clear();
}
