// The typing sweep: every window of a program's window table (tests/support/window_check.h) is
// opened as a user opens it, and into each text field it shows a text is typed one key at a
// time as a user types it. The field must hold exactly what was typed (a number field the typed
// number; letters the program's files cannot store refused at once), no key may reach a window
// command or the program's key handler, and once the field holds again what it held before,
// the program's data must be as before.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tests/support/typing.h"
#include "tests/support/window_check.h"

namespace sweep {

// What is typed into a text field: the shared sweep string (tests/support/typing.h).
inline const std::string kTypedText = guitest::sweepText().toStdString();
// What is typed into a number field.
inline const std::string kTypedNumber = "42";

struct Program {
    wincheck::Program base;  // its loop, main window and requesters
    // The program's data as text, compared before a field is typed into and after it holds its
    // text again (what a command or a stray key would change).
    std::function<std::string()> data;
    // Fields whose text goes into a file of the Windows code page: letters it cannot hold are
    // refused as they are typed (all when empty), and the separator of the file the field's
    // value goes into where the field refuses it.
    std::function<bool(int gadget)> keepsToCodePage;
    // Fields whose type-ahead completes what is typed from their list, in the item's spelling:
    // they hold what was typed up to the case of its letters.
    std::function<bool(int gadget)> completesFromList;
    // Fields the sweep leaves alone, with the reason (empty: none).
    std::function<std::string(int gadget)> leftAlone;
};

struct Result {
    std::vector<std::string> problems;
    std::vector<std::string> reached;  // "window: field, field, ..." per window swept
    int windows = 0, fields = 0;
    std::string text() const;
};

// Sweeps every row of `rows` whose window is a numbered window (requesters have no fields of the
// program's own). GUI thread; the program runs its loop meanwhile.
Result sweepAllWindows(const Program& program, const std::vector<wincheck::WindowOpening>& rows);

// `typed` as a field that refuses letters the Windows code page cannot hold keeps it.
std::string keptByCodePage(const std::string& typed);
// Keys typed into widget `w` one at a time, as a keyboard gives them.
void typeKeys(QWidget* w, const std::string& text);

}  // namespace sweep
