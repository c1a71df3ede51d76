// Window procedures that the control desk and the diagram editor share: the start notice and
// the main window's keyboard shortcuts.
#pragma once
#include <string>

// The start notice, window 68, with one line of text; the caller closes it.
void StartFensterPr(const std::string& text);
// The shortcuts of a main window: Ctrl+0..9 as menu events 319..328, Alt+0..9 as 330..339,
// Shift+1..5 as 342..346, Return 359, R 358, X 123, Y 124.
void TastenkuerzelSetzenPr(int window);
