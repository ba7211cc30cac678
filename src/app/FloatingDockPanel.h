#pragma once

// The borderless floating window that carries the dock. It never takes the
// input focus when shown, sits above ordinary windows as the window manager's
// dock (on every desktop, or on the current one when the user asks so), and obeys the capture-privacy registry: while
// presentation mode is on it refuses to come on screen, and child windows
// attached meanwhile are withdrawn instead.
//
// The ordering operations keep the names of the window-server operations the
// rest of the shell speaks in (order front, order out, order above or below);
// in Qt they come down to show, hide, raise and lower. Showing the widget
// directly (show(), setVisible(true)) obeys presentation mode as well.

#include "widgets/OverlayPrivacyController.h"
#include "dock/view/DockPanelHost.h"
#include "platform/DockWindowRole.h"

#include <QRectF>
#include <QWidget>

#include <functional>

class QScreen;

namespace pierlane {

class PermissionSettingsHandoff;

class FloatingDockPanel : public QWidget, public DockPanelHost {
    Q_OBJECT
    Q_PROPERTY(bool hasShadow READ hasShadow WRITE setHasShadow NOTIFY hasShadowChanged)

public:
    // Where a window is ordered: above or below another window (or all of
    // them), or off the screen.
    enum class WindowOrderingMode { above, below, out };

    // `overlayPrivacy` is the registry whose presentation mode the panel
    // obeys; `handoff` the trip to the desktop's settings during which it
    // takes no keys; `role` gives the native window its window-manager role.
    FloatingDockPanel(OverlayPrivacyController& overlayPrivacy, PermissionSettingsHandoff& handoff,
                      DockWindowRole& role);

    // Called after the panel has been ordered above or below another window,
    // inside the ordering call. None at first.
    std::function<void()> didOrder;

    OverlayPrivacyController& overlayPrivacy() const override { return m_overlayPrivacy; }

    // The panel's configuration, made once right after creation: an empty
    // frameless window that accepts no focus and is not activated when shown,
    // with a transparent background, a shadow, and the dock role (dock type,
    // above the other windows, on the desktops the space preference names,
    // outside taskbars and pagers, marked as PierLane's panel). Creates the native window.
    void configure();
    bool isConfigured() const { return m_configured; }

    // Registers the child with the capture-privacy registry (a plain, not a
    // notch window); then, while presentation mode is on, orders it out and
    // leaves it unattached. Otherwise attaches it: a top-level child gets
    // the panel as its transient parent, and comes on screen above (or
    // below) the panel when the panel is showing.
    void addChildWindow(QWidget* child, WindowOrderingMode ordered = WindowOrderingMode::above);
    void addChildWindowAbove(QWidget* child) override { addChildWindow(child, WindowOrderingMode::above); }

    // True only when presentation mode is off, no permission focus session is
    // open and the permission settings hand-off is idle.
    bool canBecomeKeyWindow() const;
    // The panel is never the main window.
    bool canBecomeMainWindow() const { return false; }
    // The panel may sit anywhere, also partly or wholly off screen: the
    // proposed frame is returned unchanged.
    QRectF constrainFrameRect(const QRectF& frameRect, const QScreen* screen) const;

    // Each does nothing while presentation mode is on. Ordering front puts
    // the panel above every window and calls didOrder; ordering front
    // regardless does the same without the call.
    void orderFrontRegardless();
    void orderFront();
    void makeKeyAndOrderFront();
    // Ordering out always works and calls nothing else.
    void orderOut();
    // Ordering out is always done; ordering above or below does nothing
    // while presentation mode is on, and otherwise shows the panel, raises or
    // lowers it and then calls didOrder. Top-level windows can only be put at
    // the top or the bottom of the window manager's layer they live in, so
    // `relativeTo` (none meaning all windows) does not refine the position.
    void orderWindow(WindowOrderingMode mode, QWidget* relativeTo = nullptr);

    // The panel's shadow is drawn by its content (X11 window managers give
    // docks none); invalidating asks whoever draws it to draw it again.
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool hasShadow);
    void invalidateShadow();

    // Refuses to show while presentation mode is on; gives the native window
    // its dock role again before each show (window managers forget a
    // withdrawn window's state).
    void setVisible(bool visible) override;

signals:
    void hasShadowChanged(bool hasShadow);
    void shadowInvalidated();

protected:
    // Marks each native window the panel gets as the dock panel's
    // (PermissionFocusSession::dockPanelProperty): a permission request made
    // from the panel has no window to hand the focus back to.
    bool event(QEvent* event) override;

private:
    void notifyDidOrder();

    OverlayPrivacyController& m_overlayPrivacy;
    PermissionSettingsHandoff& m_handoff;
    DockWindowRole& m_role;
    bool m_configured = false;
    bool m_hasShadow = false;
};

} // namespace pierlane
