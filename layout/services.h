// What the layout code, the worker and the shared helpers need from the program around them:
// language texts, boxes and questions, the bus image, the main window's status bar, toolbar
// and scroll area, reports to the server. layout/ links no widget code, so every program
// connects these at start with one call (connectProgramServices, common/program_services.h).
// A service left unset does the least, as its comment says; the call helpers below apply
// that default, so callers never test a field themselves.
//
// Threads: the fields are set on the window thread before the worker starts and only read
// afterwards, from both threads; each connected form says itself how it reaches the widgets.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layout/message_text.h"

// Size of the screen, used to bring stored windows back onto it and to size the pages.
struct ScreenMetrics {
    int width = 1920;
    int height = 1080;
    int virtualWidth = 1920;
    int virtualHeight = 1080;
    int monitors = 1;
};

struct ProgramServices {
    // Language text n of the program's language file. Unset: the built-in German word for
    // the few texts the layout code shows (29, 30, 201..209), else "".
    std::function<std::string(int n)> text;
    // A box with an OK button, `error` with the error icon; from another thread than the
    // window thread it is shown later without holding the caller. Unset: "caption: text"
    // goes to the library log (plat::logMessage).
    std::function<void(const std::string& caption, const std::string& text, bool error)> messageBox;
    // A yes/no question, true = Yes; asked only on the window thread (elsewhere it is logged
    // and answered No). Unset: No.
    std::function<bool(const std::string& caption, const std::string& text)> askYesNo;
    // Where a log line shows: the status bar's message field and, when `toList`, the message
    // window's list. Called on any thread. Unset: not shown.
    std::function<void(const std::string& line, bool toList)> logLine;
    // Logs a message as the program logs its messages (ProtokollMeldungPr). Unset: the text
    // goes to the library log (plat::logMessage).
    std::function<void(const MessageText& text)> logMessage;
    // The message field alone, shown anew (a language switch). Unset: nothing.
    std::function<void(const std::string& line)> logField;

    // Value 0..255 of the bus image at bus 0..8, address 0..128. Unset: 0.
    std::function<int(int bus, int address)> busValue;
    // The bus is in use (assigned to an interface). Unset: no bus is in use.
    std::function<bool(int bus)> busInUse;
    // Worker command "send bus data" (bus, address, value, source) through the command
    // queue. Unset: dropped.
    std::function<void(int bus, int address, int value, int source)> queueBusWrite;

    // Window message 1166 (FensterMeldung) to the main window, from any thread: sub-code and
    // value. Unset: dropped.
    std::function<void(int subCode, int64_t value)> postMainWindowMessage;
    // Text / picture of a field of the main window's status bar. Unset: nothing.
    std::function<void(int field, const std::string& text)> statusText;
    std::function<void(int field, int picture)> statusPicture;
    // Page text in status bar field 0, centred; false when there is no status bar. Unset: false.
    std::function<bool(const std::string& text)> showPageStatus;
    // State of a toolbar button (5 track power, 7 timetable, 18 signals follow blocks).
    // Unset: nothing.
    std::function<void(int button, int state)> toolbarButton;
    // Toolbar button 5 (track power) is down. Unset: false.
    std::function<bool()> trackPowerOn;
    // Shift is held at this moment (overrides a refusal). Unset: false.
    std::function<bool()> shiftHeld;
    // A beep (frequency in Hz, duration in ms). Unset: silence.
    std::function<void(int hz, int ms)> beep;
    // Scroll position of the main window's diagram area. Unset: nothing.
    std::function<void(int x, int y)> setScrollPosition;
    // The main window is the active window. Unset: true.
    std::function<bool()> mainWindowActive;
    // The screen the program runs on. Unset: ScreenMetrics{} (1920 x 1080, one monitor).
    std::function<ScreenMetrics()> screen;

    // The route combo of the toolbar: the items of every defined route. Unset: nothing (the
    // route reader keeps the items in routeComboEntries either way).
    std::function<void(const std::vector<std::string>& items)> fillRouteCombo;
    // One line for the address usage list. Unset: appended to addressListLines.
    std::function<void(const std::string& line)> addAddressListLine;
    // Loco name shown in controller n's loco field; false when that field does not exist.
    // Unset: false.
    std::function<bool(int controller, std::string& name)> controllerLocoField;
    // The sequence and action the timetable works on, named in a failed loco lookup's report.
    // Unset: 0 and 0.
    std::function<void(int& sequence, int& action)> timetablePosition;

    // Reports to the server: a signal without an address of its own (aspect), a changed LED
    // state, a changed display text. The connected forms send only while logged in; the LED and
    // display reporters give false when their report could not go out (then it is not taken as
    // the state last reported). Unset: not reported.
    std::function<void(int signal, int aspect)> reportSignal;
    std::function<bool(int led, int state)> reportLed;
    std::function<bool(int display, const std::string& text)> reportDisplayText;
    // A state notification for the handhelds (code 120 turnout, 121 signal, 122 push button,
    // 123 LED, 125 block; object number; state), queued after the object is drawn. Called on
    // either thread. Unset: dropped.
    std::function<void(int code, int object, int state)> handheldNotification;

