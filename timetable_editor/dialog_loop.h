// The small dialogs of the editor (window 55, the search, the loco-name replacement) run a
// loop of their own until they close.
#pragma once
#include <string>

constexpr int kDialogWindow = 55;

// What ended a step of a dialog's loop.
enum class DialogEvent { None, Ok, Cancel, Gadget };

// Waits for the next event of window `window`: OK and cancel buttons, the close box (as
// cancel), other gadgets (their number in `gadget`). Events of other windows are dropped;
// with `anyCloseBox` the close box of any window ends the dialog as cancel.
DialogEvent waitDialogEvent(int window, int okButton, int cancelButton, int& gadget,
                            bool anyCloseBox = false);

// A number field read as a number; -1 when it holds no digits.
int fieldNumber(int gadget);

// Shows a refused value: the message text 190, the reason and four blanks, titled text 189;
// the field is emptied (unless `keep`) and takes the focus.
void refuseField(int gadget, const std::string& reason, bool keep = false);

// The reason text for a number outside 1..`highest`: text `text`, the value, text 180, a line
// break, text 181, the highest number and "  )".
std::string outsideRange(int text, const std::string& value, int highest);
