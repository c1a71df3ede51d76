// Typing as a user does: one key press and release per character, with the key code a keyboard
// gives for it, also for letters outside ASCII (which QTest::keyClicks cannot send).
#pragma once
#include <QString>
#include <QTest>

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

inline void typeChar(QWidget* target, QChar c) {
    if (c.unicode() < 128) {
        QTest::keyClick(target, c.toLatin1());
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

}  // namespace guitest
