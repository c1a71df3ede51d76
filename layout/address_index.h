// The address index: for a bus, an address and a 0-based bit, the run of objects
// registered there (AdressTabelle over AdressEintragListe, layout/tables.h).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "layout/tables.h"

void GleisbildIndexAufbauenPr();
// The program's steps that close the index build, after the address index and the push-button
// groups are made: the editor refills its list windows and sorts the push-button and LED cells
// by owner. Unset: none.
extern std::function<void()> diagramIndexLastSteps;
// The desk's step of the index build: every loco of LokListe on the eight bits of its address.
void registerLocoAddresses();
void AdressIndexAufbauenPr();
// The loco database was loaded anew: the loco entries (kind 37, numbered by the old list) and the
// electric couplings' entries (kind 33, checked against the old list) leave the index, and every
// loco of LokListe is registered as a reading registers it, behind the objects of its cells. The
// couplings are checked again by KupplungsAdressenPruefenPr, whose boxes are the window thread's.
void reregisterLocoAddresses();
// `kupplung` marks the bit-7 entry of a controller's loco with an electric coupling.
void AdressEintragHinzufuegenPr(int art, int nummer, int bus, int adresse, int bit, int kupplung = 0);
void AdressEintragEntfernenPr(int art, int nummer, int bus, int adresse, int bit);
// The same registration put in front of the cell's run: a controller's loco takes its cells over
// (the evaluation meets it first), and what the cells held before is met again once it leaves.
void addAddressEntryFirst(int art, int nummer, int bus, int adresse, int bit, int kupplung = 0);
void AdressListeErstellenPr(int unbenutzt, int bus);
// The rows AdressListeErstellenPr adds for `bus` (10: every bus), columns joined by line feeds.
std::vector<std::string> addressListRows(int bus);
void KupplungsAdressenPruefenPr();

// Queues a raw registration (kept only for bus 0..8, address 0..128, bit 0..8).
void addRawRegistration(int adresse, int bit, int art, int nummer, int bus);

// The cell of (bus, address, bit), or nullptr outside the table.
AddressCell* addressCell(int bus, int adresse, int bit);
// Calls f for every entry registered on (bus, address, bit), in run order.
void forEachAddressEntry(int bus, int adresse, int bit,
                         const std::function<void(const AdressEintragDaten&)>& f);
