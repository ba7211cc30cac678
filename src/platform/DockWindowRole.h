#pragma once

// The window manager's picture of the dock panel: a dock-type window kept
// above ordinary windows, shown on every desktop or on the current one,
// left out of taskbars and pagers, never given the input focus by the
// window manager, and marked so that another process (the watchdog, a
// second instance) can find the panel on the display without guessing by
// size or position.
//
// The window manager forgets a window's desktop and state when the window is
// withdrawn, so the owner applies the role again before every show; the
// role then writes the desktop placement last given for that window, and
// the screen edge it keeps.
//
// A shown dock keeps the screen edge beneath it for itself, as docks do: the
// window manager keeps maximised windows and newly placed ones clear of it
// and leaves it out of the work area that applications centre their windows
// in.

#include <QList>
#include <QRect>
#include <QtGlobal>

#include <optional>

class QWindow;

namespace pierlane {

// The bottom edge a panel keeps as the window manager takes it
// (_NET_WM_STRUT_PARTIAL's bottom fields, in pixels of the root window): the
// height kept, measured up from the root window's bottom edge, over the
// columns from `startX` to `endX`, both included.
struct DockEdgeStrut {
    quint32 bottom = 0;
    quint32 startX = 0;
    quint32 endX = 0;

    friend bool operator==(const DockEdgeStrut&, const DockEdgeStrut&) = default;
};

// The strut for a panel at `frame` on a root window `root` shown by the
// monitors `screens` (all in pixels of the root). None when no edge can be
// kept: an empty frame, a frame on no monitor or outside the root, or a
// frame above another monitor, whose area the root-measured strut would
// take as well.
std::optional<DockEdgeStrut> bottomEdgeStrut(const QRect& frame, const QRect& root, const QList<QRect>& screens);

// Which desktops the panel joins: all of them at once, or the one that is
// current when it is put there (it then stays on that desktop until it is
// placed again).
enum class DockDesktopPlacement { everyDesktop, activeDesktop };

class DockWindowRole {
public:
    // The property on the panel's native window (CARDINAL, value 1) that
    // says "this is PierLane's dock panel".
    static constexpr const char* panelMarkerName = "_PIERLANE_DOCK_PANEL";
    static constexpr unsigned panelMarkerValue = 1;
    // The desktop number a window on every desktop carries.
    static constexpr quint32 everyDesktopNumber = 0xFFFFFFFFu;

    virtual ~DockWindowRole() = default;

    // Gives the role to a window whose native window exists (a widget's winId()
    // or QWindow::create()) and is not mapped yet, with the window's current
    // placement. On a platform without a window manager to tell (the
    // offscreen platform of tests) it does nothing.
    virtual void apply(QWindow& window) = 0;

    // Remembers the placement for the window and puts the window there: a
    // shown window is moved by asking the window manager, a hidden one gets
    // the placement written for its next show.
    virtual void setPlacement(QWindow& window, DockDesktopPlacement placement) = 0;

    // The desktop the window manager keeps the window on
    // (everyDesktopNumber for all of them); none when the window has no
    // native window, carries no desktop or cannot be asked.
    virtual std::optional<quint32> desktop(QWindow& window) = 0;

    // Keeps the screen edge beneath `frame` (the panel's shown frame, in the
    // application's global coordinates) for the panel, or gives it back with
    // none. Remembered with the window; apply() writes it again.
    virtual void reserveEdge(QWindow& window, const std::optional<QRect>& frame) = 0;

    // The placement last given for the window; every desktop until one is.
    static DockDesktopPlacement placement(const QWindow& window);
    // The frame whose edge the window keeps; none until one is given.
    static std::optional<QRect> reservedEdge(const QWindow& window);

protected:
    // Stores the placement with the window, where every role instance finds it.
    static void rememberPlacement(QWindow& window, DockDesktopPlacement placement);
    static void rememberReservedEdge(QWindow& window, const std::optional<QRect>& frame);
};

// The role where no window manager is there to tell (the offscreen platform
// of tests and renderers): the placement is kept with the window for when one
// is, nothing else happens, and no desktop is known.
class AbsentDockWindowRole : public DockWindowRole {
public:
    void apply(QWindow&) override {}
    void setPlacement(QWindow& window, DockDesktopPlacement placement) override
    {
        rememberPlacement(window, placement);
    }
    std::optional<quint32> desktop(QWindow&) override { return std::nullopt; }
    void reserveEdge(QWindow& window, const std::optional<QRect>& frame) override
    {
        rememberReservedEdge(window, frame);
    }
};

} // namespace pierlane
