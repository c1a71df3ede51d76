// Typing as a user does: one key press and release per character, with the key code a keyboard
// gives for it, also for letters outside ASCII (which QTest::keyClicks cannot send).
#pragma once
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QString>
#include <QTest>
#include <string_view>

#include "platform/gui_test_access.h"
#include "platform/text.h"

namespace guitest {

// The sweep's string: both cases, German letters, a letter outside cp1252, digits, space and
// punctuation.
inline QString sweepText() {
    return QString::fromUtf8("Bahn xy C äöü ÄÖÜ ß Łódź 0815-9 .,;:!?()");
}

// What a field keeps of `typed`: the characters the suite's files can store (cp1252); the others
// are refused as they are typed.
inline QString keptOf(const QString& typed) {
    QString kept;
    for (const QChar c : typed)
        if (plat::cp1252Holds(QString(c).toStdString())) kept += c;
    return kept;
}

// What `field` keeps of `typed`: besides, the separator of the file its value goes into, which
// it refuses as it is typed.
inline QString keptOf(const QWidget* field, const QString& typed) {
    const QString separators = plat::refusedSeparatorsOf(field);
    QString kept;
    for (const QChar c : keptOf(typed))
        if (!separators.contains(c)) kept += c;
    return kept;
}

inline void typeChar(QWidget* target, QChar c) {
    if (c.unicode() < 128) {
        // As a keyboard gives them: a capital and a symbol on a digit or punctuation key come
        // with Shift, the symbol as its own key (Shift+1 is the key "!", not the key "1").
        const char a = c.toLatin1();
        if (!c.isPrint()) {  // Return, Tab, Backspace
            QTest::keyClick(target, a);
            return;
        }
        const bool shifted = (a >= 'A' && a <= 'Z') ||
                             std::string_view("!\"#$%&()*+:<>?@^_{|}~").find(a) != std::string_view::npos;
        const auto key = static_cast<Qt::Key>(a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a);
        const Qt::KeyboardModifiers mods = shifted ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Press, target, key, QString(c), mods);
        QTest::sendKeyEvent(QTest::Release, target, key, QString(c), mods);
        return;
    }
    const QChar upper = c.toUpper();
    const Qt::KeyboardModifiers mods = (c != upper || !c.isLetter()) ? Qt::NoModifier : Qt::ShiftModifier;
    const auto key = static_cast<Qt::Key>(upper.unicode());
    QTest::sendKeyEvent(QTest::Press, target, key, QString(c), mods);
    QTest::sendKeyEvent(QTest::Release, target, key, QString(c), mods);
}

// Types `text` into whatever holds the keyboard inside `field` (a spin's or a combo's own edit).
inline void typeText(QWidget* field, const QString& text) {
    QWidget* target = field->focusWidget() ? field->focusWidget() : field;
    for (const QChar c : text) typeChar(target, c);
}

// The ways text enters a field other than typing, as a user takes them. `mouse` is the widget that
// takes the field's mouse (a text editor's viewport), `input` the one with the keyboard.

// Puts `text` on the clipboard and chooses Paste in the field's own context menu. False when the
// menu or its Paste did not come.
inline bool pasteFromContextMenu(QWidget* mouse, const QString& text) {
    QApplication::clipboard()->setText(text);
    const QPoint at = mouse->rect().center();
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, mouse->mapToGlobal(at));
    QApplication::sendEvent(mouse, &open);
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
        return false;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const QString pasteKey = '\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().endsWith(pasteKey)) paste = a;
    if (!paste) return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    return QTest::qWaitFor([] { return !QApplication::activePopupWidget(); });
}

// Drags `text` over the field and drops it there.
inline void dropText(QWidget* mouse, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at = mouse->rect().center();
    QDragEnterEvent entered(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(mouse, &entered);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(mouse, &dropped);
}

// An input method composes a text in the field and commits `text`.
inline void commitInputMethod(QWidget* input, const QString& text) {
    QInputMethodEvent composed(QString::fromUtf8("Łó"), {});
    QApplication::sendEvent(input, &composed);
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QApplication::sendEvent(input, &committed);
}

// Enters `text` into a field by way `way` of the three above (0 paste, 1 drop, 2 input method).
inline bool enterOtherwise(int way, QWidget* input, QWidget* mouse, const QString& text) {
    if (way == 0) return pasteFromContextMenu(mouse, text);
    if (way == 1) dropText(mouse, text);
    if (way == 2) commitInputMethod(input, text);
    return true;
}

}  // namespace guitest
