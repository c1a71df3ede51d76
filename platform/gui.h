// The platform folder stands in for the operating system: its core (files, text, clock, images,
// fonts, sound, speech, serial ports, TCP, processes, threads) links Qt without widgets, and its
// GUI library (the gui_* files, this header first) is the only code that touches Qt Widgets.
//
// Numbered windows, gadgets, menus, toolbars, status bars, requesters and the one event queue,
// on Qt Widgets.
//
// Threads: widgets live on the GUI thread (the one that called initGui). Every call below may
// be made from any thread unless it says otherwise. A call from another thread is queued to
// the GUI thread in call order and returns at once; getters answer from a copy of each
// gadget's text and state that the layer keeps (updated by setters and by the user's input),
// so a worker never waits for the GUI thread. Only the requesters block their caller until
// answered (see there).
//
// Numbers: windows, gadgets, menus, toolbars, status bars and timers are addressed by the
// numbers the callers choose. Gadget numbers are unique program-wide. Menu and toolbar items
// share one number space: both give a menu event with the item number. An unknown number is
// a no-op (getters give 0 / "" / false), never a crash.
//
// Colours are 0x00BBGGRR (plat::Colour of image.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"

class QFont;
class QImage;
class QKeyEvent;

namespace plat {

// ---- Application --------------------------------------------------------------------------

// Creates the QApplication (argc/argv must outlive it) and the layer's GUI-thread context; when
// a QApplication exists already the layer uses it. Returns false when called a second time.
// Everything else in this header works after it.
bool initGui(int& argc, char** argv);
// Ends the layer: closes every window and clears all registries (the QApplication stays).
void shutdownGui();
bool guiReady();
bool isGuiThread();
// Runs `fn` on the GUI thread: at once when called there, else queued in call order.
void runOnGuiThread(std::function<void()> fn);

// ---- Windows ------------------------------------------------------------------------------

enum WindowFlag : int {
    WinSystemMenu = 0x1,  // close box
    WinTitleBar = 0x2,    // caption
    WinSizeGadget = 0x4,  // sizing frame; without it the window has a fixed size
    WinMinimizeGadget = 0x8,
    WinMaximizeGadget = 0x10,
    WinMaximize = 0x20,         // open maximised
    WinInvisible = 0x40,        // open hidden
    WinScreenCentered = 0x80,   // centred on the primary screen
    WinWindowCentered = 0x100,  // centred on the parent window
    WinTool = 0x200,            // tool window (small caption, no task-bar button)
    WinStayOnTop = 0x400,
    WinBorderless = 0x800,
    WinMinimize = 0x1000,  // open minimised
    // Modal: while it is open the program's other windows take no input (the window system
    // shows them as blocked), so that nothing the user does there waits unseen behind it.
    WinModal = 0x2000,
};
// The window states as stored in the preference files.
constexpr int WindowStateNormal = 0;
constexpr int WindowStateMaximized = 16777216;
constexpr int WindowStateMinimized = 536870912;

// The program's main window. Every other window the program opens while it exists, and every
// requester, is owned by it (transient for it): it stays above the main window and goes with
// it; "topmost" lifts a window above other programs' windows only, never above its owned
// windows. -1 (the start) means none: windows are then owned by their parentNr alone.
void setMainWindow(int nr);
// What an editable field says when it refuses a typed or pasted character that no file of the
// suite can store (outside cp1252); asked once at each refusal, so it follows a language switch
// (a program may tell it in its status line as well).
void setRefusedCharacterWord(std::function<std::string()> word);
int mainWindow();
// The window that owns window `nr` (-1 for none or an unknown number).
int windowOwner(int nr);

// Opens window `nr` at the outer position (x, y) with the inner (client) size w x h. The
// window's client area is the gadget list for gadgets created afterwards. It is owned by the
// main window (above); `parentNr` >= 0 makes it also close with that window, and owned by it
// where there is no main window. A window of that number already open is closed first, and a
// window closes with the windows it owns. False when the number is negative or the size not
// positive.
bool openWindow(int nr, int x, int y, int innerW, int innerH, const std::string& title, int flags,
                int parentNr = -1);
void closeWindow(int nr);
bool windowExists(int nr);
void setWindowTitle(int nr, const std::string& title);
std::string windowTitle(int nr);
int windowX(int nr);       // outer left, screen coordinates
int windowY(int nr);       // outer top
int windowWidth(int nr);   // inner (client) width
int windowHeight(int nr);  // inner (client) height
// Height of the window's menu bar (0 without one); asked on the window thread.
int windowMenuBarHeight(int nr);
// Left and top frame size: client origin minus the outer top-left (right = bottom = left).
int windowFrameLeft(int nr);
int windowFrameTop(int nr);
// The caption with its border as the window manager framed the window (0 while it is not framed,
// and on a platform without frames).
int windowFrameCaption(int nr);
int windowState(int nr);  // WindowStateNormal / Maximized / Minimized
void setWindowState(int nr, int state);
void showWindow(int nr, bool visible);
bool windowVisible(int nr);
void maximizeWindow(int nr);
// Raises and activates the window; the windows it owns are raised above it again.
void activateWindow(int nr);
// Number of the active window of this program, -1 when none is active.
int activeWindow();
void setWindowTopmost(int nr, bool onTop);
// Sets the inner size; -1 keeps that dimension.
void resizeWindow(int nr, int innerW, int innerH);
// Moves the outer top-left; the size stays.
void moveWindow(int nr, int x, int y);
void setWindowBackground(int nr, Colour colour);
// Makes later gadgets go into window `nr` (top level, not inside a container).
bool useGadgetList(int windowNr);
int currentGadgetListWindow();
// Marks window `nr`'s area for repainting (the whole client area).
void redrawWindow(int nr);

// Window procedure: when set, the messages WM_SIZE (5), WM_COMMAND (273) and WM_NOTIFY (78) are handed to it
// on the GUI thread as they happen (also inside nested loops) instead of entering the queue. Its return value
// is ignored. Pass an empty function to route them to the queue again.
using WindowCallback = std::function<void(int window, int message, std::int64_t wParam, std::int64_t lParam)>;
void setWindowCallback(WindowCallback cb);
// The window procedure set now (GUI thread), so that a new one can hand on what it does not handle.
WindowCallback windowCallback();
// A procedure of window `window`'s own: its messages go there instead of to the program's
// procedure, whatever that is set to later; it ends when the window closes. An empty function
// hands the window back to the program's procedure.
void setWindowCallback(int window, WindowCallback cb);

// ---- Gadgets ------------------------------------------------------------------------------

enum class GadgetKind : int {
    None = 0,
    Text,
    String,
    Button,
    CheckBox,
    Option,
    Combo,
    ListView,
    Spin,
    TrackBar,
    Image,
    ScrollArea,
    Panel,
    Frame,
    Editor,
    Progress,
    FolderTree,
};

// Creation flags (one set for all kinds; each kind reads its own).
enum GadgetFlag : int {
    GfCenter = 0x1,                  // text, string: centred
    GfRight = 0x2,                   // text, string: right aligned
    GfBorder = 0x4,                  // text, string, image: bordered
    GfNumeric = 0x8,                 // string, editable combo: digits only
    GfReadOnly = 0x10,               // string, editor
    GfPassword = 0x20,               // string
    GfDefault = 0x40,                // button: default button (Return presses it)
    GfToggle = 0x80,                 // button: stays down when clicked
    GfEditable = 0x100,              // combo: editable text; else a drop-down list
    GfSorted = 0x200,                // combo: items kept sorted
    GfGridLines = 0x400,             // list view
    GfFullRowSelect = 0x800,         // list view
    GfCheckBoxes = 0x1000,           // list view: a check box per row
    GfAlwaysShowSelection = 0x2000,  // list view
    GfMultiSelect = 0x4000,          // list view
    GfNoHeader = 0x8000,             // list view
    GfVertical = 0x10000,            // track bar, progress
    GfTicks = 0x20000,               // track bar
    GfDisabled = 0x40000,            // created disabled
    GfChecked = 0x80000,             // check box / option / toggle: created ticked / down
    GfNoAccessKey = 0x100000,        // button: its "&" letter is underlined, but Alt+letter is the
                                     // program's key to handle, not a click of the button
    // editable combo: an entry is chosen from the open list only; Up, Down, Page Up and Page Down
    // are the window's keys and the wheel leaves the closed combo as it is
    GfChosenFromOpenList = 0x200000,
    // spin: the arrow keys are the window's (its own keys step through them); typing and the
    // other editing keys stay the field's. Track bar: the arrow keys are the window's only
    GfWindowArrows = 0x400000,
};

// Gadget creators: (nr, x, y, w, h) in the current gadget list's coordinates. A gadget of that
// number that exists already is freed first. False when there is no current gadget list or nr
// is negative (but for -1 given to a text or frame gadget, below).
// Text and frame gadgets may be made with the number -1: they get a number of their own from
// kFirstUnnumberedGadget on.
constexpr int kFirstUnnumberedGadget = 1000000;
//
// A combo box's given height is that of its open list; the closed box is one line high. A
// caption that does not fit its gadget in the gadget's font is set in a smaller size of it.
bool textGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags = 0);
bool stringGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags = 0);
bool buttonGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags = 0);
// A button showing a picture (no text).
bool buttonImageGadget(int nr, int x, int y, int w, int h, const QImage& picture, int flags = 0);
bool checkBoxGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags = 0);
// Options created one after another without other gadgets between them form one group.
bool optionGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags = 0);
bool comboGadget(int nr, int x, int y, int w, int h, int flags = 0);
// List view with a first column (title, width); more with addListColumn.
bool listViewGadget(int nr, int x, int y, int w, int h, const std::string& firstTitle, int firstWidth,
                    int flags = 0);
