// The editor's printed diagram and printed lists.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The page frame all printed lists share: the job `jobTitel`, the head at the top of every
// page, `zeilen` rows at 5 mm pitch from 19 mm, a page foot with bar, page number and date.
// Without rows the foot is printed only when `fussOhneZeilen`. Returns the number of pages
// printed, 0 when nothing was printed (dialog cancelled, job failed).
int druckSeitenRahmen(const std::string& jobTitel, int zeilen, const std::function<void()>& druckKopf,
                      const std::function<void(int zeile, float yMm)>& druckZeile, bool fussOhneZeilen);

void BlockListeDruckenPr();
void WeicheListeDruckenPr();
void SignalListeDruckenPr();
void TasterListeDruckenPr();
void LedListeDruckenPr();
void BlockListeDruckKopfPr();
void WeicheListeDruckKopfPr();
void SignalListeDruckKopfPr();
void TasterListeDruckKopfPr();
void LedListeDruckKopfPr();
void AdressListeDruckKopfPr();

// The address list of window 45.
struct GleisbildAdressDaten {
    int8_t bus = 0;
    int16_t adresse = 0;
    std::string bitText;
    std::string zweiterBitText;
    int16_t objektTyp = 0;
    std::string typText;
    int32_t nummer = 0;
    std::string name;
};
#include <vector>
extern std::vector<GleisbildAdressDaten> GleisbildAdressListe;
void GleisbildAdressListeErstellenPr(int bus);
void AdressListeAnzeigenPr();
void AdressListeBusWahlPr(int8_t erzwingen);
