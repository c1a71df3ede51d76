// Gadgets fitted to their captions by the program's request, beyond what the layer does for
// every gadget by itself (gui_fit.cpp).
#pragma once
#include <string>
#include <vector>

class QWidget;

namespace plat {

// Buttons standing side by side, from `left` to `right` at most: where a caption does not show
// whole in the button's font at its given width, the row is laid out again in that room: all
// as wide as the widest caption needs (the row centred) where that fits, else each as wide as
// its own caption needs plus an even share of the room left. A row whose captions need more
// than the room stays as given. Program code on the GUI thread.
void fitButtonRow(const std::vector<int>& buttons, int left, int right);

// Width in pixels of `utf8` in the application's font, the one a gadget has unless given
// another: for placing captions side by side.
int captionWidth(const std::string& utf8);

// The inner width a window needs, at least `innerW`, so that a window manager's title bar shows
// `title` whole: bold, beside the bar's icon, buttons and margins. Program code on the GUI thread.
int titleBarWidth(int innerW, const std::string& title);

// For tests: true when the layer sets the gadget's caption in a smaller font than the
// program's, so that it shows whole in a gadget too small for it, or when a button's caption
// fills it to its frame, without the style's margin.
bool captionSqueezed(QWidget* gadget);

}  // namespace plat
