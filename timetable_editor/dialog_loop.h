// The small dialogs of the editor (window 55, the search, the loco-name replacement, the print
// dialog) run a loop of their own until they close.
//
// Every loop that waits for the user, and what it does with what the user does elsewhere:
// - the main loop (fahrplanLoopStep): handles every event, then the views follow;
// - the range copy and move and the sequence import (window 55), the loco-name replacement
//   (window 54) and the print dialog (window 57): modal windows, so that the main window takes no
//   input while they wait (the window system shows it blocked); an event of another window that
//   still comes (a posted message) stays queued, in order, for the main loop;
// - the action search (window 56): the main window stays live beside it, and every event of
//   another window is handled as the main loop handles it, the views following;
// - the diagram window's set-up and the moments after a file requester or a dialog lets the
//   windows paint and keeps every event queued.
#pragma once
#include <functional>
#include <string>

constexpr int kDialogWindow = 55;

// What ended a step of a dialog's loop.
enum class DialogEvent { None, Ok, Cancel, Gadget };

// Waits for the next event of the modal dialog `window`: OK and cancel buttons, the close box
// (as cancel), other gadgets (their number in `gadget`). Events of other windows stay queued for
// the main loop; with `anyCloseBox` the close box of any window ends the dialog as cancel.
DialogEvent waitDialogEvent(int window, int okButton, int cancelButton, int& gadget,
                            bool anyCloseBox = false);

// The same for a window beside which the main window stays live: an event of another window is
// handled as the main loop handles it (and gives None); the editor's end gives Cancel.
DialogEvent handleDialogEvent(int window, int okButton, int cancelButton, int& gadget);

// Called, with the dialog's window, whenever a dialog's loop is about to wait and no event of the
// dialog is waiting: a test takes its next step here, once the one before has been handled.
extern std::function<void(int window)> dialogWaitingHook;

// A number field read as a number; -1 when it holds no digits.
int fieldNumber(int gadget);

// Shows a refused value: the message text 190, the reason and four blanks, titled text 189;
// the field is emptied (unless `keep`) and takes the focus.
void refuseField(int gadget, const std::string& reason, bool keep = false);

// The reason text for a number outside 1..`highest`: text `text`, the value, text 180, a line
// break, text 181, the highest number and "  )".
std::string outsideRange(int text, const std::string& value, int highest);
