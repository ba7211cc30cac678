#pragma once

// Hands the visibility controller every pointer change over the whole
// desktop: motion from the pointer monitor and button presses and releases
// from the keyboard monitor, without grabbing anything and without polling.

#include <QObject>
#include <QPointer>

#include <functional>

namespace pierlane {

class KeyboardMonitor;
class PointerMonitor;
struct KeyboardMonitorEvent;

enum class DockPointerEvent { mouseMoved, leftMouseDown, mouseUp };

class DockPointerMonitor : public QObject {
    Q_OBJECT
public:
    // Either source may be null.
    DockPointerMonitor(PointerMonitor* pointer, KeyboardMonitor* keyboard, QObject* parent = nullptr);
    ~DockPointerMonitor() override;

    // Replaces the callback; begins following when stopped.
    void start(std::function<void(DockPointerEvent)> event);
    void stop();
    bool isRunning() const { return m_running; }

private:
    void keyboardEvent(const KeyboardMonitorEvent& event);

    QPointer<PointerMonitor> m_pointer;
    QPointer<KeyboardMonitor> m_keyboard;
    std::function<void(DockPointerEvent)> m_event;
    bool m_running = false;
    QMetaObject::Connection m_motion;
    QMetaObject::Connection m_buttons;
};

} // namespace pierlane
