// Typing limits of single-line fields (setStringMaxLength). A limit bounds what the user puts
// into the field, by any way text enters it: keys, pasting (keys, the field's menu, the middle
// button), a drop and an input method. What the program sets stays whole, longer or not, and so
// does what it reads back; the user can always delete, but never makes the text longer than the
// limit. Qt's own maximum length would cut the program's text as well, so it is never used.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

#include "platform/gui_internal.h"

namespace plat::gui {

namespace {

// The line edit a widget's typing reaches, when it carries a limit: the field itself, an
// editable combo box (which hands its keys to its line edit) or the combo's line edit.
QLineEdit* limitedEdit(QWidget* w, int& limit) {
    if (!w) return nullptr;
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    QComboBox* combo = qobject_cast<QComboBox*>(w);
    if (!edit && combo) edit = combo->lineEdit();
    if (edit && !combo) combo = qobject_cast<QComboBox*>(edit->parentWidget());
    if (!edit || edit->isReadOnly()) return nullptr;
    limit = edit->property(kTypingLimitProperty).toInt();
    if (limit <= 0 && combo) limit = combo->property(kTypingLimitProperty).toInt();
    return limit > 0 ? edit : nullptr;
}

// Room for `text` in place of the field's selection (`replacing` further characters go as
// well): when it all fits, nothing is done and the toolkit inserts it. Otherwise what fits is
// inserted here, with a beep for the rest, and true tells the caller the input is taken.
bool insertWithinLimit(QLineEdit* edit, int limit, const QString& text, int replacing = 0) {
    const int kept = int(edit->text().size() - edit->selectedText().size()) - replacing;
    const int room = limit - kept;
    if (text.size() <= room) return false;
    if (room > 0) {
        // Never half of a character made of two code units.
        int n = room;
        if (n < text.size() && text.at(n).isLowSurrogate()) --n;
        if (n > 0) edit->insert(text.left(n));
    }
    QApplication::beep();
    return true;
}

bool pasteKey(const QKeyEvent* ke) {
    return ke->matches(QKeySequence::Paste) ||
           (ke->key() == Qt::Key_Insert && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

// A key that types its text: plain or shifted, or with Ctrl and Alt together (AltGr where the
// system reports it so); Alt alone is a menu key and Ctrl alone a command, which type nothing.
bool typingKey(const QKeyEvent* ke) {
    const Qt::KeyboardModifiers mods = ke->modifiers();
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    if ((mods & Qt::MetaModifier) || ctrl != alt) return false;
    const QString t = ke->text();
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (!c.isPrint()) return false;
    return true;
}

bool g_resending = false;  // GUI thread only: an input method event cut to the limit

}  // namespace

void setTypingLimit(QWidget* w, int limit) {
    if (!w) return;
    const QVariant v = limit > 0 ? QVariant(limit) : QVariant();
    w->setProperty(kTypingLimitProperty, v);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->setProperty(kTypingLimitProperty, v);
}

bool boundTypedKey(QWidget* receiver, const QKeyEvent* ke) {
    if (ke->type() != QEvent::KeyPress) return false;
    int limit = 0;
    QLineEdit* edit = limitedEdit(receiver, limit);
    if (!edit) return false;
    if (pasteKey(ke)) {
        const QString clip = QApplication::clipboard() ? QApplication::clipboard()->text() : QString();
        return insertWithinLimit(edit, limit, clip);
    }
    return typingKey(ke) && insertWithinLimit(edit, limit, ke->text());
}

bool pasteWithinLimit(QWidget* field, QClipboard::Mode mode) {
    int limit = 0;
    QLineEdit* edit = limitedEdit(field, limit);
    if (!edit || !QApplication::clipboard()) return false;
    return insertWithinLimit(edit, limit, QApplication::clipboard()->text(mode));
}

bool boundTypedInput(QObject* receiver, QEvent* e) {
    if (!receiver->isWidgetType() || g_resending) return false;
    auto* w = static_cast<QWidget*>(receiver);
    int limit = 0;
    switch (e->type()) {
        case QEvent::InputMethod: {
            QLineEdit* edit = limitedEdit(w, limit);
            auto* im = static_cast<QInputMethodEvent*>(e);
            if (!edit || im->commitString().isEmpty()) return false;
            const int kept = int(edit->text().size() - edit->selectedText().size()) - im->replacementLength();
            const int room = std::max(0, limit - kept);
            if (im->commitString().size() <= room) return false;
            // The same event with the commit cut to what fits.
            QInputMethodEvent cut(im->preeditString(), im->attributes());
            cut.setCommitString(im->commitString().left(room), im->replacementStart(),
                                im->replacementLength());
            g_resending = true;
            QCoreApplication::sendEvent(receiver, &cut);
            g_resending = false;
            QApplication::beep();
            return true;
        }
        case QEvent::Drop: {
            QLineEdit* edit = limitedEdit(w, limit);
            auto* drop = static_cast<QDropEvent*>(e);
            if (!edit || !drop->mimeData() || !drop->mimeData()->hasText()) return false;
            // Moved inside the field, the text keeps its length.
            if (drop->source() == edit && drop->dropAction() == Qt::MoveAction) return false;
            const QString text = drop->mimeData()->text();
            // A drop inserts where it lands, without replacing the selection.
            const int room = limit - int(edit->text().size());
            if (text.size() <= room) return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (room > 0) {
                edit->setCursorPosition(edit->cursorPositionAt(drop->position().toPoint()));
                insertWithinLimit(edit, limit, text);
            } else {
                QApplication::beep();
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            QClipboard* clip = QApplication::clipboard();
            if (me->button() != Qt::MiddleButton || !clip || !clip->supportsSelection()) return false;
            QLineEdit* edit = limitedEdit(w, limit);
            if (!edit) return false;
            // The middle button pastes where it is released, in place of nothing.
            edit->deselect();
            edit->setCursorPosition(edit->cursorPositionAt(me->position().toPoint()));
            return insertWithinLimit(edit, limit, clip->text(QClipboard::Selection));
        }
        default:
            return false;
    }
}

}  // namespace plat::gui

namespace plat {

int fieldMaxLength(const QWidget* w) {
    int limit = 0;
    for (const QWidget* p = w; p && limit <= 0; p = qobject_cast<const QComboBox*>(p->parentWidget())) {
        limit = p->property(gui::kTypingLimitProperty).toInt();
        if (!qobject_cast<const QLineEdit*>(p) && !qobject_cast<const QComboBox*>(p)) break;
    }
    return limit > 0 ? limit : 32767;
}

}  // namespace plat
