#include "layout/operation_state.h"

#include "platform/log.h"

std::vector<TimerDaten> TimerTabelle(kTimerGroesse);
std::vector<int32_t> ZaehlerTabelle(kZaehlerGroesse);
std::vector<int32_t> FlaggeTabelle(kFlaggeGroesse);
std::vector<SequenzDaten> SequenzTabelle(kSequenzGroesse);
std::vector<UnterprogrammDaten> UnterprogrammListe;
ModelluhrDaten Modelluhr;
std::vector<KcuSlotDaten> KcuSlotTabelle(kKcuSlots + 1);
std::vector<KcuSlotDaten> KcuSlotListe;
int8_t KcuVorhanden = 0;
std::vector<LokDaten> LokListe;
int32_t LokListeAktuell = -1;
std::vector<FahrplanAktionDaten> FahrplanAktionListe;

int LokSuchenPr(const std::string& name, int melden) {
    for (size_t i = 0; i < LokListe.size(); ++i) {
        if (LokListe[i].name == name) {
            LokListeAktuell = static_cast<int32_t>(i);
            return 1;
        }
    }
    if (melden) plat::logMessage("Lok nicht gefunden: " + name);
    return 0;
}

std::string lokNameForAddress(int address) {
    for (const LokDaten& lok : LokListe)
        if (lok.adresse == address) return lok.name;
    return "Dec " + std::to_string(address);
}

void createOperationStateTables() {
    TimerTabelle.assign(kTimerGroesse, TimerDaten{});
    ZaehlerTabelle.assign(kZaehlerGroesse, 0);
    FlaggeTabelle.assign(kFlaggeGroesse, 0);
    SequenzTabelle.assign(kSequenzGroesse, SequenzDaten{});
    UnterprogrammListe.clear();
    Modelluhr = ModelluhrDaten{};
    KcuSlotTabelle.assign(kKcuSlots + 1, KcuSlotDaten{});
    KcuSlotListe.clear();
}
