#pragma once

// Where a tool window first appears (in the middle of the primary screen's
// work area, without the panels and docks that keep an edge, as a newly
// opened window does, and never starting outside it, so that its title bar
// is in reach), and where a popover goes beside the control that opens it so
// that all of it stays on the screen.

#include <Qt>

class QRect;
class QSize;
class QWidget;

namespace pierlane::WindowPlacement {

// Moves `window` so that its frame is centred on the primary screen's
// available area; a window larger than the area keeps its size and its
// top-left corner inside the area. Without a screen it stays where it is.
void centreOnPrimaryScreen(QWidget* window);

// The same inside `area`.
void centreIn(QWidget* window, const QRect& area);

// The side of its anchor a popover would rather open on.
enum class PopoverSide { above, below };

// The frame of a popover of `size` beside `anchor` (both in screen
// coordinates) inside `available`, a screen's free area. Vertically: on the
// `preferred` side, `gap` away from the anchor, when it fits there; else on
// the other side when it fits there; else on the side with more room, moved
// in so that it stays inside. Horizontally: its left edge, centre or right
// edge on the anchor's (`alignment` Qt::AlignLeft, Qt::AlignHCenter or
// Qt::AlignRight), moved in as far as the area needs. A popover larger than
// the area keeps its top-left corner inside it.
QRect popoverFrame(const QSize& size, const QRect& anchor, const QRect& available, PopoverSide preferred,
                   int gap = 0, Qt::Alignment alignment = Qt::AlignHCenter);

// Moves `popover`, a top-level window at its final size, beside `anchor` as
// popoverFrame() places it in the free area of the screen under the
// anchor's centre (else the anchor's own screen); without any screen it
// goes where the preferred side puts it.
void placePopover(QWidget* popover, const QWidget* anchor, PopoverSide preferred, int gap = 0,
                  Qt::Alignment alignment = Qt::AlignHCenter);

// The same beside `anchor`, a rectangle in screen coordinates (see
// panelBand()); `context` names the screen when none is under the anchor.
void placePopover(QWidget* popover, const QRect& anchor, const QWidget* context, PopoverSide preferred,
                  int gap = 0, Qt::Alignment alignment = Qt::AlignHCenter);

// The frame placePopover() gives a popover or menu of `size` beside
// `anchor` (screen coordinates).
QRect popoverFrame(const QSize& size, const QRect& anchor, const QWidget* context, PopoverSide preferred,
                   int gap = 0, Qt::Alignment alignment = Qt::AlignHCenter);

// What a popover of `control` stands beside, in screen coordinates. In a
// panel (a frameless window: the dock, the notch) it is the control's
// columns over the rows of the panel's whole window, so that a popover
// beside it keeps clear of the whole panel, whatever the panel keeps of the
// screen's edge, and not only of the control; elsewhere the control itself.
QRect panelBand(const QWidget* control);

} // namespace pierlane::WindowPlacement
