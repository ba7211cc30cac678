#include "widgets/kit/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace pierlane::WindowPlacement {

void centreOnPrimaryScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        centreIn(window, screen->availableGeometry());
}

void centreIn(QWidget* window, const QRect& area)
{
    if (!window || area.isEmpty())
        return;
    // The window manager's frame, once it is known (after a first showing),
    // takes its part of the area too.
    QRect frame(QPoint(), window->frameGeometry().size());
    frame.moveCenter(area.center());
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    window->move(frame.topLeft());
}

} // namespace pierlane::WindowPlacement
