// For tests only: the Qt objects behind numbered windows, gadgets, menu items, toolbar buttons
// and status bars, so that a test can send them real input events and look at what they show.
// Program code goes through gui.h and never includes this header.
//
// Every call answers on the GUI thread only (nullptr elsewhere, and for unknown numbers).
#pragma once
#include "platform/gui.h"

class QAction;
class QWidget;

namespace plat {

QWidget* gadgetWidget(int nr);
QWidget* windowWidget(int nr);
// Client (gadget-list) widget of a window.
QWidget* windowClientWidget(int nr);
QAction* menuItemAction(int menuNr, int itemNr);
QAction* toolBarAction(int nr, int itemNr);
QWidget* statusBarWidget(int nr);

}  // namespace plat
