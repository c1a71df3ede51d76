/*
 * Shows the shared start notice and gives a main window its keyboard shortcuts, most of whose menu
 * event numbers are a base plus the digit pressed.
 */
#include "common/program_windows.h"

#include "common/start_notice.h"
#include "platform/gui.h"

namespace {
constexpr int kStrgZiffer0 = 319;
constexpr int kAltZiffer0 = 330;
constexpr int kShiftZiffer1 = 342;
constexpr int kTasteR = 358;
constexpr int kTasteReturn = 359;
constexpr int kTasteX = 123;
constexpr int kTasteY = 124;
}  // namespace

void StartFensterPr(const std::string& text) {
    showStartNotice(text, {clientStartNoticeTitle(), true, true, true});
}

void TastenkuerzelSetzenPr(int window) {
    // Ctrl+3 becomes 319 + 3 = 322 and Alt+3 becomes 330 + 3 = 333.
    for (int d = 0; d <= 9; ++d) {
        plat::addKeyboardShortcut(window, ('0' + d) | plat::ModControl, kStrgZiffer0 + d);
        plat::addKeyboardShortcut(window, ('0' + d) | plat::ModAlt, kAltZiffer0 + d);
    }
    // This row starts at 1, so Shift+1 has to land on the base itself: 342 + 1 - 1 = 342.
    for (int d = 1; d <= 5; ++d)
        plat::addKeyboardShortcut(window, ('0' + d) | plat::ModShift, kShiftZiffer1 + d - 1);
    plat::addKeyboardShortcut(window, plat::VkReturn, kTasteReturn);
    plat::addKeyboardShortcut(window, 'R', kTasteR);
    plat::addKeyboardShortcut(window, 'X', kTasteX);
    plat::addKeyboardShortcut(window, 'Y', kTasteY);
}
