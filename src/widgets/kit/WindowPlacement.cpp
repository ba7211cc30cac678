/*
 * Computes positions for tool windows and popovers in global screen coordinates and moves the
 * windows there without resizing them. The placePopover calls narrow down step by step: a widget
 * anchor becomes a rectangle, the rectangle picks a screen, and the screen's free area goes to the
 * popoverFrame overload that does the arithmetic. That overload reads no screen or widget, so it
 * gives the same answer for the same numbers.
 */
#include "widgets/kit/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace pierlane::WindowPlacement {

namespace {

// `start` moved into [low, high - length]; the low end wins when the
// length does not fit.
int within(int start, int length, int low, int high)
{
    // A length of 300 between 0 and 200 makes high - length equal -100, and the outer max brings
    // the result back to 0.
    return std::max(low, std::min(start, high - length));
}

} // namespace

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
    // Centring alone would push the top-left corner of an oversized frame out of the area. The far
    // edge is x + width because QRect::right() is one less than that.
    frame.moveLeft(within(frame.left(), frame.width(), area.x(), area.x() + area.width()));
    frame.moveTop(within(frame.top(), frame.height(), area.y(), area.y() + area.height()));
    // For a top-level window move() takes the position of the outer frame, so the frame's corner
    // is passed unchanged.
    window->move(frame.topLeft());
}

QRect popoverFrame(const QSize& size, const QRect& anchor, const QRect& available, PopoverSide preferred, int gap,
                   Qt::Alignment alignment)
{
    // Edges as half-open ranges: the anchor's bottom is y + height.
    const int aboveTop = anchor.y() - gap - size.height();
    const int belowTop = anchor.y() + anchor.height() + gap;
    const int roomAbove = anchor.y() - gap - available.y();
    const int roomBelow = available.y() + available.height() - belowTop;
    const bool fitsAbove = roomAbove >= size.height();
    const bool fitsBelow = roomBelow >= size.height();
    bool above = preferred == PopoverSide::above;
    // With an anchor at y 700, 40 high, a gap of 8 and an area from 0 to 800, a popover 300 high
    // has 52 below and 692 above, so a preference for below flips to above and the top is 392.
    // When neither side fits and the room is equal, the preferred side is kept.
    if (!(above ? fitsAbove : fitsBelow))
        above = above ? (fitsBelow ? false : roomAbove >= roomBelow) : (fitsAbove || roomAbove > roomBelow);
    const int top = within(above ? aboveTop : belowTop, size.height(), available.y(),
                           available.y() + available.height());

    // Centring is the fallback for any alignment with neither the left nor the right flag; left
    // wins if both are set.
    int left = anchor.x() + (anchor.width() - size.width()) / 2;
    if (alignment & Qt::AlignLeft)
        left = anchor.x();
    else if (alignment & Qt::AlignRight)
        left = anchor.x() + anchor.width() - size.width();
    left = within(left, size.width(), available.x(), available.x() + available.width());
    return QRect(QPoint(left, top), size);
}

void placePopover(QWidget* popover, const QWidget* anchor, PopoverSide preferred, int gap, Qt::Alignment alignment)
{
    if (!popover || !anchor)
        return;
    placePopover(popover, QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), anchor, preferred, gap,
                 alignment);
}

void placePopover(QWidget* popover, const QRect& anchor, const QWidget* context, PopoverSide preferred, int gap,
                  Qt::Alignment alignment)
{
    if (!popover)
        return;
    popover->move(popoverFrame(popover->size(), anchor, context, preferred, gap, alignment).topLeft());
}

QRect popoverFrame(const QSize& size, const QRect& anchor, const QWidget* context, PopoverSide preferred, int gap,
                   Qt::Alignment alignment)
{
    // The anchor's centre decides, so an anchor straddling two screens gets the one holding its
    // middle.
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen && context)
        screen = context->screen();
    // Without a screen nothing bounds it.
    constexpr int far = std::numeric_limits<int>::max() / 4;
    // A quarter of the int range keeps the doubled width and the sums in popoverFrame from
    // overflowing at ordinary coordinates.
    const QRect available = screen ? screen->availableGeometry() : QRect(-far, -far, 2 * far, 2 * far);
    return popoverFrame(size, anchor, available, preferred, gap, alignment);
}

QRect panelBand(const QWidget* control)
{
    if (!control)
        return {};
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    // window() returns the control itself when it has no parent window, so the result is never
    // null here.
    const QWidget* window = control->window();
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return QRect(origin, control->size());
    const QPoint windowOrigin = window->mapToGlobal(QPoint(0, 0));
    return QRect(origin.x(), windowOrigin.y(), control->width(), window->height());
}

} // namespace pierlane::WindowPlacement
