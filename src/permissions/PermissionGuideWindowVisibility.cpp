/*
 * One event filter watches the view for a change of parent, its top-level widget for show, hide
 * and state changes, and that widget's native window for expose events. follow() moves the filters
 * to the current window and handle, and report() works out the answer and queues it for the
 * callback. follow() runs first wherever the window or handle may have changed, so that later
 * events come from the right objects.
 */
#include "permissions/PermissionGuideWindowVisibility.h"

#include <QEvent>
#include <QWindow>

namespace pierlane {

PermissionGuideWindowVisibility::PermissionGuideWindowVisibility(QWidget* view, Changed changed)
    : QObject(view)
    , m_view(view)
    , m_changed(std::move(changed))
{
    if (m_view)
        m_view->installEventFilter(this);
    follow();
    report();
}

PermissionGuideWindowVisibility::~PermissionGuideWindowVisibility() = default;

bool PermissionGuideWindowVisibility::windowVisible(const QWidget* view)
{
    if (!view)
        return false;
    const QWidget* window = view->window();
    if (!window || !window->isVisible() || window->isMinimized())
        return false;
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() && !(handle->windowStates() & Qt::WindowMinimized);
}

void PermissionGuideWindowVisibility::follow()
{
    QWidget* window = m_view ? m_view->window() : nullptr;
    if (window != m_window) {
        // A view that is its own top-level window keeps its filter here. Removing it would lose
        // the parent change that arrives when the view is later put inside another window.
        if (m_window && m_window != m_view)
            m_window->removeEventFilter(this);
        m_window = window;
        if (m_window && m_window != m_view)
            m_window->installEventFilter(this);
    }
    // The native window exists only once the window was created (shown).
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle != m_handle) {
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (m_handle)
            m_handle->installEventFilter(this);
    }
}

bool PermissionGuideWindowVisibility::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        if (watched == m_view) {
            follow();
            report();
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        if (watched == m_window) {
            // A first show can bring a native window that did not exist before, and its expose
            // events are needed from then on.
            follow();
            report();
        }
        break;
    case QEvent::Expose:
        if (watched == m_handle)
            report();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// Equal answers are not filtered out, so the callback may get true twice running. m_changed is
// read at delivery, so a callback replaced in the meantime gets the answer.
void PermissionGuideWindowVisibility::report()
{
    const bool visible = windowVisible(m_view);
    // Queued on this object: a reporter that is gone by then reports nothing.
    QMetaObject::invokeMethod(
        this,
        [this, visible] {
            if (m_changed)
                m_changed(visible);
        },
        Qt::QueuedConnection);
}

} // namespace pierlane