    // The timetable editor's screen. The main window's title. Unset: nothing.
    std::function<void(const std::string& title)> windowTitle;
    // The open-file and save-file requesters (title, default file, pattern text): the chosen
    // path, "" when cancelled. Unset: "".
    std::function<std::string(const std::string& title, const std::string& file, const std::string& pattern)>
        openFileRequester;
    std::function<std::string(const std::string& title, const std::string& file, const std::string& pattern)>
        saveFileRequester;
    // A box with a warning icon and an OK button. Unset: logged as the message box is.
    std::function<void(const std::string& caption, const std::string& text)> warningBox;
    // Shows the current sequence again after the timetable was written or read: the grid,
    // the sequence field and chooser, the selected row scrolled into view. Unset: nothing.
    std::function<void()> showTimetable;

    // The program's own operation lists: made anew with the layout lists at start, and
    // emptied with the layout (the pending bus writes among them). Unset: nothing.
    std::function<void()> createOperationLists;
    std::function<void()> clearOperationLists;

    // The program's own first steps of the index build after a diagram is read, run before
    // the address index is made from the raw registrations: the desk registers its locos, the
    // editor sets the blocks' oversize flags (its closing steps: diagramIndexLastSteps,
    // layout/address_index.h). Unset: the locos are registered.
    std::function<void()> diagramIndexSteps;

    // The editors draw the diagram as edited, without operating states: their own forms of
    // the whole-diagram drawing (BildZeichnenPr, BildNeuZeichnenPr) and of the single turnout
    // and push-button drawers (WeichenZeichnenEinzelnPr, TasterZeichnenEinzelnPr) take the
    // place of the desk's, with the same arguments. Unset: the desk's forms.
    std::function<int()> drawWholeDiagram;
    std::function<int()> redrawWholeDiagram;
    std::function<int(int turnout, int ownDrawing, int settled, int coloured)> drawTurnoutSingle;
    std::function<int(int button, int ownDrawing)> drawButtonSingle;
};

extern ProgramServices services;

// What the unset services keep, so that a program without a view (and the tests) can see
// the results.
extern std::vector<std::string> routeComboEntries;
extern std::vector<std::string> addressListLines;

// ---- calls with their unset defaults ------------------------------------------------------
std::string languageText(int n);
void showMessageBox(const std::string& caption, const std::string& text);
void showErrorBox(const std::string& caption, const std::string& text);
bool askYesNo(const std::string& caption, const std::string& text);
void showLogLine(const std::string& line, bool toList);
// Logs a message through the program's log (the logMessage service).
void showMessageLine(const MessageText& text);
// A log line of a message kept as its parts: `lead` (the time and " - ") and the message.
void showLogLine(const std::string& lead, const MessageText& text, bool toList);
// 0 also when bus or address lie outside 0..8 / 0..128.
int busImageValue(int bus, int address);
bool busInUse(int bus);
void queueBusWrite(int bus, int address, int value, int source);
void postMainWindowMessage(int subCode, int64_t value);
void setStatusText(int field, const std::string& text);
void setStatusText(int field, const MessageText& text);
// The status bar's texts and its message field shown again in the current language, from
// the parts they were written with (after a language switch).
void showStatusTextsAgain();
void setStatusPicture(int field, int picture);
bool showPageStatus(const std::string& text);
void setToolbarButton(int button, int state);
bool trackPowerOn();
bool shiftHeld();
void beepSound(int hz, int ms);
void setDiagramScrollPosition(int x, int y);
bool mainWindowActive();
void timetablePosition(int& sequence, int& action);
ScreenMetrics screenMetrics();
void fillRouteCombo(const std::vector<std::string>& items);
void addAddressListLine(const std::string& line);
bool controllerLocoField(int controller, std::string& name);
void reportSignal(int signal, int aspect);
// True when the state is reported (or nothing reports it): it is then the state last reported.
bool reportLed(int led, int state);
bool reportDisplayText(int display, const std::string& text);
// Codes of the handheld notifications the drawing queues.
constexpr int kHandheldTurnout = 120, kHandheldSignal = 121, kHandheldButton = 122, kHandheldLed = 123,
              kHandheldBlock = 125;
void queueHandheldNotification(int code, int object, int state);
void createOperationLists();
void clearOperationLists();
void setMainWindowTitle(const std::string& title);
std::string openFileRequest(const std::string& title, const std::string& file, const std::string& pattern);
std::string saveFileRequest(const std::string& title, const std::string& file, const std::string& pattern);
void showWarningBox(const std::string& caption, const std::string& text);
void showTimetableAgain();
