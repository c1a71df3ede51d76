#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/gui.h"
#include "platform/gui_internal.h"
#include "platform/key_hook.h"

namespace plat {

namespace {

class KeyFilter : public QObject {
  public:
    std::function<bool(int, int)> hook;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !hook || !watched->isWidgetType()) return false;
        // Each key press reaches the filter once per widget on its way up: take it at the first.
        if (static_cast<QWidget*>(watched) != QApplication::focusWidget() &&
            static_cast<QWidget*>(watched) != QApplication::activeWindow())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keys a focused text field uses stay the field's, as for the window's own keys.
        if (gui::textFieldKey(QApplication::focusWidget(), key)) return false;
        const int message = (key->modifiers() & Qt::AltModifier) ? WmSysKeyDown : WmKeyDown;
        return hook(message, qtKeyToVk(key->key()));
    }
};

KeyFilter* filter = nullptr;

}  // namespace

void installKeyHook(std::function<bool(int message, int virtualKey)> hook) {
    if (!qApp) return;
    if (!hook) {
        if (filter) {
            qApp->removeEventFilter(filter);
            delete filter;
            filter = nullptr;
        }
        return;
    }
    if (!filter) {
        filter = new KeyFilter;
        qApp->installEventFilter(filter);
    }
    filter->hook = std::move(hook);
}

bool keyHookInstalled() {
    return filter != nullptr;
}

}  // namespace plat