bool spinGadget(int nr, int x, int y, int w, int h, int minimum, int maximum, int flags = 0);
bool trackBarGadget(int nr, int x, int y, int w, int h, int minimum, int maximum, int flags = 0);
// Image gadget showing numbered image `imageNr` (image.h; -1 = none). Repaints on its own when
// that image reports a change, limited to the changed rectangle: initGui installs the image
// table's change hook (setImageChangedHook) for this, so programs must not replace it.
bool imageGadget(int nr, int x, int y, int w, int h, int imageNr, int flags = 0);
// Scroll area with inner size innerW x innerH and scroll step `step`. It becomes the current
// gadget list (gadgets created next go inside it) until closeGadgetList().
bool scrollAreaGadget(int nr, int x, int y, int w, int h, int innerW, int innerH, int step = 10,
                      int flags = 0);
// Panel with tabs; it becomes the current gadget list: addPanelTab makes later gadgets go into
// that tab, until closeGadgetList().
bool panelGadget(int nr, int x, int y, int w, int h, int flags = 0);
bool frameGadget(int nr, int x, int y, int w, int h, const std::string& title, int flags = 0);
bool editorGadget(int nr, int x, int y, int w, int h, int flags = 0);
bool progressGadget(int nr, int x, int y, int w, int h, int minimum, int maximum, int flags = 0);
// Tree of the computer's folders (files are not shown). Its text is the chosen folder's path
// ending in '/' ("" while none is chosen); a click on a folder gives EtLeftClick, a choice by
// keyboard EtChange.
bool folderTreeGadget(int nr, int x, int y, int w, int h, int flags = 0);
// Chooses `folder` in the tree (expanded and scrolled into view) and makes it the text; a
// folder that does not exist leaves the tree unchosen and the text "". No event.
void setFolderTreePath(int nr, const std::string& folder);
// Opens `folder` in the tree (expanded, scrolled to the top of the view) without choosing it:
// the text stays as it is. No event.
void showFolderTreeFolder(int nr, const std::string& folder);
// Gadgets go into container gadget `nr` (scroll area; panel tab `tab`, -1 = its last tab).
bool openGadgetList(int nr, int tab = -1);
// Back to the enclosing list (the window at the outermost level).
void closeGadgetList();

