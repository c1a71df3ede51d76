// The timetable editor's windows as a user opens them: one row each
// (tests/support/window_check.h). The editor runs with the sample timetable open.
#pragma once
#include <vector>

#include "editors/diagram_window.h"
#include "tests/support/window_check.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/frame.h"

namespace timetablewindows {

constexpr int kSearchWindow = 56, kLocoNameWindow = 54, kPrintWindow = 57;

inline std::function<void()> tool(int item) {
    return [item] { wincheck::clickToolBarButton(kEditorToolBar, item); };
}
inline std::function<void()> menu(int item) {
    return [item] { wincheck::chooseMenuItem(kEditorMenu, item); };
}

inline std::vector<wincheck::WindowOpening> rows() {
    using wincheck::WindowOpening;
    std::vector<WindowOpening> r;
    r.push_back(WindowOpening("main window", kEditorWindow).stays().values({kActionNumber}));
    r.push_back(WindowOpening("diagram window", kGleisbildFenster).opens(tool(603)));
    r.push_back(WindowOpening("search", kSearchWindow).opens(tool(608)));
    r.push_back(WindowOpening("loco name replacement", kLocoNameWindow).opens(menu(26)));
    r.push_back(WindowOpening("sequence import", kDialogWindow).opens(menu(30)));
    r.push_back(WindowOpening("copy actions", kDialogWindow).opens(menu(28)));
    r.push_back(WindowOpening("move actions", kDialogWindow).opens(menu(29)));
    r.push_back(WindowOpening("print", kPrintWindow).opens(tool(605)));
    r.push_back(WindowOpening("loco categories", kLocoCategoryWindow).opens(menu(34)));
    r.push_back(WindowOpening("open timetable requester", -1).opens(tool(601)));
    // With the jump targets shown (menu item 25), a gap opened among the actions shows the
    // jumps it moves.
    r.push_back(WindowOpening("jump targets", kJumpTargetWindow)
                    .opens([] {
                        if (!plat::menuItemState(kEditorMenu, 25)) wincheck::chooseMenuItem(kEditorMenu, 25);
                    })
                    .then(menu(24)));
    return r;
}

}  // namespace timetablewindows
