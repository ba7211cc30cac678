/*
 * Filters the events of a widget and its current native window, and queues at most one of two
 * callbacks: exposed or hidden. Show and WinIdChange lead to watchWindow(), which moves the filter
 * to the new window; expose events lead to check(). Both outcomes set m_done, so whichever comes
 * first rules out the other.
 */
#include "app/DockFirstExposure.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace pierlane {

DockFirstExposure::DockFirstExposure(QWidget& widget, std::function<void()> exposed,
                                     std::function<bool(const QWindow&)> onScreen, std::function<void()> hidden)
    : m_widget(&widget)
    , m_exposed(std::move(exposed))
    , m_onScreen(std::move(onScreen))
    , m_hidden(std::move(hidden))
{
    if (!m_onScreen)
        m_onScreen = [](const QWindow& window) { return window.isExposed(); };
    widget.installEventFilter(this);
    watchWindow();
}

bool DockFirstExposure::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) {
        watchWindow();
    } else if (watched == m_widget && event->type() == QEvent::Hide && m_hidden && !m_done) {
        m_done = true;
        // Runs from the event loop, outside the hide event; with this as context, destroying the
        // object first cancels the call.
        QTimer::singleShot(0, this, [callback = m_hidden] { callback(); });
    } else if (watched == m_window && event->type() == QEvent::Expose) {
        // The window takes the expose after this filter: it is exposed, and
        // its first frame drawn, once the event has been delivered.
        QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
    }
    // Never consumes an event, so the widget and window still handle it.
    return false;
}

void DockFirstExposure::watchWindow()
{
    QWindow* window = m_widget ? m_widget->windowHandle() : nullptr;
    if (!window || window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    window->installEventFilter(this);
    // The window may already be exposed when the filter is installed, with no further expose event
    // to wait for.
    check();
}

void DockFirstExposure::check()
{
    if (m_done || !m_window || !m_onScreen(*m_window))
        return;
    m_done = true;
    QTimer::singleShot(0, this, [callback = m_exposed] { callback(); });
}

} // namespace pierlane
