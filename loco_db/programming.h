// Entry points of decoder programming, SX1 programming, the test controller, the speed
// measurement and the COM-port window, and the event loop's dispatch to them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loco_db/interface_thread.h"

namespace plat {
struct Event;
}

void DecoderProgrammierenPr(int operation, int flag = 0);
// The refusals every decoder programming operation starts with: no running interface, no KCU,
// the track power not switched off (with `checkTrackPower`), the test controller open. False
// after the refusal's message.
bool programmingPossible(bool checkTrackPower = true);
void Sx1ProgrammierenPr(int operation);
void ReglerFensterPr();
void ReglerSendenPr(int item);
void ReglerSlotAnzeigenPr(int what, int slot);
int KcuSystemPasstPr(int mode);
void FunktionsFensterPr();
void Sx1ZusatzfunktionenPr(int gadget);
void ZentraleSchaltenPr(int on);
void ZentraleKommandoPr(int gadget);
void GeschwindigkeitMessenPr();
void MessFensterPr();
// Window 22 opened (or refreshed) without the form's checks of name and address.
void openMeasurementWindow();
void MessAnzeigePr();
void ComPortFensterPr();

// The event loop's rows for these windows' gadgets, menu items and close boxes.
void programmingGadgetEvent(int gadget, int type);
void testControllerMenuEvent(int item);
void measurementWindowClosed();
void testControllerWindowClosed();
// Gives the speed-table cell the test controller marked a white background again and forgets it.
void testControllerForgetHighlight();
// While the test controller is open it is the form's loco's: its name box shows `name`, the
// loco driven so far gives back its KCU slot and the form's loco is logged in or driven by its
// SX1 address; a loco shown (`locoShown`) that the command station cannot drive ends it, or with
// `stayOpen` (a system or address chosen in the form) leaves it waiting, saying why, until the
// form's loco suits again.
void testControllerFollowsForm(const std::string& name, bool locoShown, bool stayOpen = false);
// Gives back the KCU slot of the loco the controller logged in, at once or when the answer to
// its log-in brings it.
void testControllerLetGo();
// The form's address was edited: the open controller shows the SX1 loco byte at the address it
// drives now.
void testControllerAddressTyped();
// The form's address confirmed (Enter, or the field left): under a KCU the open controller lets
// go of its loco and logs the one at the new address in, as browsing to it does.
void testControllerAddressConfirmed();
// The controller's slider: whether the user moved it away from where the controller last put or
// found it (noting the new position); the step typed into its text field; the program's own moves.
bool testControllerSliderMoved();
void testControllerTypedStep(int64_t typed);
void testControllerShowStep(int step);
void comPortWindowClosed();

// What window 13, 22 or 24 holds and where it stands, taken before a language switch ends the
// window, and put back when it opens again in the new language.
struct WindowContents {
    bool open = false;
    int x = 0, y = 0;
    std::vector<std::pair<int, std::string>> texts;
    std::vector<std::pair<int, int>> states;
    std::vector<std::vector<std::string>> rows;  // of a list
};
// Whether window `window` is open, and where it stands (nothing else taken yet).
WindowContents placeOfWindow(int window);
WindowContents takeComPortWindow();
void reopenComPortWindow(const WindowContents& contents);
WindowContents takeMeasurementWindow();
void reopenMeasurementWindow(const WindowContents& contents);
// The test controller (window 24) the same way: it opens again for the form's loco, where it
// stood, with its function keys shown as they were.
WindowContents takeTestControllerWindow();
void reopenTestControllerWindow(const WindowContents& contents);
// The parameter list (with its function mapping) or the CV list, taken with what they hold
// before a language switch ends them, and opened again with it afterwards.
void takeProgrammingWindows();
void reopenProgrammingWindows();

// State and helpers of those Parts that the dispatch uses.
extern int messLokAdresse;       // the measured loco's address (window 22)
extern int8_t messFensterOffen;  // window 22 open
extern int8_t comPortWindowOpen;
void ComPortUebernehmenPr(int mode);
// Button 118: the settings of window 13 taken, the interface thread started again on them.
void comPortSettingsTaken();
bool kcuPortIsType5();
void comPortBusQuestion(int port);
int AdressePruefenPr(int address, int protocol);
int KcuProtokollCodePr(int decoderSystem);
// The largest loco address the command station takes in a protocol (127 for DCC short addresses,
// 255 for MM, 9999 for SX2 and DCC long addresses); -1 for a protocol without addresses.
int kcuAddressLimit(int protocol);
// Appends a slot release (kind 2, value 0) to KcuSlotKommandoListe; the caller holds the second lock.
void kcuSlotRelease(int address, int protocol, int slot);

// ---- Decoder programming ------------------------------------------------------------------

enum DecoderProgOperation : int {
    DecoderProgAdresseLesen = 0,
    DecoderProgAdresseSchreiben = 1,
    DecoderProgParameterLesen = 2,
    DecoderProgParameterSchreiben = 3,
    DecoderProgAlleLesen = 4,
    DecoderProgParameterFenster = 5,
    DecoderProgListeUebernehmen = 6,
    DecoderProgFunktionsFenster = 7,
    DecoderProgWertEingeben = 8,
    DecoderProgFunktionenSchreiben = 9,
    DecoderProgListeSchreiben = 10,
    DecoderProgReset = 11,
    DecoderProgErkennen = 12,
    DecoderProgAlleLesenPruefen = 13,
    DecoderProgExport = 14,
    DecoderProgCvFenster = 15,
    DecoderProgCvAlleLesen = 16,
};

