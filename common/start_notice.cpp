/*
 * Puts up a small centred window with one line of text while a program starts, then applies
 * whichever of the pointer, cursor and event steps the caller's style asks for.
 */
#include "common/start_notice.h"

#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/text.h"

namespace {
constexpr int kStartFenster = 68;
}  // namespace

bool showStartNotice(const std::string& text, const StartNoticeStyle& how) {
    // 300 wide, wider where a window manager's title bar needs it to show the title whole.
    const int breite = plat::titleBarWidth(300, how.title);
    // Leaves before the steps below, so after false neither pointer nor cursor was touched and no
    // event was dropped.
    if (!plat::openWindow(kStartFenster, 0, 0, breite, 40, how.title,
                          plat::WinTitleBar | plat::WinScreenCentered))
        return false;
    plat::textGadget(680, 10, 10, breite - 20, 20, text, plat::GfCenter);
    if (how.centrePointer) plat::setMousePosition(plat::screenWidth() / 2, plat::screenHeight() / 2);
    if (how.waitCursor) plat::setWaitCursor(true);
    if (how.discardPendingEvents)
        while (plat::windowEvent() != plat::EventNone) {
        }
    return true;
}

std::string clientStartNoticeTitle() {
    return "RX-VELON  Client   V4." + plat::zeroPad(22, 2);
}