void freeGadget(int nr);
bool gadgetExists(int nr);
GadgetKind gadgetKind(int nr);
int gadgetWindow(int nr);  // -1 when it does not exist
void disableGadget(int nr, bool disabled);
bool gadgetEnabled(int nr);
void hideGadget(int nr, bool hidden);
bool gadgetVisible(int nr);
void setActiveGadget(int nr);                           // keyboard focus
int activeGadget();                                     // gadget with the focus, -1 when none of ours
void resizeGadget(int nr, int x, int y, int w, int h);  // -1 keeps that value
int gadgetX(int nr);
int gadgetY(int nr);
int gadgetWidth(int nr);
int gadgetHeight(int nr);
// Plain tooltip (empty removes it).
void setGadgetToolTip(int nr, const std::string& text);
// Balloon tooltip with a title (bold) above the text; icon 0 none, 1 info, 2 warning, 3 error.
void setGadgetBalloonToolTip(int nr, const std::string& title, const std::string& text, int icon = 0);
std::string gadgetToolTip(int nr);
// Font by numbered font (fonts.h); false when the font does not exist.
bool setGadgetFontNr(int nr, int fontNr);
void setGadgetFont(int nr, const QFont& font);
void setGadgetFrontColour(int nr, Colour colour);
void setGadgetBackColour(int nr, Colour colour);
// Text: label, string, button, check box, option, frame title, combo edit text, editor, spin
// (its number as text), panel (current tab's caption), list view (text of the selected row).
void setGadgetText(int nr, const std::string& text);
std::string gadgetText(int nr);
// The number typed into the gadget, read as numberInText (text.h) reads it.
int64_t gadgetNumber(int nr);
// State: check box/option/toggle 0/1; combo, list view: selected index (-1 none); spin, track
// bar, progress: value (bounded by the range); panel: current tab; scroll area: nothing (use
// the scroll calls); image gadget: the image number shown.
void setGadgetState(int nr, int state);
int gadgetState(int nr);
// Spin: shows `text` while its state stays as it is (a value shown in other units, as "0.2"
// for state 2); gadgetText then gives that text. Setting the state or a text with
// setGadgetText shows the number again.
void setSpinText(int nr, const std::string& text);
// Range of spin, track bar, progress.
void setGadgetRange(int nr, int minimum, int maximum);
// The most characters the user can type or paste into a string or an editable combo (0: no
// limit). It bounds typing only: a longer text the program sets is shown and read back whole.
void setStringMaxLength(int nr, int maxLength);
int stringMaxLength(int nr);  // 0 when the field has no limit
// Characters a string field, an editable combo or an editor refuses besides those no file can
// store (the separator of the file its value goes into): typed, pasted, dropped or composed,
// they are refused in the same way, with the program's refusal word. Empty: none.
void setRefusedCharacters(int nr, const std::string& characters);
void setStringReadOnly(int nr, bool readOnly);

