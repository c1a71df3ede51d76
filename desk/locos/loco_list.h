// The desk's view of the loco database: the loco list loaded from "LokDB_V4.dat", the slim
// selection list the loco combos are filled from, and the loco list window 70.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/views.h"

struct LokAuswahlDaten {
    std::string name;
    int32_t adresse = 0;  // second address for decoder systems above 0, else the SX address
    uint8_t decoderSystem = 0;
};
// Life (with LokListe and GeschwindigkeitTabelle): a database arrival reads all three anew.
// Views: those of LokListe (layout/operation_state.h).
extern std::vector<LokAuswahlDaten> LokAuswahlListe;

// Loads the loco database, showing the message text as a warning when it cannot be opened
// ("" shows nothing). The new lists are built aside and swapped in with the worker stopped;
// controllers and multiple-traction sets find their locos again by name. Result 0.
int LokDbLadenPr(const std::string& statusText);
struct LokDaten;
// Adds a finished run to the loco's running-time counters. They hold what the loco database
// stored, any 32-bit number: at the top they stay there instead of overflowing.
void addRunningSeconds(LokDaten& lok, int32_t seconds);
// Empties the loco list before a load.
int clearLocoList();
// Loads and emptyings of the loco list so far (views compare it to know the list unchanged).
extern std::atomic<uint64_t> locoDatabaseLoads;
// The views of the loco list: the list window, the loco combos of the block dialog, the sequence
// loco-name window, the speed measurement and the controllers.
std::vector<views::View> locoViews();
// The names of LokListe, in its order (without the empty ones).
std::vector<std::string> locoNames(bool withoutEmpty);
// The controller that holds the loco of that name (its open window drives it, or waits for its
// slot); 0 when none.
int locoHolder(const std::string& name);
// Appends one line per selection-list entry to combo `gadget` (with details: address, decoder
// label and the controller holding the loco).
int LokAuswahlFuellenPr(int gadget, int details);
// The combo line of one entry (details form), and that line without its controller mark (27
// characters).
std::string locoComboLine(const LokAuswahlDaten& e);
std::string locoComboBase(const LokAuswahlDaten& e);
int LokListeFensterPr(int open);
// The loco list window's texts, when open, in the current language (a language switch).
void setLocoListTexts();
int LokListeFuellenPr();
// The rows list 677 shows, columns separated by a line feed (empty rows up to 18 included).
std::vector<std::string> locoListRows();
