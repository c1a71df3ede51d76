// Typing into the desk's text fields as a user types: one key pressed and released at a time,
// Shift held for a capital, into whichever widget has the keyboard. Used by the typing sweep and
// the random-sequence test.
#pragma once
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/support/typing.h"

namespace desktyping {

// The kinds of field a user types into.
enum class FieldKind { Text, Number, Spin, Combo };

struct Field {
    int gadget = -1;
    FieldKind kind = FieldKind::Text;
    QWidget* widget = nullptr;  // what takes the keyboard
};

// The editable, enabled and visible text fields of window `window`, from the desk's own gadget
// table of the window (so a field added later is reached too).
inline std::vector<Field> textFields(int window) {
    std::vector<Field> fields;
    for (int g : plat::windowGadgets(window)) {
        QWidget* w = plat::gadgetWidget(g);
        if (!w || !w->isVisible() || !w->isEnabled()) continue;
        Field f;
        f.gadget = g;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->isReadOnly()) continue;
            f.widget = e;
            f.kind = e->validator() ? FieldKind::Number : FieldKind::Text;
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (!c->isEditable() || !c->lineEdit() || c->lineEdit()->isReadOnly()) continue;
            f.widget = c->lineEdit();
            // A combo of numbers to choose from takes a number.
            bool numbers = c->count() > 0;
            for (int i = 0; i < c->count() && numbers; ++i) {
                bool ok = false;
                c->itemText(i).toInt(&ok);
                numbers = ok;
            }
            f.kind = numbers ? FieldKind::Number : FieldKind::Combo;
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            if (s->isReadOnly()) continue;
            f.widget = s;
            f.kind = FieldKind::Spin;
        } else {
            continue;
        }
        fields.push_back(f);
    }
    return fields;
}

// The text a field shows now.
inline QString fieldText(const Field& f) {
    if (auto* e = qobject_cast<QLineEdit*>(f.widget)) return e->text();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(f.widget)) return s->text();
    return QString();
}

// Gives the field the keyboard as a click into it does: its window becomes the active one.
inline bool focus(const Field& f) {
    QWidget* top = f.widget->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    f.widget->setFocus(Qt::MouseFocusReason);
    const QWidget* has = QApplication::focusWidget();
    return has && (has == f.widget || has->isAncestorOf(f.widget));  // a combo keeps its line's focus
}

// Empties the field as a user does: everything selected, then deleted.
inline void clearField(const Field& f) {
    focus(f);
    QTest::keyClick(f.widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.widget, Qt::Key_Delete);
}

// Typed into the widget that has the keyboard, a key per character as a keyboard gives it.
inline void typeText(const QString& text) {
    if (QWidget* to = QApplication::focusWidget())
        for (const QChar c : text) guitest::typeChar(to, c);
}

// The events the typing put into the desk's queue, taken out before the desk sees them, so a
// check can tell whether a key or a shortcut reached the program; hand them back with giveBack.
inline std::vector<plat::Event> takeEvents() {
    std::vector<plat::Event> taken;
    while (plat::waitWindowEvent(0) != plat::EventNone) taken.push_back(plat::currentEvent());
    return taken;
}

inline void giveBack(const std::vector<plat::Event>& events) {
    for (const plat::Event& e : events) plat::postEvent(e);
}

// Whether one of the events is a key or a menu command (a shortcut) the typing gave the program.
inline std::string keyOrCommand(const std::vector<plat::Event>& events) {
    for (const plat::Event& e : events) {
        // Shift held for a capital, and Ctrl held for the clearing's Ctrl+A (whose event a busy
        // machine may leave queued until now), are keys of their own, which no field takes.
        if (e.kind == plat::EventKey && (e.wParam == plat::VkShift || e.wParam == plat::VkControl)) continue;
        if (e.kind == plat::EventKey)
            return "key " + std::to_string(e.wParam) + " reached the window " + std::to_string(e.window);
        if (e.kind == plat::EventMenu) return "command " + std::to_string(e.gadget) + " ran";
    }
    return std::string();
}

// The characters of `typed` a number field takes: its digits.
inline QString digitsOf(const QString& typed) {
    QString d;
    for (QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
    return d;
}

}  // namespace desktyping
