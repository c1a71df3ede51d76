// What a user does with the mouse, for programs outside the tests that drive windows as a user
// does (the benchmarks): they reach the widgets only through these calls.
#pragma once

namespace userinput {

// A left click at (x, y) of gadget `gadget`, pressed and released as the mouse gives it.
void clickGadgetAt(int gadget, int x, int y);
// A click on button gadget `gadget`; false when there is no such button.
bool clickButton(int gadget);
// A click on button `id` of tool bar `toolbar`.
void chooseToolBarButton(int toolbar, int id);
// Every popup menu open closes, as a click beside it closes it.
void closePopupMenus();

}  // namespace userinput