// Items of combo, list view (rows; columns separated by character 10) and panel (tabs).
// position -1 appends; 0 inserts at the top. A position past the end appends.
void addGadgetItem(int nr, int position, const std::string& text, int imageNr = -1);
// Combo: the texts appended in one insertion (a list of thousands of numbers is filled at
// once); as addGadgetItem with position -1 each, which a sorted combo or other gadget gets.
void appendComboItems(int nr, const std::vector<std::string>& texts);
// List view: rows[first..] appended at once, row i with the back colour `even` or `odd` by its
// position; the view takes them in one insertion, as a list of many thousand rows is filled.
void appendListRows(int nr, const std::vector<std::string>& rows, size_t first, Colour even, Colour odd);
void removeGadgetItem(int nr, int position);
void clearGadgetItems(int nr);
int countGadgetItems(int nr);
// Item text: combo item, list row column `column`, panel tab caption.
std::string gadgetItemText(int nr, int item, int column = 0);
// List view row `item`'s first `columns` cells joined by character 10 (missing cells empty).
std::string gadgetItemCells(int nr, int item, int columns);
void setGadgetItemText(int nr, int item, const std::string& text, int column = 0);
// List view check box state of a row (0/1); set from code gives no event.
int gadgetItemState(int nr, int item);
void setGadgetItemState(int nr, int item, int checked);
void setGadgetItemBackColour(int nr, int item, Colour colour);
void setGadgetItemFrontColour(int nr, int item, Colour colour);
// List view: the text colour of one cell only.
void setGadgetItemCellFrontColour(int nr, int item, int column, Colour colour);

// List view columns. align: 0 left, 1 centre, 2 right.
void addListColumn(int nr, int position, const std::string& title, int width, int align = 0);
int countListColumns(int nr);
// A list view column's title, set anew (a language switch); the column widens when the new
// title needs more room.
void setListColumnTitle(int nr, int column, const std::string& title);
// Widens a list view's column to what its title and its rows' texts need, taking the width the
// list's free room lacks from the columns right of it, as far as they have room beyond their own
// titles.
void fitListColumnToItems(int nr, int column);
// Alignment of a list view column's cells, column 0 included (0 left, 1 centre, 2 right);
// rows added later keep it.
void setListColumnAlignment(int nr, int column, int align);
// Header pictures of a list view: a picture appended to the list's own picture list (its
// index, -1 when the gadget or image does not exist), the picture index a column header shows,
// and that index read back (-1 when the gadget does not exist).
int addListHeaderPicture(int nr, int imageNr);
void setListColumnPicture(int nr, int column, int index);
int listColumnPicture(int nr, int column);
// Selects a row, scrolls it into view (no event).
void selectListRow(int nr, int row);

// Panel: appends a tab; while the panel is the current gadget list, later gadgets go into it.
void addPanelTab(int nr, const std::string& caption);

// Combo helpers.
void showComboDropDown(int nr, bool show);  // also CB_SHOWDROPDOWN (message 335) semantics
// Type-ahead: takes the edit text in upper case; when not empty, selects the first item whose
// start equals it (ignoring case), puts that item's text in the edit field and selects the
// completed rest so that typing goes over it. Returns the item chosen or -1. With `keepTyped`
// the letters typed stay as typed (in their case) and only the rest comes from the item.
int comboAutoComplete(int nr, bool keepTyped = false);
// Whether two texts are equal but for the case of their letters (any script).
bool equalIgnoringCase(const std::string& a, const std::string& b);
// Puts the text cursor of a string gadget or editable combo at the end of its text, where a
// user typing on goes on after the program changed the text under the cursor.
void setGadgetCursorToEnd(int nr);
void setComboListWidth(int nr, int width);
// Widest item text in the combo's font + scroll bar + edges + 10, as the route combo sizes it.
int comboWidestItemWidth(int nr);

// Scroll area.
void setScrollAreaInnerSize(int nr, int innerW, int innerH);
int scrollAreaInnerWidth(int nr);
int scrollAreaInnerHeight(int nr);
void setScrollX(int nr, int x);
void setScrollY(int nr, int y);
int scrollX(int nr);
int scrollY(int nr);
void setScrollStep(int nr, int step);

// Image gadget: shows numbered image `imageNr` (size follows the image when the gadget was
// created with w or h 0).
void setGadgetImage(int nr, int imageNr);
// Shows a copy of `picture` (no number); used for pictures that live outside the image table.
void setGadgetPicture(int nr, const QImage& picture);
// Repaints only (x, y, w, h) of the image gadget from its image (from any thread).
void updateImageRect(int nr, int x, int y, int w, int h);
// When on, mouse moves over the image gadget give gadget events 65539 (position packed).
void setGadgetMouseMoveEvents(int nr, bool on);
// When on, releasing the right mouse button over the image gadget gives the window message
// WmRButtonUp (kind EventMouse, lParam = the position packed).
void setGadgetRightButtonUpEvents(int nr, bool on);
// Preview layer: image `overlayNr` (of the gadget's size) is painted over the image gadget's
// picture by XOR, so that drawing into it in XOR mode twice removes a drawing again. -1 removes
// the layer. The picture itself is never changed by the layer.
void setGadgetOverlay(int nr, int overlayNr);
// Empties the layer (all pixels 0) and repaints the gadget from its picture; the layer combines
// by XOR again.
void clearGadgetOverlay(int nr);
// The layer's pixels other than black painted over the picture in their own colours (a preview
// that shows an object as it will stand), until the layer is emptied.
void setGadgetOverlayPlain(int nr);

// Editor: appends a line.
void addEditorLine(int nr, const std::string& line);

