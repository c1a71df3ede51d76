// The timetable_editor folder holds Cadelvin, the timetable editor: its frame (this header),
// model, grids, commands, files, old-version import and preferences.
//
// The timetable editor's frame: program entry, start-up, main window, event loop and end.
//
// Views: no operation refills a window after it changes the timetable. The main loop (and the
// search's loop beside it) handles each event and then brings every open view up to date at one
// point (fahrplanHandleEvent, views::refreshViews): the grid, the choosers, the spin, the title,
// the menu and the windows bound to a sequence or a layout each compare what they show with a
// fresh showing and change what differs. A new view joins in registerEditorViews
// (editor_views.h). Dialogs with OK and cancel are modal; no loop throws an event away.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Window and gadget numbers of the main window.
constexpr int kEditorWindow = 0;
constexpr int kJumpTargetWindow = 58;
constexpr int kStartNoticeWindow = 68;
constexpr int kActionGrid = 436, kSequenceSpin = 437, kSequenceChooser = 438, kActionNumber = 439;
constexpr int kLocoChooser = 440, kGroupPanel = 443, kCommandPanel = 444, kHelpPanel = 445;
constexpr int kCommentCheck = 489, kRoutesCheck = 490;
// The labels beside the sequence, the action number and the loco name.
constexpr int kSequenceLabel = 491, kActionLabel = 492, kLocoLabel = 493, kNameLabel = 494;
constexpr int kEditorMenu = 0, kEditorToolBar = 0, kGroupBar = 1, kEditorStatusBar = 0;

// The picture strips the installation ships: the tool bar's 19 by 21 cells (cell n is image n)
// and the letter strip's 19 by 18 cells ("A" to "Z", then the empty picture of a row without
// action).
constexpr const char* kToolStripFile = "Cadelvin_Werkzeugleiste.png";
constexpr const char* kLetterStripFile = "Cadelvin_Buchstaben.png";
constexpr int kToolCellW = 19, kToolCellH = 21, kLetterCellW = 19, kLetterCellH = 18;

// The choice lists of the grid's cell editors, items separated by line feeds.
struct ChoiceLists {
    std::string locos, blocks, tests, turnouts, signalStates, comparisons, buses, weekdays;
};
extern ChoiceLists AuswahlListen;
// The sound files ("*.wav" in the sound folder) and the timetable files ("*.fp3" in the timetable
// folder) as the folders hold them now, in directory order: their lists are made as they open.
std::string soundChoices();
std::string timetableChoices();
extern bool fahrplanEnded;
// Starts the launcher at the end; tests replace it.
extern std::function<void()> fahrplanLauncherStart;

int FahrplanStartPr();
int FahrplanMainPr();
// Main procedure steps 1 to 14; false when window 0 could not be opened (the end has run).
bool fahrplanStartUp();
// Waits up to `timeoutMs` for one event and handles it (fahrplanHandleEvent).
void fahrplanLoopStep(int timeoutMs);
// Handles the event just fetched as the main loop does, then brings every open view up to date
// (the one point where they follow their data; see timetable_editor/editor_views.h).
void fahrplanHandleEvent(int event);
// Main procedure end steps 2 and 3: the sequence rows, then the launcher.
void fahrplanFinish();
int FahrplanGadgetsErstellenPr();
// Gives every text window 0 shows the current language: tool bar, grid titles, labels, check
// boxes, group and command buttons with their tooltips, and the choice lists of the grid.
void renewEditorTexts();
// The texts of the windows open beside the editor's, renewed after a language switch.
void renewOpenWindowTexts();
int FahrplanBeendenPr();
// Shows the command bar of the group letter in panel 444 and hides the others (0: none).
void showCommandBar(int letter);
// The menu number a command or group button of the bottom panels stands for; 0 for other
// gadgets.
int barButtonMenuNumber(int gadget);
int SprungzielFensterSchliessenPr();
// The items of loco chooser 440: each loco of the list, its name padded to 15 and its format.
std::vector<std::string> locoChooserItems();
// The user is typing into field `gadget` of window 0: it has the keyboard, or what was typed
// there waits to be handled (until the field is left).
bool fieldInUse(int gadget);
// The refresh after a save: the sequence shown again, spin 437 and chooser 438 set, and the
// grid back on `row` (scrolled into view with rows below it), which stays the current row.
void showSequenceAtRow(int row);
int SprungzielAnzeigeUmschaltenPr();
