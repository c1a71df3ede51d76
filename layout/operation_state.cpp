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
std::vector<FahrplanAktionDaten> FahrplanAktionListe;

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
