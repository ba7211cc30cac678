#include "notch/CompanionNotchPanel.h"

#include "platform/PermissionSettingsHandoff.h"

#include <QApplication>
#include <QMouseEvent>

namespace pierlane {

CompanionNotchPanel::CompanionNotchPanel(PermissionSettingsHandoff& handoff, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint)
    , m_handoff(handoff)
{
    setObjectName(QStringLiteral("PierLane.CompanionNotchPanel"));
    // Transparent everywhere the content does not draw.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Shown without taking the focus from the application in front.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Seldom the active window, yet its help texts show on hover: Qt shows
    // tooltips only in the active window unless told otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Created once and kept: closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMouseTracking(true);
}

bool CompanionNotchPanel::permissionRequestPending() const
{
    if (permissionPending)
        return permissionPending();
    return m_handoff.openPermissionRequests() >= 1 || m_handoff.isActive();
}

bool CompanionNotchPanel::canBecomeKey() const
{
    return m_acceptsKeyboard && !presentationModeOn() && !permissionRequestPending();
}

void CompanionNotchPanel::orderFrontRegardless()
{
    if (presentationModeOn())
        return;
    // A window that is shown is mapped on top of the others.
    if (!isVisible())
        show();
    else
        raise();
}

void CompanionNotchPanel::orderFront()
{
    orderFrontRegardless();
}

void CompanionNotchPanel::makeKeyAndOrderFront()
{
    if (presentationModeOn())
        return;
    orderFrontRegardless();
    if (canBecomeKey())
        activateWindow();
}

void CompanionNotchPanel::order(Ordering ordering)
{
    switch (ordering) {
    case Ordering::out:
        hide();
        return;
    case Ordering::above:
        if (presentationModeOn())
            return;
        orderFrontRegardless();
        return;
    case Ordering::below:
        if (presentationModeOn())
            return;
        if (!isVisible())
            show();
        lower();
        return;
    }
}

void CompanionNotchPanel::resignKey()
{
    if (isKeyWindow())
        clearFocus();
    if (QApplication::activeWindow() == this)
        QApplication::setActiveWindow(nullptr);
}

bool CompanionNotchPanel::isKeyWindow() const
{
    return isVisible() && QApplication::activeWindow() == this;
}

void CompanionNotchPanel::mousePressEvent(QMouseEvent* event)
{
    // A click in the panel makes it the focused window only when allowed;
    // otherwise the keyboard stays with the application the user works in.
    if (canBecomeKey() && !isKeyWindow())
        activateWindow();
    QWidget::mousePressEvent(event);
}

} // namespace pierlane
