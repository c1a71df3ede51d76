// Filling list-like gadgets: repainting off while many items go in, and list rows of a fixed
// height. Part of the GUI layer (gui.h), kept apart so that its users alone depend on it.
#pragma once

namespace plat {

// Repainting of a gadget off while it is filled item by item, on again (with one repaint) after.
void setGadgetRedraw(int nr, bool on);
// List view: every row `pixels` high (the height a row takes, whatever its text needs).
void setListRowHeight(int nr, int pixels);

}  // namespace plat
