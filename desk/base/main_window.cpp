#include "desk/base/main_window.h"

#include <QImage>
#include <algorithm>

#include "common/geometry.h"
#include "common/icons.h"
#include "desk/base/desk_numbers.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "platform/gui.h"
#include "platform/image.h"

std::atomic<bool> WrmSchalter{false};
std::atomic<int32_t> LetzteTaste{0};
std::recursive_mutex TastenMutex;

bool toolbarButtonDown(int item) {
    return plat::toolBarButtonState(kToolbar, item);
}

void pressToolbarButton(int item, bool down) {
    plat::setToolBarButtonState(kToolbar, item, down);
    if (item == 5) updateTrackPowerPicture();
}

void updateTrackPowerPicture() {
    // Strip cell 34 shows the track power on, cell 10 off.
    const bool an = toolbarButtonDown(5);
    plat::setToolBarButtonImage(
        kToolbar, 5, icons::toolbarButtonPicture(an ? icons::Symbol::PowerOn : icons::Symbol::PowerOff, 19));
}

int StrgTastePr() {
    return plat::ctrlKeyDown() ? 1 : 0;
}

bool drawOnDiagram(const std::function<void()>& draw) {
    if (!plat::startDrawing(kDiagramImage)) return false;
    draw();
    plat::stopDrawing();
    plat::updateImageRect(kGleisbildGadget, 0, 0, GleisbildBreite, GleisbildHoehe);
    return true;
}

WindowPlace placeBelowMainMenus(int dx, int dy) {
    if (!plat::windowExists(kHauptFenster)) return {dx, dy};
    // Until the window manager has framed the main window its frame counts the menu bar alone:
    // its caption is then allowed for, so that the window still keeps off the menus.
    constexpr int kCaptionAllowance = 30;
    const int frameTop = std::max(plat::windowFrameTop(kHauptFenster),
                                  plat::windowMenuBarHeight(kHauptFenster) + kCaptionAllowance);
    return {plat::windowX(kHauptFenster) + plat::windowFrameLeft(kHauptFenster) + dx,
            plat::windowY(kHauptFenster) + frameTop + plat::toolBarHeight(kToolbar) + dy};
}

int closeStoredWindow(int window, int button, int flag) {
    FensterPositionMerkenPr(FensterTabelle[window]);
    plat::closeWindow(window);
    markWindowClosed(window);
    pressToolbarButton(button, false);
    if (flag > 0 && flag < kWindowOpenFlagCount) FensterOffenTabelle[flag] = 0;
    return 0;
}
