/*
 * Turns signals from the two input monitors into one callback with three kinds of event. start()
 * stores the callback and connects once, stop() undoes both, and the destructor stops as well, so
 * no subscription outlives the object.
 */
#include "dock/visibility/DockPointerMonitor.h"

#include "platform/KeyboardMonitor.h"
#include "platform/PointerMonitor.h"

namespace pierlane {

DockPointerMonitor::DockPointerMonitor(PointerMonitor* pointer, KeyboardMonitor* keyboard, QObject* parent)
    : QObject(parent)
    , m_pointer(pointer)
    , m_keyboard(keyboard)
{
}

DockPointerMonitor::~DockPointerMonitor()
{
    stop();
}

void DockPointerMonitor::start(std::function<void(DockPointerEvent)> event)
{
    m_event = std::move(event);
    // Already connected: connecting again would deliver each event twice, so only the callback is
    // swapped.
    if (m_running)
        return;
    m_running = true;
    if (m_pointer) {
        m_pointer->subscribe(this);
        m_motion = connect(m_pointer.data(), &PointerMonitor::moved, this, [this] {
            if (m_event)
                m_event(DockPointerEvent::mouseMoved);
        });
    }
    if (m_keyboard)
        m_buttons = connect(m_keyboard.data(), &KeyboardMonitor::event, this, &DockPointerMonitor::keyboardEvent);
}

void DockPointerMonitor::stop()
{
    // Cleared even when not running. Both handlers test the callback, so nothing is delivered
    // after this line.
    m_event = nullptr;
    if (!m_running)
        return;
    m_running = false;
    disconnect(m_motion);
    disconnect(m_buttons);
    // The pointer monitor may have been destroyed in the meantime; the QPointer is then null.
    if (m_pointer)
        m_pointer->unsubscribe(this);
}

void DockPointerMonitor::keyboardEvent(const KeyboardMonitorEvent& event)
{
    if (!m_event)
        return;
    if (event.type == KeyboardMonitorEvent::Type::mouseDown) {
        // Only a left press counts; the right and other buttons count when
        // they are released.
        if (m_keyboard && m_keyboard->mouseButtons().testFlag(Qt::LeftButton))
            m_event(DockPointerEvent::leftMouseDown);
    } else if (event.type == KeyboardMonitorEvent::Type::mouseUp) {
        m_event(DockPointerEvent::mouseUp);
    }
}

} // namespace pierlane