// ---- Events -------------------------------------------------------------------------------

enum EventKind : int {
    EventNone = 0,
    EventGadget = 1,          // gadget = gadget nr, type = gadget event type
    EventMenu = 2,            // gadget = menu / toolbar item / keyboard shortcut item
    EventCloseWindow = 3,     // the user asked to close window `window` (it stays open)
    EventTimer = 4,           // gadget = timer number
    EventActivateWindow = 5,  // window became active
    EventSizeWindow = 6,      // type 5 (WM_SIZE), lParam = width | height << 16
    EventKey = 7,             // type 256 / 257, wParam = virtual-key code, lParam = modifiers
    EventMouse = 8,           // type 513 / 516 / 522 on a window's client area, lParam = x | y << 16
    EventMessage = 9,         // type 1166 (posted) or 273 (WM_COMMAND)
    EventStatusBar = 10,      // gadget = status bar nr, type 513/516, wParam = field, lParam = x | y << 16
    EventMoveWindow = 11,     // type 3 (WM_MOVE), lParam = x | y << 16 (outer position)
};

// Gadget event types.
constexpr int EtLeftClick = 0;
constexpr int EtRightClick = 1;  // also: combo selection changed (CBN_SELCHANGE = 1)
constexpr int EtLeftDoubleClick = 2;
constexpr int EtRightDoubleClick = 3;
constexpr int EtSpinUp = 4;
constexpr int EtSpinDown = 5;
constexpr int EtFocus = 14;
constexpr int EtLostFocus = 15;
constexpr int EtChange = 768;  // user edited text; list row / tab / track bar changed by the user
constexpr int EtMouseMove = 65539;
constexpr int EtComboSelect = 1;
// Window messages.
constexpr int WmMove = 3;
constexpr int WmSize = 5;
constexpr int WmInput = 255;  // raw input of a registered device (the keypads), posted as a message
constexpr int WmKeyDown = 256;
constexpr int WmKeyUp = 257;
// A key pressed with Alt (and without Ctrl) comes as a system key: the programs' key handlers,
// which act on WmKeyDown, leave it to the menus and the Alt shortcuts.
constexpr int WmSysKeyDown = 260;
constexpr int WmSysKeyUp = 261;
constexpr int WmCommand = 273;
constexpr int WmUnInitMenuPopup = 293;  // a popup menu has closed
// WM_NOTIFY: wParam = notification code, lParam = gadget | column << 16. A list view's column
// header click sends LVN_COLUMNCLICK.
constexpr int WmNotify = 78;
constexpr int LvnColumnClick = -108;
// A left click on a list view's cell, sent only while a window procedure is set:
// lParam = gadget | column << 16 | row << 32 (row -1 below the last row).
constexpr int NmClick = -2;
constexpr int WmLButtonDown = 513;
constexpr int WmLButtonUp = 514;
constexpr int WmRButtonDown = 516;
constexpr int WmRButtonUp = 517;
constexpr int WmMouseWheel = 522;
constexpr int WmFensterMeldung = 1166;  // WM_USER + 142, posted from any thread
// WM_COMMAND notification codes (high word of wParam; low word = gadget; lParam = gadget).
constexpr int CbnSelChange = 1;
constexpr int CbnSetFocus = 3;
constexpr int CbnKillFocus = 4;
constexpr int CbnEditChange = 5;
// Scroll area gadget events: type EtLeftClick with wParam 6 (horizontal) / 7 (vertical),
// lParam = the new position.
constexpr int ScrollHorizontal = 6;
constexpr int ScrollVertical = 7;
// Modifier bits in key events' lParam and in keyboard shortcuts.
constexpr int ModShift = 0x10000;
constexpr int ModControl = 0x20000;
constexpr int ModAlt = 0x40000;

struct Event {
    int kind = EventNone;
    int window = -1;
    int gadget = -1;  // gadget, menu item, timer or status bar number
    int type = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
};

// Waits up to timeoutMs (< 0: no limit; 0: poll) for the next event and returns its kind
// (EventNone when none came). On the GUI thread, Qt's events are processed while waiting
// (nested loops are fine). From another thread it waits on the queue only. The fetched event
// becomes the calling thread's current event for the accessors below.
int waitWindowEvent(int timeoutMs = -1);
// Processes pending Qt events without waiting and returns the next event's kind or EventNone.
int windowEvent();
// Waits like waitWindowEvent, but only for an event that `wanted` accepts: every other event
// stays in the queue, in its order, for the loop that runs after this wait (a dialog's or a
// pause's loop must never throw away what the user did meanwhile).
int waitWindowEventFor(const std::function<bool(const Event&)>& wanted, int timeoutMs);
// Lets the toolkit run for `ms` (windows repaint, input is queued) and fetches no event: all of
// them stay queued for the main loop. The current event stays the current event.
void pauseKeepingEvents(int ms);
const Event& currentEvent();
// Makes `e` the current event again: a wait that took events on its way gives its caller back
// the event it is handling.
void setCurrentEvent(const Event& e);
int eventWindow();
int eventGadget();
int eventMenu();   // = eventGadget() for menu events
int eventTimer();  // = eventGadget() for timer events
int eventType();
std::int64_t eventwParam();
std::int64_t eventlParam();
// Events waiting in the queue.
int pendingEvents();
// Drops everything waiting (after processing Qt's pending events).
void flushEvents();
// The same, but the messages posted to windows (EventMessage of type WmFensterMeldung, the
// background threads' reports) stay in the queue, in their order, for the main loop.
void flushInputEvents();

