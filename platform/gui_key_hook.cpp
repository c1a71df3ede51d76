#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <mutex>

#include "platform/gui.h"
#include "platform/gui_internal.h"
#include "platform/key_hook.h"

namespace plat {

namespace {

// Installed from the program's thread, asked on the GUI thread.
std::mutex g_hookLock;
std::function<bool(int, int)> g_hook;

std::function<bool(int, int)> currentHook() {
    std::lock_guard<std::mutex> l(g_hookLock);
    return g_hook;
}

}  // namespace

void installKeyHook(std::function<bool(int message, int virtualKey)> hook) {
    std::lock_guard<std::mutex> l(g_hookLock);
    g_hook = std::move(hook);
}

bool keyHookInstalled() {
    std::lock_guard<std::mutex> l(g_hookLock);
    return static_cast<bool>(g_hook);
}

namespace gui {

bool keyTakenByHook(const QWidget* receiver, const QKeyEvent* ke) {
    if (ke->type() != QEvent::KeyPress) return false;
    const std::function<bool(int, int)> hook = currentHook();
    // The keys a focused text field uses stay the field's, as for the window's own keys.
    if (!hook || textFieldKey(receiver, ke)) return false;
    const int message = (ke->modifiers() & Qt::AltModifier) ? WmSysKeyDown : WmKeyDown;
    return hook(message, keyEventToVk(*ke));
}

}  // namespace gui

}  // namespace plat
