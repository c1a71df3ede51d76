// The editor's views: what its windows show of the timetable, the preferences and the layout.
//
// No operation that changes the timetable refills a window. The main loop, and the search's
// loop beside it, handle each event and then call views::refreshViews() (fahrplanHandleEvent):
// every open view compares what it shows with what showing it anew would show and changes what
// differs. The views, added once at the start:
// - the action grid: the current sequence's 2999 actions, row by row (the cell being typed into
//   and the labels of the row being entered are the user's until the row is left);
// - chooser 438: its list (one item per sequence with its name) and its text (the current
//   sequence), spin 437 (the current sequence), the action number 439 (the current row) and the
//   loco chooser 440 (the last loco name), each left alone while the user types in it, and the
//   help panel's hint line 447 (the hint of the cell last entered, in the language of the moment);
// - the title of window 0 (the timetable's file name) and its menu (texts, recent files, checks);
// - the windows bound to a record: the jump-target window 58 (the sequence and timetable it was
//   opened for: withdrawn when another is shown, its "do not show again" taken), window 60 (the
//   layout loaded: its title, picture and cells follow a layout loaded while it is open) and the
//   search window 56 (the language's texts and group names).
#pragma once

// Adds the views (once, when the main window and its gadgets exist).
void registerEditorViews();