// The family and commands of a decoder system (state of combo 1003).
enum DecoderSystemArt : int {
    DecoderArtKeine = 0,
    DecoderArtSx2 = 1,
    DecoderArtDcc = 2,
    DecoderArtMotorola = 3
};
struct DecoderSystemWerte {
    int art = DecoderArtKeine;
    int readCommand = 0;
    int writeCommand = 0;
    std::string titlePart;
    int addressLow = 0;  // parameter or CV of the address's low part
    int addressHigh = 0;
    float progressStep = 0;
};
DecoderSystemWerte decoderSystemValues(int system);

// The window thread's side of one programming request to the interface thread: post it,
// watch for its answer, withdraw it. A withdrawn request is not sent any more, and an answer
// that arrives for it later is dropped.
struct ProgAntwort {
    int status = -1;  // answer byte 0; -1 when there is none (cancelled, failed, timed out)
    int value = 0;
    int value2 = 0;
    bool cancelled = false;  // the user pressed cancel on window 23
    bool sent = false;       // ... after the frame had gone out to the decoder
};
void progRequestPost(int selector, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3);
// True once the request has an answer or can have none any more.
bool progRequestSettled();
ProgAntwort progRequestAnswer();
// Withdraws the request; returns what the cancel found (see progRequestCancel).
ProgResult progRequestWithdraw();
// The answer of a request the user cancelled at `found`.
ProgAntwort progCancelledAnswer(ProgResult found);
// A click on the cancel button 1276 of window 23.
bool isProgressCancel(const plat::Event& e);
// Waits up to `ms` for the cancel button, keeping every other event for the event loop; true
// when it was pressed.
bool progressCancelPressed(int ms);
// A cancel ends the operation and says so (for a write whose frame had gone out: that the
// decoder may hold the value all the same). Returns whether `a` was cancelled.
bool endedByCancel(const ProgAntwort& a, bool write = false);

// How long the window thread waits for one answer before it counts as failed.
constexpr int kProgAnswerLimitMs = 20000;

// The progress value shown by bar 1192 of window 23.
extern float progFortschritt;
void progressShow();

void FortschrittFensterPr(const std::string& first, const std::string& second, int cancel);
void FormularSperrenPr(int state);
void ParameterDirektSchreibenPr(int32_t parameter, int32_t value, int32_t flag);
void FunktionsZuordnungKlickPr(int window, int message, int64_t wParam, int64_t lParam);

// Programming on the main track: recorded, never carried out.
struct HauptgleisAuftragDaten {
    uint8_t kind = 0;  // 122 SX2, 123 DCC short address, 124 DCC long address
    uint8_t address1 = 0, address2 = 0;
    uint8_t parameter1 = 0, parameter2 = 0;
    uint8_t value = 0;
    uint8_t reserved[4] = {};
};
extern std::vector<HauptgleisAuftragDaten> HauptgleisAuftragListe;

// Row of list 1264 holding "Par 061", and whether window 27 took the stored values.
extern int32_t FunktionsStartZeile;
extern uint8_t FunktionsQuelleGespeichert;

// Shared by the operations' files.
const std::string& progText(int number);
std::string upperTitle(int uiText);
void programmingFailure(int uiText, const std::string& code);
// Takes the bus write queue's lock by tries (takeFirstLockPumping) and appends the writes to
// bus 0 (address, value) under one holding of the lock.
void queueBusWrites(std::initializer_list<std::pair<int, int>> addressValues);
// Pauses until `ms` have passed on the millisecond clock; events stay queued for the loop.
void waitEventsMs(int ms);
// 201 pauses of 2 ms; events stay queued for the loop.
void programmingPause();
// One request of the request cycle with its waits; the answer's status is -1 after a cancel
// or a time-out. `title2` is the second title part of window 23.
struct ProgWarten {
    std::string title1;
    std::string title2;
    bool cancelButton = true;
    bool openWindow = true;
    int eventWaitMs = 10;
    float step = 0;
    float startValue = 0;
    int preWaits = 0;    // event waits before the answer loop ...
    int preWaitMs = 0;   // ... each up to this long (0: eventWaitMs)
    int barMaximum = 0;  // 0 keeps the bar's range
};
ProgAntwort progRequestRun(int selector, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3, const ProgWarten& w);
// The waiting part alone, for a request already posted.
ProgAntwort progRequestAwait(const ProgWarten& w);
// A read or write of parameter or CV `number` with the system's commands and title.
ProgAntwort progRead(const DecoderSystemWerte& s, int number, int digits = 3);
ProgAntwort progWrite(const DecoderSystemWerte& s, int number, int value, int digits = 4);

// SX1 programming through the central's registers; 1 on success.
int Sx1ProgModusPr();
int Sx1LesenPr();
int Sx1SchreibenPr();
int Sx1QuittungWartenPr();
void Sx1ProgEndePr();

// Operations in their own files.
void programmingListOperation(int operation, const DecoderSystemWerte& s);
void programmingValueWindow(const DecoderSystemWerte& s);
void decoderIdentification(const DecoderSystemWerte& s);
