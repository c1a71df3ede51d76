// Services of the editor's main window for the tools: whether a shape stays in the visible part,
// placing the mouse pointer, and confining it to the window while a tool waits for clicks.
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/view.h"
#include "platform/gui.h"

namespace {
int clientBreite() {
    return plat::windowWidth(kEditorFenster);
}
int clientHoehe() {
    return plat::windowHeight(kEditorFenster) + plat::windowMenuBarHeight(kEditorFenster);
}
}  // namespace

int RechteckImBildPr(int32_t x, int32_t y, int32_t w, int32_t h, int8_t erzwingen) {
    if (erzwingen) return 1;
    if (x + w > clientBreite() - 22) return 0;
    if (y < 30) return 0;
    if (y + h > clientHoehe() - 70) return 0;
    if (x - h < 1) return 0;
    if (y - h < 30) return 0;
    return 1;
}

void MausSetzenPr(int32_t x, int32_t y) {
    plat::setMousePosition(plat::windowX(kEditorFenster) + plat::windowFrameLeft(kEditorFenster) + x,
                           plat::windowY(kEditorFenster) + plat::windowFrameTop(kEditorFenster) + y);
}

void MausEinfangenPr() {
    const int links = plat::windowX(kEditorFenster);
    const int oben = plat::windowY(kEditorFenster);
    const int l = links + 4, t = oben + 77;
    const int r = links + clientBreite(), b = oben + clientHoehe();
    plat::confinePointer(l, t, r - l, b - t);
}