// The toolkit's own texts (the buttons of message boxes and requesters) in the language of
// `code` ("de", "en", "it", "fr"): its translation file is loaded in place of the previous
// one. False when there is none for the code (the toolkit's English texts then stay), and off
// the GUI thread, where the load follows later.
bool setToolkitLanguage(const std::string& code);

// Posts a message (kind EventMessage) to window `windowNr` from any thread; it arrives after
// every layer call the same thread made before it. For `FensterMeldung` pass msg 1166 with the
// sub-code in lParam and the value in wParam.
void postWindowMessage(int windowNr, int msg, std::int64_t wParam, std::int64_t lParam);
// Puts an event into the queue as if it came from Qt (any thread, same ordering).
void postEvent(const Event& e);

// Window timers: every `ms` an EventTimer with gadget = timerNr for window `windowNr`.
bool addWindowTimer(int windowNr, int timerNr, int ms);
void removeWindowTimer(int windowNr, int timerNr);

// Keyboard shortcut of a window: `keys` = virtual-key code | ModShift/ModControl/ModAlt. While
// the window (or one of its gadgets) has the focus, the key gives EventMenu with `menuItem`
// instead of a key-down event (key-up still arrives).
void addKeyboardShortcut(int windowNr, int keys, int menuItem);
void removeKeyboardShortcut(int windowNr, int keys);

// Virtual-key codes: key events' wParam and the key part of keyboard shortcuts. Letters and
// digits are their upper-case ASCII codes ('A', '0').
constexpr int VkBack = 8;
constexpr int VkTab = 9;
constexpr int VkReturn = 13;
constexpr int VkShift = 16;
constexpr int VkControl = 17;
constexpr int VkAlt = 18;
constexpr int VkPause = 19;
constexpr int VkCapsLock = 20;
constexpr int VkEscape = 27;
constexpr int VkSpace = 32;
constexpr int VkPageUp = 33;
constexpr int VkPageDown = 34;
constexpr int VkEnd = 35;
constexpr int VkHome = 36;
constexpr int VkLeft = 37;  // the arrows are 37..40 in this order
constexpr int VkUp = 38;
constexpr int VkRight = 39;
constexpr int VkDown = 40;
constexpr int VkPrint = 44;
constexpr int VkInsert = 45;
constexpr int VkDelete = 46;
constexpr int VkApps = 93;  // context-menu key
constexpr int VkMultiply = 106;
constexpr int VkDivide = 111;
constexpr int VkF1 = 112;  // F1..F24 are 112..135
constexpr int VkF2 = 113;
constexpr int VkF3 = 114;
constexpr int VkF4 = 115;
constexpr int VkF5 = 116;
constexpr int VkF6 = 117;
constexpr int VkF7 = 118;
constexpr int VkF8 = 119;
constexpr int VkF9 = 120;
constexpr int VkF10 = 121;
constexpr int VkF11 = 122;
constexpr int VkF12 = 123;
constexpr int VkNumLock = 144;
constexpr int VkScrollLock = 145;
constexpr int VkPlus = 187;
constexpr int VkComma = 188;
constexpr int VkMinus = 189;
constexpr int VkPeriod = 190;

// Virtual-key code of a Qt key (0 when it has none).
int qtKeyToVk(int qtKey);
// Virtual-key code of a key event: as qtKeyToVk, but a shifted key of the digit row is the digit's
// key (with Shift), whatever symbol the layout gives it.
int keyEventToVk(const QKeyEvent& ke);

// Asynchronous key state, from state the GUI thread keeps (any thread).
// Ctrl down now, or pressed since the previous call (the call clears that memory).
bool ctrlKeyState();
bool ctrlKeyDown();  // down now only
bool shiftKeyDown();
bool altKeyDown();
// Mouse pointer in screen coordinates (from other threads, and offscreen: where the last mouse
// event was), and relative to a gadget's top-left (GUI thread only, else 0; for an image gadget
// inside a scroll area this is the image position).
int mouseScreenX();
int mouseScreenY();
int gadgetMouseX(int nr);
int gadgetMouseY(int nr);
void setMousePosition(int x, int y);
void setWaitCursor(bool on);
// Confines the pointer to the screen rectangle (x, y, w, h): a pointer that leaves it is put
// back on its edge where the windowing system lets a program move the pointer (X11); offscreen
// nothing moves. w or h of 0 or less releases it, as releasePointer does.
void confinePointer(int x, int y, int w, int h);
void releasePointer();
// The rectangle in force; false when the pointer is free.
bool pointerConfinement(int& x, int& y, int& w, int& h);
// The pointer's shape over the whole program: the normal arrow, hidden, or the up-arrow.
enum class PointerShape { Arrow, Hidden, UpArrow };
void setPointerShape(PointerShape shape);
PointerShape pointerShape();

