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

// One registration of the index: kind, number, bus, address and 0-based bit.
struct AddressEntry {
    int art, nummer, bus, adresse, bit;
    bool operator<(const AddressEntry& o) const;
    bool operator==(const AddressEntry& o) const;
};
using AddressEntries = std::vector<AddressEntry>;
// The registrations an object of each kind gives from its record: the one derivation of the
// index that the diagram reader, the editor's dialogs, moves and deletions all use, so that the
// index an edit leaves is the one a save and a fresh read build.
//  - block and LED: address and bit set, the bit;
//  - turnout: with its bit set, the switching address's bit (kind 4) when the address is set,
//    and the feedback address's same bit (kind 6) when that is set, whatever the switching
//    address: a turnout thrown by hand still reports its position;
//  - signal: address and bit set, the bit, and the next bit for the two-bit kinds 3, 4, 6;
//  - push button: with an address, the bit (kind 9), or with bit 0 and a first pattern, every
//    position of the pattern holding 1 or 0 (kind 10);
//  - turntable: an address 1..127, its eight bits (kind 23) and, with the second position,
//    the next address's eight bits (kind 38);
//  - a detector flag of the first table at address a (0..111): the eight bits of a + 1
//    (kind 31) and a + 2 (kind 32), number 0.
AddressEntries blockAddressEntries(int n, const BlockDaten& d);
AddressEntries turnoutAddressEntries(int n, const WeicheDaten& d);
AddressEntries signalAddressEntries(int n, const SignalDaten& d);
AddressEntries buttonAddressEntries(int n, const TasterDaten& d);
AddressEntries ledAddressEntries(int n, const LedDaten& d);
AddressEntries turntableAddressEntries(int n, const DrehscheibeDaten& d);
AddressEntries detectorFlagEntries(int bus, int adresse);
// Queues them as raw registrations (a read).
void addRawRegistrations(const AddressEntries& entries);
// Registers or removes them at run time, one by one.
void addAddressEntries(const AddressEntries& entries);
void removeAddressEntries(const AddressEntries& entries);

// The cell of (bus, address, bit), or nullptr outside the table.
AddressCell* addressCell(int bus, int adresse, int bit);
// Calls f for every entry registered on (bus, address, bit), in run order.
void forEachAddressEntry(int bus, int adresse, int bit,
                         const std::function<void(const AdressEintragDaten&)>& f);
