#pragma once

// The Shift peek at the Default profile: while Shift is held alone (or after
// a quick tap of Shift, until the next one) the dock shows that profile's
// layout. The peek watches the keyboard and mouse buttons through a keyboard
// monitor, without taking them from anyone, runs the gesture and sends
// preview-on and preview-off signals to `changed`. Anything that takes the
// user elsewhere (a desktop switch, a change of permissions, a menu, another
// application) ends or resynchronises the gesture.
//
// Main thread only.

#include "dock/apps/DockShiftGesture.h"
#include "platform/KeyboardMonitor.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <vector>

class QTimer;

namespace pierlane {

class AppNotifications;

class NativeDockPeek : public QObject {
    Q_OBJECT

public:
    // The live state the gesture reads; absent members read the system
    // (through the keyboard monitor when there is one, else through Qt) and
    // a steady clock.
    struct Readers {
        std::function<Qt::KeyboardModifiers()> modifierFlags;
        std::function<Qt::MouseButtons()> pressedMouseButtons;
        std::function<double()> monotonicTime; // seconds
    };

    // Watches the desktop's keyboard through `monitor`, which stays the
    // caller's: whoever builds the peek chooses the backend and keeps it
    // alive. The peek starts and stops it with itself. None (or one that is
    // gone): sees no events; the timer and the readers still end a press.
    // Desktop switches and permission changes, which cancel a peek, are
    // heard on `notifications`.
    explicit NativeDockPeek(AppNotifications& notifications, Readers readers = {}, KeyboardMonitor* monitor = nullptr,
                            QObject* parent = nullptr);
    ~NativeDockPeek() override;

    // Ignored when started. `enabled`: whether a peek may run at all;
    // `canBegin`: kept until stop() and not consulted; `changed`: receives
    // each preview signal.
    void start(std::function<bool()> enabled, std::function<bool()> canBegin, std::function<void(bool)> changed);
    // Removes everything and ends any preview.
    void stop();
    // Ends any preview and resynchronises the gesture with the keyboard.
    void cancel();

    // One event from the monitor.
    void handle(const KeyboardMonitorEvent& event);
    // The timer's step while Shift is down.
    void tick();

    // A menu began or ended tracking (shown and hidden menus are seen
    // through an application event filter while started).
    void menuDidBeginTracking();
    void menuDidEndTracking();
    // PierLane stopped being the active application, or another one became
    // active: held keys are forgotten; without a visible preview the gesture
    // is reset.
    void focusLeft();

    bool isRunning() const { return m_running; }
    bool isActive() const { return m_gesture.previewing; }
    const Readers& readers() const { return m_readers; }
    const DockShiftGesture& gesture() const { return m_gesture; }
    const QSet<quint32>& keysDown() const { return m_keysDown; }
    int menuDepth() const { return m_menuDepth; }
    bool timerRunning() const { return m_timer != nullptr; }
    // Ticks per second while Shift is down.
    static constexpr int ticksPerSecond = 30;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTimer();
    void observeCancellation();
    void emitActions(const DockShiftGesture::Actions& actions);
    DockShiftGesture::Conditions conditions() const;
    bool enabledNow() const { return m_enabled && m_enabled(); }

    AppNotifications& m_notifications;
    Readers m_readers;
    QPointer<KeyboardMonitor> m_monitor;
    DockShiftGesture m_gesture;
    QSet<quint32> m_keysDown;
    int m_menuDepth = 0;
    QTimer* m_timer = nullptr;
    std::vector<QMetaObject::Connection> m_observations;
    bool m_filterInstalled = false;
    std::function<bool()> m_enabled;
    std::function<bool()> m_canBegin;
    std::function<void(bool)> m_changed;
    bool m_running = false;
};

} // namespace pierlane
