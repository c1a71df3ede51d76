// The bus monitor, the address watch and the bus list windows.
#pragma once
#include <atomic>
#include <cstdint>

int BusListeFensterPr();
int BusMonitorFensterPr();
int BusMonitorWertZeichnenPr(int bus, int address, int value);
int BusMonitorZelleAuffrischenPr();
int AdressBeobachtungFensterPr();
int AdressBeobachtungSetzenPr(int mode);
// The bus the monitor shows (0..8).
extern std::atomic<int8_t> busMonitorBus;
