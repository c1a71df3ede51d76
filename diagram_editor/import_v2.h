// The import of a track diagram of the older program version (menu item 13) with, on request,
// its route file.
#pragma once
#include <cstdint>
#include <string>

// Buses the imported blocks, turnouts, signals and push-buttons get (0..8); kept for the next
// import while the editor runs. The older page size is V2SeitenBreite / V2SeitenHoehe.
extern int8_t V2BusBlock;
extern int8_t V2BusWeiche;
extern int8_t V2BusSignal;
extern int8_t V2BusTaster;

constexpr int kImportFenster = 63;

void GleisbildV2ImportierenPr();
// The import dialog (window 63): 1 when confirmed, 0 when cancelled or closed.
int GleisbildV2OptionenPr();
// Reads an older diagram into the (emptied) tables; false when the file does not open.
bool GleisbildV2LesenPr(const std::string& dateiName);
// Writes the converted route file of the current diagram from the older one; false when
// nothing was converted.
bool FahrstrassenV2KonvertierenPr(const std::string& alteDatei);
// One converted route-file line.
std::string FahrstrassenV2ZeileKonvertierenPr(const std::string& zeile);
// "Stellwerk\HALL_V3.BWS" for an older "...\hall.bws".
std::string importedDiagramName(const std::string& alteDatei);
