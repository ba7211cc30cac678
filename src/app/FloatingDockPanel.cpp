#include "app/FloatingDockPanel.h"

#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"

#include <QEvent>
#include <QWindow>

namespace pierlane {

FloatingDockPanel::FloatingDockPanel(OverlayPrivacyController& overlayPrivacy, PermissionSettingsHandoff& handoff,
                                     DockWindowRole& role)
    : QWidget(nullptr)
    , m_overlayPrivacy(overlayPrivacy)
    , m_handoff(handoff)
    , m_role(role)
{
}

void FloatingDockPanel::configure()
{
    // Frameless and never focused; the window manager must not activate it
    // when it maps (WM_HINTS input false, no user time).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Never the active window, yet its help texts show on hover: Qt shows
    // tooltips only in the active window unless told otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Transparent: only the dock's surface is drawn. Set before the native
    // window exists, so it gets a visual with an alpha channel.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Kept for the life of the process: closing never frees it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(0, 0, 0, 0);
    setHasShadow(true);

    winId();
    m_configured = true;
    if (QWindow* window = windowHandle())
        m_role.apply(*window);
}

void FloatingDockPanel::addChildWindow(QWidget* child, WindowOrderingMode ordered)
{
    if (!child || child == this)
        return;
    m_overlayPrivacy.registerWindow(child);
    if (m_overlayPrivacy.presentationMode()) {
        child->hide();
        return;
    }
    if (!child->parentWidget()) {
        winId();
        child->winId();
        if (QWindow* window = child->windowHandle())
            window->setTransientParent(windowHandle());
    }
    if (isVisible() && ordered != WindowOrderingMode::out) {
        child->show();
        if (ordered == WindowOrderingMode::above)
            child->raise();
    }
}

bool FloatingDockPanel::canBecomeKeyWindow() const
{
    return !m_overlayPrivacy.presentationMode() && m_handoff.openPermissionRequests() <= 0
        && m_handoff.state().phase == PermissionSettingsHandoff::Phase::idle;
}

QRectF FloatingDockPanel::constrainFrameRect(const QRectF& frameRect, const QScreen*) const
{
    return frameRect;
}

void FloatingDockPanel::orderFrontRegardless()
{
    if (m_overlayPrivacy.presentationMode())
        return;
    show();
    raise();
}

void FloatingDockPanel::orderFront()
{
    orderWindow(WindowOrderingMode::above);
}

void FloatingDockPanel::makeKeyAndOrderFront()
{
    // The panel becomes key only when one of its views asks for it, never
    // because it is ordered front.
    orderFront();
}

void FloatingDockPanel::orderOut()
{
    orderWindow(WindowOrderingMode::out);
}

void FloatingDockPanel::orderWindow(WindowOrderingMode mode, QWidget*)
{
    if (mode == WindowOrderingMode::out) {
        hide();
        return;
    }
    if (m_overlayPrivacy.presentationMode())
        return;
    show();
    if (mode == WindowOrderingMode::above)
        raise();
    else
        lower();
    notifyDidOrder();
}

void FloatingDockPanel::setHasShadow(bool hasShadow)
{
    if (m_hasShadow == hasShadow)
        return;
    m_hasShadow = hasShadow;
    emit hasShadowChanged(hasShadow);
}

void FloatingDockPanel::invalidateShadow()
{
    emit shadowInvalidated();
}

void FloatingDockPanel::setVisible(bool visible)
{
    if (visible && m_overlayPrivacy.presentationMode())
        return;
    if (visible && !isVisible() && m_configured) {
        winId();
        if (QWindow* window = windowHandle())
            m_role.apply(*window);
    }
    QWidget::setVisible(visible);
}

bool FloatingDockPanel::event(QEvent* event)
{
    // The native window is made on the first show or winId() and made again
    // whenever Qt recreates it; each one carries the mark.
    if (event->type() == QEvent::WinIdChange) {
        if (QWindow* window = windowHandle())
            window->setProperty(PermissionFocusSession::dockPanelProperty, true);
    }
    return QWidget::event(event);
}

void FloatingDockPanel::notifyDidOrder()
{
    // A copy: the callback may replace itself.
    if (const std::function<void()> callback = didOrder)
        callback();
}

} // namespace pierlane
