#pragma once

// Uses a menu button in a shown window as a user does: the pointer rests on
// the button, a click opens its menu, and a click on one of the menu's
// entries chooses it, which leaves the pointer on that entry, outside the
// button.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace pierlane::testsupport {

// Chooses entry `entry` (counting the menu's actions from 0); `whileOpen`
// runs while the menu is up. True when the menu opened and closed again.
inline bool chooseFromMenuButton(QToolButton* button, int entry, const std::function<void()>& whileOpen = {})
{
    QMenu* menu = button ? button->menu() : nullptr;
    if (!menu || entry < 0 || entry >= menu->actions().size())
        return false;
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    QTest::mouseMove(button, button->rect().center());
    QApplication::processEvents();
    bool opened = false;
    // The click below returns only once the menu's own loop has ended; the
    // timer goes with this call, so it never fires after it.
    QTimer choose;
    choose.setSingleShot(true);
    QObject::connect(&choose, &QTimer::timeout, menu, [&] {
        opened = menu->isVisible();
        if (!opened)
            return;
        if (whileOpen)
            whileOpen();
        const QPoint at = menu->actionGeometry(menu->actions().at(entry)).center();
        QCursor::setPos(menu->mapToGlobal(at));
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    });
    choose.start(50);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    const bool closed = QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000);
    // The button's own handling of the menu's end runs after it.
    QTest::qWait(20);
    return opened && closed;
}

} // namespace pierlane::testsupport
