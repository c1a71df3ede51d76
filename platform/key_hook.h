// The keyboard hook of the GUI layer: it sees every key press while one of the program's windows
// has the focus (other applications' keys stay theirs), before any window of the program does.
#pragma once
#include <functional>

namespace plat {

// `hook` gets (message 256 key down or 260 system key down, virtual-key code) for every key press
// on the GUI thread; when it returns true the key goes no further. An empty function removes the
// hook. Any thread may install it; it is called on the GUI thread.
void installKeyHook(std::function<bool(int message, int virtualKey)> hook);
bool keyHookInstalled();

}  // namespace plat
