// Where a toolbar button stands on the screen, for menus that open at the button. Part of the
// GUI layer (gui.h), kept apart so that its users alone depend on it.
#pragma once

namespace plat {

// The screen point at the bottom-left corner of toolbar button `itemNr`, where its drop-down
// menu opens; false when the button is not shown. Window thread only.
bool toolBarButtonBottomLeft(int nr, int itemNr, int& screenX, int& screenY);

}  // namespace plat
