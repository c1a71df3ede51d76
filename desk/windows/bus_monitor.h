// The bus monitor, the address watch and the bus list windows.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "common/views.h"

struct BusSchreibDaten;

int BusListeFensterPr();
int BusMonitorFensterPr();
// The bus monitor's views: the open monitor's offered buses (with their ports) and bytes follow
// their data at the desk's one refresh point.
std::vector<views::View> busMonitorViews();
// Draws every value of the monitor's bus in blue (worker command 35 after a change of bus).
int BusMonitorZeichnenPr();
int BusMonitorWertZeichnenPr(int bus, int address, int value);
int BusMonitorZelleAuffrischenPr();
// Worker commands 11 and 12: nothing to do, the monitor reads the bus image.
int BusMonitorSchaltenPr(int on);
int AdressBeobachtungFensterPr();
// The texts of the bus monitor, the bus list and the address watch, when open, in the current
// language (a language switch); their contents stay as they are.
void setBusMonitorTexts();
void setBusListTexts();
void setAddressWatchTexts();
int AdressBeobachtungSetzenPr(int mode);
// A line of the address watch: flag 1 a write (from `entry`), 0 a value read from the port.
int AdressBeobachtungZeilePr(int flag, int value, const BusSchreibDaten* entry = nullptr);
// A line of the bus list: direction 1 towards the bus, 0 from the bus.
int BusMonitorZeilePr(int port, int bus, int address, int value, int direction);
// The bus the monitor shows (0..8).
// Life: a new run; the monitor's and the address watch's choices change them.
extern std::atomic<int8_t> busMonitorBus;
// The address watch's port (0..7, the port minus 1) and address (0..111).
extern std::atomic<int8_t> beobachteterPort;
extern std::atomic<int16_t> beobachteteAdresse;

constexpr int kBusMonitorBild = 3;
constexpr int kBusMonitorText = 116;
constexpr int kAdressBeobachtungPort = 352;
constexpr int kAdressBeobachtungAdresse = 353;

// Store the window's place and close it.
int BusListeFensterSchliessenPr();
int BusMonitorFensterSchliessenPr();
