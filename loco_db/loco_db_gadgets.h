// Window, gadget and status-bar numbers of Durmalet that several of its files use, and the
// form's procedures the event loop calls.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int kLokDbFenster = 20;
constexpr int kLokListeFenster = 21;
constexpr int kKategorienFenster = 25;
constexpr int kDoppeltFenster = 30;
constexpr int kStartFenster = 68;
constexpr int kLokDbStatusBar = 20;
constexpr int kLokDbMenue = 20;
constexpr int kLabel1012 = 1290;          // the caption beside check box 1012, which has no number
constexpr int kMessstreckeRahmen = 1292;  // the measuring track's frame in window 22, no number either

extern int8_t SoundVorhanden;
extern std::atomic<int> AktuellesDecoderSystem;  // the interface thread reads it (test controller)
extern int SystemArt;                            // 1 SX1, 2 SX2, 3 DCC, 4 MM
extern int SortierSpalte;

void FormularGadgetsErstellenPr();
void fillLocoNameCombo();
// The combo filled again only when the list's names changed since the last fill (a save that
// kept every name leaves it as it is); either way no item is chosen afterwards.
void refreshLocoNameCombo();
void LokZeigenPr(int setName);
void FormularLeerenPr(int mode);
void SystemFormularPr(int system);
void ParameterGadgetsZeigenPr(bool hide, int system);
void Sx1GadgetsZeigenPr(bool hide);
void FahrstufenBeschriftenPr(int system);
void DecoderParameterZeigenPr();
void LaufzeitFarbePr(int64_t limit, int64_t minutes);
void LokBildZeigenPr();
void LokBildPruefenPr();
void LokSoundPruefenPr();
void LokBildWaehlenPr(bool picture);
void LokBlaetternPr(int direction);
int LokDbSuchenPr();
void LokNameEingebenPr();
// What the form shows, typed or not, taken before window 20 is built anew in another language
// and put back into the new one, so that no edit is lost.
struct FormContents {
    std::vector<std::pair<int, std::string>> texts;
    std::vector<std::pair<int, int>> states;
    int system = 0;
    int parameter = -1;
    char separator = ',';
    bool enabled1019 = true, enabled1035 = true;
};
FormContents takeFormContents();
void restoreFormContents(const FormContents& contents);
// The form's gadget events; false when the gadget is not one of the form's.
bool FormularEreignisPr(int gadget, int type);

// Window 25's events; false when the event was not for it.
bool categoryWindowEvent(int event, int gadget);
// Window 25 closed as its close box does: the list's names go into the table.
void categoryWindowClosed();

// Loco list and printing.
void LokDbListeFensterPr(int mode);
// Opens the list window (21) over the main window, filled, without the data-sheet question.
void openLocoListWindow();
void LokDbListeFuellenPr();
void LokDbListeSortierenPr();
void listRowChosen();
void DruckKopfPr();
void DruckEndePr();
void datenblattDruckenPr();

// Start-up, main window, exit.
void LokDbStartPr(const std::string& argument);
int LokDbMainPr(const std::string& argument);
void HauptfensterOeffnenPr();
void ProgrammBeendenPr();
// One pass of the event loop (waits up to `waitMs`).
void eventLoopPass(int waitMs);
// Steps 1..15 of the start-up, without the event loop; false when window 20 could not open.
bool lokDbStartUp(const std::string& argument);
// Set by the exit: the event loop ends and the program returns from main.
extern std::atomic<bool> lokDbEnded;
void showDuplicateWindow(size_t a, size_t b);
