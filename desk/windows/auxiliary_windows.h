// The desk's windows folder: operating windows that show or set states: clocks, the bus
// monitor, the bit setter, the object protocol and the auxiliary windows (this header).
//
// Small operating windows: counters, flags, timer buttons, the sequence action, occupied blocks,
// the address usage list and the display dialog; arranging the controller windows and closing
// the timetable window.
#pragma once
#include <atomic>
#include <string>

#include "common/views.h"

int AdressListeFensterPr();
// The bus whose rows the address usage list shows (0 to 8), or every bus; worker command 38 sets it.
constexpr int kAllBuses = 10;
extern std::atomic<int> addressListBus;
int BelegtListeFensterPr();
int ZaehlerFensterPr();
int TimerTastenFensterPr();
int FlaggenFensterPr();
// What counter n's field shows: its whole value.
std::string counterText(int n);
// A flag box clicked: its command carries the state set, and the box shows that state until the
// worker has run the command (window thread). The worker counts each flag command it runs.
void flagBoxClicked(int flag, int state);
void flagCommandRun();
// The views of these windows: each follows its table at the main loop's refresh.
views::View addressListView();
views::View countersView();
views::View flagsView();
int AnzeigeFensterPr(int mode);
int SequenzAktionFensterPr();
// Window 14's folder and file labels: the timetable's name now.
void setSequenceActionFileLabels();
int ReglerFensterAnordnenPr();
int FahrplanFensterSchliessenPr();

// The texts of these windows, where open, in the current language (a language switch); what
// they show and where they stand stay as they are.
void setAuxiliaryWindowsTexts();
void setOccupiedBlocksTexts();
void setAddressListTexts();
void setDisplayDialogTexts();
void setSequenceActionTexts();
// Gadgets of the sequence-action window (14) that its opener and the timetable's code share.
constexpr int kSequenzAktionTeil = 265;  // which part of the action is shown
constexpr int kSequenzAktionKopf = 270;
// Whether window 14 shows an action (or that none was found) since it opened.
bool sequenceActionShown();
void setSequenceActionShown(bool shown);

// Number of the i-th plain label of a window (labels need no number of their own in the windows'
// descriptions, but every gadget has one).
constexpr int labelGadget(int window, int i) {
    return 20000 + window * 64 + i;
}

// Stores the window's place and closes it.
int AdressListeFensterSchliessenPr();

// Fills list 628 of the occupied-blocks window (the interlocking knows the blocks:
// desk/interlocking/interlocking_block_dialogs.cpp).
int BelegtListeFuellenPr();
