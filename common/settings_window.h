// The settings window (window 13): opening it with the interface set-up, and what it does with
// the user's input (limits, colours, taking the settings over). The desk, the diagram editor
// and the launcher build the same window; they differ in a few gadget numbers and in what
// taking the settings over means for the program beyond the preferences (the desk restarts
// its worker and redraws its diagram), which each program hands in as SettingsWindowHooks.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int kSettingsWindow = 13;

// Gadget numbers that differ between the programs: the device-list button, and the run that
// holds the turnout-switching colour's preview, buttons, help button and end-of-run check
// (the desk's 672..680).
struct SettingsNumbers {
    int deviceButton = 669;
    int firstExtra = 672;
    // The desk's number n of that run, in this program.
    int extra(int deskNumber) const { return firstExtra + (deskNumber - 672); }
};
constexpr SettingsNumbers kDeskSettingsNumbers{669, 672};
constexpr SettingsNumbers kEditorSettingsNumbers{435, 879};
constexpr SettingsNumbers kLauncherSettingsNumbers{435, 438};
void setSettingsNumbers(const SettingsNumbers& numbers);
const SettingsNumbers& settingsNumbers();

// What only the program itself does around the window. Every member may be empty.
struct SettingsWindowHooks {
    std::function<bool()> timetableRunning;             // opening is refused while it runs
    std::function<void(bool down)> toolbarButton;       // the program's settings button (27)
    std::function<std::string()> currentLayoutFile;     // shown when AutoLoadBWS is empty
    std::function<std::string()> currentTimetableFile;  // shown when AutoLoadFP3 is empty
    std::function<int()> pageCount;                     // pages of the layout (AutoLoadBld)
    std::function<void()> stopWorker;                   // taking over: stop the background thread
    std::function<bool()> workerStopped;                // closing: is it stopped (then started again)?
    std::function<void()> startWorker;                  // and start it again
    std::function<void()> redrawDiagram;                // the whole diagram in the new colours
    std::function<void()> repaintDiagramArea;           // the window closed without taking over
    // A change of the colour table, which a drawing on another thread reads: run where no
    // drawing is under way (unset: at once).
    std::function<void(const std::function<void()>& change)> changeColours;
    // Taking over: `changed` when the server's name or port changed (a program reconnects a
    // link that is down also when they did not).
    std::function<void(bool changed)> serverTakenOver;
    // A program's own take-over (confirm 1, cancel 0) in place of the desk's.
    std::function<int(int mode)> takeOver;
};
void setSettingsWindowHooks(const SettingsWindowHooks& hooks);
// The views of the window (common/views.h): its title in the settings language, each port's
// interface types and, for the type chosen in it, its baud rates; the clients of the shared
// settings.
// Every program that opens the window adds them at its start.
void addSettingsWindowViews();

// Set while the window is open (the timetable switch does not switch meanwhile).
extern std::atomic<bool> settingsWindowOpen;

// Toggles the window (probes the ports first). Returns 0, or the refusal box's result.
int SchnittstellenFensterPr(int owner);
// Mode 1 takes the values over, mode 0 closes without. Returns 0.
int EinstellungenUebernehmenPr(int mode);
// The pieces a program's own take-over is built of. The signal time: digits with at most one
// point, below 10.
bool signalTimeFromText(const std::string& text, float& value);
// Every gadget of the window into its settings variable (the signal time given).
void takeOverSettingsValues(float sigZeit);
// Stores the window's place, closes it, clears the open flag and releases the program's button.
// Like every close but a confirm's, it gives back the colours the colour buttons changed (and
// redraws the diagram in them).
void closeSettingsWindow();
// A program's end, while the window is open and holds input not taken over since it opened:
// asks whether to take it over. Yes runs `confirm`, the program's own OK (false: a value was
// refused and the window stays open), No drops the input. The window is closed unless the
// program keeps running (Cancel, or a refused value): then it returns false.
bool settingsEndQuestion(const std::string& caption, const std::function<bool()>& confirm);
// After a language switch: the open window is built anew in the language now chosen, at its
// place, with what was entered and not yet taken over (a port's interface chosen before gets
// that interface's rates). Nothing happens while it is closed.
void reopenSettingsWindowKeepingInput(int owner);
const SettingsWindowHooks& settingsWindowHooks();
// Keeps the timer corrections 155..157 within their limits while typed. Returns 0.
int EinstellungenSpinGrenzenPr(int gadget);
// Choose (120..126, 674) or default (127..133, 675) button of a diagram colour. Returns 0.
int FarbeWaehlenPr(int gadget);
// Paints the colour previews. Returns 0.
int FarbVorschauPr(int flag);
// The system colour dialog with the run's 16 custom colours; -1 when cancelled.
int32_t FarbDialogPr(int32_t colour, int32_t* customColours);
// A used box 166..173 changed: moves the used buses to a KCU port. Returns 0.
int KcuBusUmstellenPr(int gadget);
// Enables the per-port gadgets (server mode) or disables them (client mode). Returns 0.
int ComPortGadgetsFreigebenPr(int enable);
// The preview of the line widths on tab 3 (gadget 141), from the widths in 145 and 146.
void paintLineWidthPreview();
// The serial devices of this computer, one a line: device, description, USB ids. There is no
// device manager to start: the device button shows this list in a box.
std::string serialDeviceListText();
void showSerialDevices();
