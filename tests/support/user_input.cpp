/*
 * Plays mouse actions onto widgets that are looked up by gadget or tool bar number; a number with
 * no matching widget or action leaves the call without effect.
 */
#include "tests/support/user_input.h"

#include <QMouseEvent>

#include "platform/gui_test_access.h"

namespace userinput {

void clickGadgetAt(int gadget, int x, int y) {
    QWidget* w = plat::gadgetWidget(gadget);
    if (!w) return;
    const QPointF lokal(x, y), global(w->mapToGlobal(QPoint(x, y)));
    QMouseEvent druck(QEvent::MouseButtonPress, lokal, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &druck);
    // A release names the left button as the one that changed but no button as still held, as Qt's
    // own mouse events do.
    QMouseEvent los(QEvent::MouseButtonRelease, lokal, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &los);
}

bool clickButton(int gadget) {
    auto* button = qobject_cast<QAbstractButton*>(plat::gadgetWidget(gadget));
    if (!button) return false;
    button->click();
    return true;
}

void chooseToolBarButton(int toolbar, int id) {
    if (QAction* a = plat::toolBarAction(toolbar, id)) a->trigger();
}

void closePopupMenus() {
    while (QWidget* p = QApplication::activePopupWidget()) p->close();
}

}  // namespace userinput
