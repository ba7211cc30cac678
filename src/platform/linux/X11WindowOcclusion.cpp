/*
 * Keeps a count of watches and the last reported covered state for each window. The first watch
 * and the last unwatch change the window's event mask through selectVisibility, which opens the
 * connection if need be. Events reach processEvents from the socket notifier or from a queued
 * call; it stores a changed state and announces it, so fullyObscured answers from memory without
 * asking the server.
 */
#include "platform/linux/X11WindowOcclusion.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QSocketNotifier>

#include <cstdlib>

namespace pierlane {

X11WindowOcclusion::X11WindowOcclusion(const QString& displayName, QObject* parent)
    : WindowOcclusion(parent)
    , m_displayName(displayName.toLocal8Bit())
{
}

void X11WindowOcclusion::open()
{
    if (m_opened)
        return;
    // Set before the attempt, so a display that cannot be reached is tried once and not again at
    // each watch.
    m_opened = true;
    m_xcb = xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), nullptr);
    if (xcb_connection_has_error(m_xcb))
        return;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_xcb), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11WindowOcclusion::processEvents);
}

X11WindowOcclusion::~X11WindowOcclusion()
{
    if (m_notifier) {
        // The owner may delete this object inside a receiver of the notice.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    // xcb_connect returns an object even when it fails, and that one has to be freed here too.
    if (m_xcb)
        xcb_disconnect(m_xcb);
}

bool X11WindowOcclusion::connected() const
{
    const_cast<X11WindowOcclusion*>(this)->open();
    return m_xcb && !xcb_connection_has_error(m_xcb);
}

void X11WindowOcclusion::setToolkitConnection(xcb_connection_t* connection)
{
    m_toolkit = connection;
    m_toolkitChosen = true;
}

void X11WindowOcclusion::watch(WId window)
{
    // The lookup creates the entry with a count of 0, so the first watch makes it 1 and selects
    // the events; a second makes it 2 and returns.
    if (!window || ++m_windows[window].watches > 1)
        return;
    selectVisibility(xcb_window_t(window), true);
}

void X11WindowOcclusion::unwatch(WId window)
{
    const auto found = m_windows.find(window);
    // An unwatch without a watch is ignored. Erasing the entry forgets the covered state too, so a
    // later watch starts from not covered.
    if (found == m_windows.end() || --found->watches > 0)
        return;
    m_windows.erase(found);
    // A window that is gone by now only earns an error, which is dropped.
    selectVisibility(xcb_window_t(window), false);
}

bool X11WindowOcclusion::fullyObscured(WId window) const
{
    return m_windows.value(window).obscured;
}

void X11WindowOcclusion::selectVisibility(xcb_window_t window, bool follow)
{
    if (!connected())
        return;
    if (follow) {
        if (!m_toolkitChosen) {
            m_toolkit = qtXcbConnection();
            m_toolkitChosen = true;
        }
        if (m_toolkit && !xcb_connection_has_error(m_toolkit))
            std::free(xcb_get_input_focus_reply(m_toolkit, xcb_get_input_focus(m_toolkit), nullptr));
    }
    const uint32_t mask[] = {follow ? uint32_t(XCB_EVENT_MASK_VISIBILITY_CHANGE) : uint32_t(XCB_EVENT_MASK_NO_EVENT)};
    xcb_change_window_attributes(m_xcb, window, XCB_CW_EVENT_MASK, mask);
    std::free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
    scheduleProcessing();
}

void X11WindowOcclusion::scheduleProcessing()
{
    // One queued call drains the whole queue, so further requests before it runs add nothing.
    if (!m_notifier || m_processingScheduled)
        return;
    m_processingScheduled = true;
    QMetaObject::invokeMethod(this, &X11WindowOcclusion::processEvents, Qt::QueuedConnection);
}

void X11WindowOcclusion::processEvents()
{
    m_processingScheduled = false;
    if (!m_notifier)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
        // The top bit only marks events sent by another client, so it is masked off before the
        // comparison.
        if ((event->response_type & ~0x80) == XCB_VISIBILITY_NOTIFY) {
            const auto* notice = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
            const auto found = m_windows.find(WId(notice->window));
            const bool obscured = notice->state == XCB_VISIBILITY_FULLY_OBSCURED;
            // Events for a window no longer watched may still arrive and find no entry.
            if (found != m_windows.end() && found->obscured != obscured) {
                found->obscured = obscured;
                emit obscuredChanged(WId(notice->window), obscured);
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_xcb)) {
        // The server went away: stop listening rather than spin on a socket
        // that stays readable.
        m_notifier->setEnabled(false);
    }
}

} // namespace pierlane
