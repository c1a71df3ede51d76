// Window, gadget and status-bar numbers of Durmalet that several of its files use, and the
// form's procedures the event loop calls.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace plat {
struct Event;
}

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
void LokZeigenPr(int setName);
void FormularLeerenPr(int mode);
void SystemFormularPr(int system);
// The items of combo 1248 for a decoder system: the SX2 parameters, the CVs, or none.
std::vector<std::string> parameterChoices(int system);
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

// What the form showed when a loco was last shown or the form cleared; what the user typed since
// is what differs from it. Decimal fields are kept with a point, so a language switch changes
// nothing. A loco shown anew or a cleared form notes it again.
void noteFormAsShown();
// True when a record field differs from what was shown (`withName`: the name field counts too).
bool formHasUnsavedInput(bool withName = true);
// True when the field's text (or a box's state) differs from what was shown.
bool fieldEdited(int gadget);
bool stateEdited(int gadget);
// The text the name field showed for the shown loco ("" for a new one).
std::string nameAsShown();
// The position in the list of the loco of that name (compared exactly), -1 when none has it.
int locoNamed(const std::string& name);
// Before the form is given another loco or cleared: true when no typed input is lost by it.
// With unsaved input it asks: Yes saves it first, No drops it, Cancel keeps it (false).
bool formMayBeLeft();
// A question of the program's end about what the user entered and has not stored, `text` followed
// by the question text `question`: Yes and No let the end go on (storing, dropping), Cancel keeps
// the program running. Returns the answer.
int askAtEnd(const std::string& title, const std::string& text, int question);
// The end's question about the form's input and the decoder values taken over and not saved:
// true when the end may go on (saved, or dropped as the user says).
bool formMayEnd();
// The same for the programming lists (values read and not taken over, a function mapping not
// written, a CV list's values), the category window (a name typed and not taken) and the
// interface settings window (settings changed and not taken).
bool programmingListsMayEnd();
bool categoryNameMayEnd();
bool comPortSettingsMayEnd();
// The name box's question when a typed name would show another loco or clear the form: Yes
// drops the input (true), No keeps it and the name typed then belongs to the form's loco.
bool formMayBeDropped();
// Set while the name typed is for the form's loco (a rename, or input kept on the question):
// typing in the name box does not search until a loco is shown or the form cleared.
extern bool keepTypedName;

// The longest running time the record keeps, in minutes (24 bits of seconds).
constexpr int kLongestRunningTime = 0xFFFFFF / 60;

// The record's text fields of the form: the field's width in the record (bytes of the code
// page) and its caption's text.
struct RecordTextField {
    int gadget, width, caption;
};
constexpr RecordTextField kRecordTextFields[] = {
    {1000, 10, 99},  {1005, 10, 102}, {1008, 17, 106}, {1009, 48, 107}, {1010, 20, 109}, {1011, 50, 110},
    {1020, 20, 117}, {1021, 12, 118}, {1023, 84, 120}, {1027, 14, 121}, {1028, 14, 123}, {1029, 14, 125},
    {1030, 14, 122}, {1031, 14, 124}, {1032, 14, 126}, {1033, 44, 93},  {1059, 84, 97}};
// True when the record keeps `text` as it is (trimmed): within `width` bytes of the code page,
// every character in it.
bool recordKeepsText(const std::string& text, int width);
// True when the text is a whole number with an optional sign, or empty (read as 0).
bool wholeNumber(const std::string& shown);
// A text with "#" marks, each replaced by the next of `parts`; marks beyond them stay.
std::string withHashes(const std::string& text, std::initializer_list<std::string> parts);
// The addresses the decoder system takes: SX1 0 to 111; the others from 1 up to what both their
// number of digits and the command station's protocol for them allow ("DCC 28 (1-127)": 1 to 127).
struct AddressRange {
    int low = 0, high = 0;
};
AddressRange addressRange(int system);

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
// The wait of a loop of its own (a window waiting for its buttons, a measurement run): up to
// `timeoutMs` (< 0: no limit) for an event `wanted` takes, whose kind it returns (EventNone at
// the time-out). The background threads' reports are handled meanwhile as the event loop handles
// them; every other event stays in the queue, in its order, for the event loop after it.
int waitForOwnEvent(const std::function<bool(const plat::Event&)>& wanted, int timeoutMs);
// Steps 1..15 of the start-up, without the event loop; false when window 20 could not open.
bool lokDbStartUp(const std::string& argument);
// Set by the exit: the event loop ends and the program returns from main.
extern std::atomic<bool> lokDbEnded;
void showDuplicateWindow(size_t a, size_t b);