// ---- Menus --------------------------------------------------------------------------------

// Menu bar `menuNr` for window `windowNr` (items may carry pictures). Replaces the window's
// menu bar. Becomes the current menu for the calls below.
bool createMenu(int menuNr, int windowNr);
// Popup menu `menuNr`, shown later with displayPopupMenu. Becomes the current menu.
bool createPopupMenu(int menuNr);
void freeMenu(int menuNr);
bool menuExists(int menuNr);
// Building the current menu.
void menuTitle(const std::string& title);
void menuItem(int itemNr, const std::string& text);
void menuItem(int itemNr, const std::string& text, const QImage& picture);
void menuItemImageNr(int itemNr, const std::string& text, int imageNr);
void menuBar();  // separator
void openSubMenu(const std::string& text);
void openSubMenu(const std::string& text, const QImage& picture);
void closeSubMenu();
// Run-time changes (menuNr = the menu holding the item).
void setMenuItemState(int menuNr, int itemNr, bool checked);
bool menuItemState(int menuNr, int itemNr);
void disableMenuItem(int menuNr, int itemNr, bool disabled);
void setMenuItemText(int menuNr, int itemNr, const std::string& text);
std::string menuItemText(int menuNr, int itemNr);
void setMenuTitleText(int menuNr, int titleIndex, const std::string& text);
// Shows popup `menuNr` at (x, y) screen, or at the mouse when x < 0; returns at once, the chosen
// item arrives as a menu event of window `windowNr`.
void displayPopupMenu(int menuNr, int windowNr, int x = -1, int y = -1);
// The same, and when the popup closes (an item chosen, Esc, a click beside it) window `windowNr`
// gets a message of type WmUnInitMenuPopup with the menu number in wParam, after the chosen
// item's menu event.
void displayPopupMenuReportingClose(int menuNr, int windowNr, int x = -1, int y = -1);

// ---- Toolbar ------------------------------------------------------------------------------

// Mode bits of a toolbar button. TbGroup: a toggle of the toolbar's radio group (the group
// buttons added one after another, separators between them allowed): pressing one, by click
// or by setToolBarButtonState, releases the others, and a click never releases it.
// TbDropDown: with a drop-down arrow; a click on the arrow gives no menu event but the
// notification WM_NOTIFY (78) with code TbnDropDown through the window callback (wParam = the
// button, lParam = TbnDropDown).
enum ToolBarButtonMode : int { TbNormal = 0, TbToggle = 1, TbGroup = 2, TbDropDown = 4 };
constexpr int TbnDropDown = -710;
// Toolbar `nr` at the top of window `windowNr`'s client area (over the gadgets' y 0..height).
bool createToolBar(int nr, int windowNr, int buttonW = 19, int buttonH = 19);
void freeToolBar(int nr);
bool toolBarExists(int nr);
int toolBarHeight(int nr);
// Button `itemNr` showing cell `cellIndex` (cellW x cellH pixels, left to right) of the picture
// strip; white pixels of `mask` (when given) are transparent.
void toolBarStripButton(int nr, int itemNr, const QImage& strip, int cellIndex, int cellW, int cellH,
                        int mode = TbNormal);
void toolBarStripButton(int nr, int itemNr, const QImage& strip, int cellIndex, int cellW, int cellH,
                        int mode, const QImage& mask);
void toolBarImageButton(int nr, int itemNr, const QImage& picture, int mode = TbNormal);
void toolBarSeparator(int nr);
// Makes the toolbar wrap: from now on each separator starts a new row of buttons below the
// previous one (the palettes' button blocks); toolBarHeight grows with the rows.
void setToolBarWrap(int nr);
// Empty space of `width` pixels (room for an embedded gadget).
void toolBarSpace(int nr, int width);
void toolBarToolTip(int nr, int itemNr, const std::string& text);
void setToolBarButtonState(int nr, int itemNr, bool down);
bool toolBarButtonState(int nr, int itemNr);
void disableToolBarButton(int nr, int itemNr, bool disabled);
void setToolBarButtonImage(int nr, int itemNr, const QImage& picture);
// Moves existing gadget `gadgetNr` into the toolbar at (x, y).
void toolBarEmbedGadget(int nr, int gadgetNr, int x, int y);
// Puts existing gadget `gadgetNr` into the toolbar's row after the items so far, `width`
// pixels wide: its place follows the buttons' real widths.
void toolBarAddGadget(int nr, int gadgetNr, int width);
// Buttons as tight as their pictures allow, one pixel apart, with a thin frame when the mouse
// is over them or they are down, so that a long row fits its window.
void setToolBarTight(int nr);
int toolBarWidth(int nr);

// ---- Status bar ---------------------------------------------------------------------------

// Status bar `nr` at the bottom of window `windowNr`'s client area.
bool createStatusBar(int nr, int windowNr);
void freeStatusBar(int nr);
bool statusBarExists(int nr);
int statusBarHeight(int nr);
void addStatusBarField(int nr, int width);
// flags: GfCenter / GfRight.
void setStatusBarText(int nr, int field, const std::string& text, int flags = 0);
std::string statusBarText(int nr, int field);
void setStatusBarImage(int nr, int field, const QImage& picture);
void setStatusBarImageNr(int nr, int field, int imageNr);
// Font of the fields' texts: `face` at `pixelSize` pixels.
void setStatusBarFont(int nr, const std::string& face, int pixelSize);

