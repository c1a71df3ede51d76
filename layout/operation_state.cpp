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
std::vector<FahrplanAktionDaten> FahrplanAktionListe;
int32_t AktuelleSequenz = 0;
int32_t AktuelleAktion = 0;

int LokSuchenPr(const std::string& name, int melden) {
    for (size_t i = 0; i < LokListe.size(); ++i) {
        if (LokListe[i].name == name) {
            foundLocoIndex = static_cast<int32_t>(i);
            return 1;
        }
    }
    std::string text = languageText(233) + " " + name + "  " + languageText(226);
    if (melden)
        text = "Sequenz: " + std::to_string(AktuelleSequenz) + ", Aktion: " + std::to_string(AktuelleAktion) +
               ".  " + text;
    plat::logMessage(text);
    return 0;
}

std::string LoknameVonAdressePr(int address) {
    for (size_t i = 0; i < LokListe.size(); ++i) {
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
