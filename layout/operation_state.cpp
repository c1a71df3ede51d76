#include "layout/operation_state.h"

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
int32_t foundLocoIndex = -1;
std::list<FahrplanAktionDaten> FahrplanAktionListe;
ListenVerweis FahrplanAktuelleAktion = nullptr;
std::vector<ListenVerweis> FahrplanAktionIndex(kTimetableIndexSequences* kTimetableIndexActions, nullptr);

namespace {
bool inIndex(int sequenz, int aktion) {
    return sequenz >= 0 && sequenz < kTimetableIndexSequences && aktion >= 0 &&
           aktion < kTimetableIndexActions;
}
}  // namespace

ListenVerweis timetableAction(int sequenz, int aktion) {
    if (!inIndex(sequenz, aktion)) return nullptr;
    return FahrplanAktionIndex[static_cast<size_t>(sequenz * kTimetableIndexActions + aktion)];
}

bool indexTimetableAction(ListenVerweis element) {
    if (!element || !inIndex(element->sequenz, element->aktion)) return false;
    FahrplanAktionIndex[static_cast<size_t>(element->sequenz * kTimetableIndexActions + element->aktion)] =
        element;
    return true;
}

void clearTimetable() {
    FahrplanAktionListe.clear();
    FahrplanAktuelleAktion = nullptr;
    FahrplanAktionIndex.assign(kTimetableIndexSequences * kTimetableIndexActions, nullptr);
}

int LokSuchenPr(const std::string& name, int melden) {
    for (size_t i = 0; i < LokListe.size(); ++i) {
        if (LokListe[i].name == name) {
            foundLocoIndex = static_cast<int32_t>(i);
            return 1;
        }
    }
    if (melden) plat::logMessage("Lok nicht gefunden: " + name);
    return 0;
}

std::string locoNameForAddress(int address) {
    for (const LokDaten& lok : LokListe)
        if (lok.adresse == address) return lok.name;
    return "Dec " + std::to_string(address);
}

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