// ---- Requesters ---------------------------------------------------------------------------
//
// A requester blocks its caller until answered. Called from another thread it is shown on the
// GUI thread while the caller waits: never call one from a thread that the GUI thread may be
// waiting for at that moment.

// Message box flags, as the Windows values.
constexpr int MbOk = 0x0;
constexpr int MbOkCancel = 0x1;
constexpr int MbYesNoCancel = 0x3;
constexpr int MbYesNo = 0x4;
constexpr int MbIconError = 0x10;  // stop
constexpr int MbIconQuestion = 0x20;
constexpr int MbIconWarning = 0x30;  // exclamation
constexpr int MbIconInfo = 0x40;
constexpr int MbDefButton2 = 0x100;
// Answers.
constexpr int IdOk = 1;
constexpr int IdCancel = 2;
constexpr int IdYes = 6;
constexpr int IdNo = 7;

int messageRequester(const std::string& title, const std::string& text, int flags = MbOk);
// The same for a question that may lose its cause while it is open: once `stillAsked` (called on
// the GUI thread, every 100 ms) turns false, the box goes away by itself and the answer is
// IdCancel, whatever its buttons are.
int questionRequester(const std::string& title, const std::string& text, int flags,
                      std::function<bool()> stillAsked);
// Pattern "Text|*.drm;*.DRM|All|*.*": returns the chosen path or "" when cancelled. Patterns
// match case-insensitively. `patternIndex` selects the pattern shown first.
std::string openFileRequester(const std::string& title, const std::string& defaultFile,
                              const std::string& pattern, int patternIndex = 0);
std::string saveFileRequester(const std::string& title, const std::string& defaultFile,
                              const std::string& pattern, int patternIndex = 0);
// A folder path ending in '/', or "" when cancelled.
std::string pathRequester(const std::string& title, const std::string& initialPath);
// Returns the colour (0x00BBGGRR) or -1 when cancelled. The 16 custom colours stay for the run.
std::int64_t colourRequester(Colour initial, int ownerWindow = -1);
Colour customColour(int index);  // 0..15
void setCustomColour(int index, Colour colour);

struct FontChoice {
    std::string face;
    int pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    Colour colour = 0;
};
// Starts on `choice`; true and `choice` updated when the user chose a font. Sizes are limited to
// minSize..maxSize.
bool fontRequester(FontChoice& choice, int minSize = 4, int maxSize = 40);
// Text the user typed, or `defaultText` unchanged when cancelled (`cancelled` tells which). The
// field refuses `refused` as a field given setRefusedCharacters does.
std::string inputRequester(const std::string& title, const std::string& prompt,
                           const std::string& defaultText, bool* cancelled = nullptr,
                           const std::string& refused = std::string());

// Qt filter list for a pattern text: "Text|*.drm;*.DRM|All|*.*" -> {"Text (*.drm *.DRM)",
// "All (*)"}; each pattern also in lower and upper case so that matching ignores case.
std::vector<std::string> requesterFilters(const std::string& pattern);
// True when `fileName` matches pattern number `index` of a pattern text, ignoring case.
bool requesterPatternMatches(const std::string& pattern, int index, const std::string& fileName);

// Test hook: when set, requesters do not show a dialog; the hook answers instead (on the GUI
// thread). Pass an empty function to show dialogs again.
enum class RequesterKind { Message, OpenFile, SaveFile, Path, Colour, Font, Input };
struct RequesterCall {
    RequesterKind kind = RequesterKind::Message;
    std::string title;
    std::string text;                  // message text; default file / path / input text
    std::string pattern;               // file requesters' pattern; the input requester's prompt
    int flags = 0;                     // message box flags; pattern index for file requesters
    Colour colour = 0;                 // colour requester's initial colour
    FontChoice font;                   // font requester's start
    std::function<bool()> stillAsked;  // questionRequester's: false once the question's cause is gone
};
struct RequesterAnswer {
    int code = IdCancel;  // message box answer; for others IdOk = chosen, IdCancel = cancelled
    std::string text;     // path / input text
    Colour colour = 0;
    FontChoice font;
};
using RequesterHook = std::function<RequesterAnswer(const RequesterCall&)>;
void setRequesterAnswerHook(RequesterHook hook);

// ---- Screen and system metrics ------------------------------------------------------------

// False without a screen (no GUI application yet); the sizes below are then stand-ins.
bool screenPresent();
int screenWidth();  // primary screen
int screenHeight();
int screenAvailableHeight();  // usable height without the panels (the "full-screen client" height)
int virtualScreenX();
int virtualScreenY();
int virtualScreenWidth();
int virtualScreenHeight();
int monitorCount();
int scrollBarWidth();
int windowEdgeWidth();
Colour systemColourButtonFace();
Colour systemColourFrameLine();  // the line frames (group boxes) are drawn with
Colour systemColourInfoText();
Colour systemColourInfoBackground();

}  // namespace plat
