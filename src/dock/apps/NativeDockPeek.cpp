/*
 * Feeds a Shift gesture with keyboard, mouse, menu and focus events and passes the preview signals
 * it returns to one callback. Monitor events, timer ticks and cancellations go to the gesture
 * first, and then the timer is matched to whether the gesture is down. For a modifier change or a
 * tick the gesture also gets fresh conditions, built from the readers, the held keys and the menu
 * depth. Starting sets the callbacks before it listens, and stopping detaches the sources before
 * it ends the gesture.
 */
#include "dock/apps/NativeDockPeek.h"

#include "platform/AppNotifications.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace pierlane {

namespace {

// Shift is left out because conditions() reports it apart, as shiftHeld.
constexpr Qt::KeyboardModifiers otherModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

NativeDockPeek::NativeDockPeek(AppNotifications& notifications, Readers readers, KeyboardMonitor* monitor,
                               QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_readers(std::move(readers))
    , m_monitor(monitor)
{
    // The monitor reads the whole desktop; Qt only knows what reached us.
    // A monitor gone before the peek leaves Qt's answers.
    const QPointer<KeyboardMonitor> source(monitor);
    // Each reader is filled in on its own, so a caller can replace one and keep the defaults for
    // the rest.
    if (!m_readers.modifierFlags) {
        m_readers.modifierFlags = [source] {
            return source ? source->modifiers() : QGuiApplication::queryKeyboardModifiers();
        };
    }
    if (!m_readers.pressedMouseButtons) {
        m_readers.pressedMouseButtons = [source] {
            return source ? source->mouseButtons() : QGuiApplication::mouseButtons();
        };
    }
    // A steady clock does not jump when the system time is set, so the span between two readings
    // stays meaningful.
    if (!m_readers.monotonicTime)
        m_readers.monotonicTime = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    if (m_monitor)
        connect(m_monitor.data(), &KeyboardMonitor::event, this, &NativeDockPeek::handle);
}

NativeDockPeek::~NativeDockPeek()
{
    // Tear down without signalling: the receiver may be going too.
    m_changed = nullptr;
    stop();
}

void NativeDockPeek::start(std::function<bool()> enabled, std::function<bool()> canBegin,
                           std::function<void(bool)> changed)
{
    if (m_running)
        return;
    m_running = true;
    m_enabled = std::move(enabled);
    m_canBegin = std::move(canBegin);
    m_changed = std::move(changed);
    // A monitor that cannot start only narrows what the peek sees.
    if (m_monitor)
        m_monitor->start();
    observeCancellation();
    // Tells the gesture whether Shift is already held at the start. The callbacks must be set by
    // now, since this can emit signals.
    cancel();
}

void NativeDockPeek::stop()
{
    if (m_monitor)
        m_monitor->stop();
    for (const QMetaObject::Connection& observation : m_observations)
        disconnect(observation);
    m_observations.clear();
    // At shutdown the application object can be gone before the peek is.
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_filterInstalled = false;
    delete m_timer;
    m_timer = nullptr;

    // Comes before m_changed is cleared, so the receiver still hears the preview end, except in
    // the destructor, which clears it beforehand.
    emitActions(m_gesture.stop());

    m_keysDown.clear();
    m_menuDepth = 0;
    m_changed = nullptr;
    m_enabled = nullptr;
    m_canBegin = nullptr;
    m_running = false;
}

void NativeDockPeek::cancel()
{
    // Keys still held are forgotten too; their later release finds nothing to remove.
    m_keysDown.clear();
    emitActions(m_gesture.reset(m_readers.modifierFlags().testFlag(Qt::ShiftModifier)));
    updateTimer();
}

DockShiftGesture::Conditions NativeDockPeek::conditions() const
{
    const Qt::KeyboardModifiers flags = m_readers.modifierFlags();
    DockShiftGesture::Conditions now;
    now.shiftHeld = flags.testFlag(Qt::ShiftModifier);
    now.otherModifierHeld = (flags & otherModifiers) != Qt::KeyboardModifiers();
    // Without a predicate, as before start() and after stop(), this is false.
    now.enabled = enabledNow();
    now.menuOpen = m_menuDepth > 0;
    now.keysHeld = !m_keysDown.isEmpty();
    now.mouseButtonDown = m_readers.pressedMouseButtons() != Qt::NoButton;
    return now;
}

void NativeDockPeek::handle(const KeyboardMonitorEvent& event)
{
    using Type = KeyboardMonitorEvent::Type;
    switch (event.type) {
    case Type::mouseDown:
    case Type::mouseUp: m_gesture.otherInput(); break;
    case Type::keyDown:
    case Type::keyUp:
        // Being a set, m_keysDown absorbs key repeat: several downs of one key are undone by a
        // single up.
        if (event.type == Type::keyDown)
            m_keysDown.insert(event.keyCode);
        else
            m_keysDown.remove(event.keyCode);
        m_gesture.otherInput();
        break;
    case Type::modifiersChanged: {
        DockShiftGesture::Conditions now = conditions();
        // The event's own flags describe the moment of the change.
        now.shiftHeld = event.modifiers.testFlag(Qt::ShiftModifier);
        now.otherModifierHeld = (event.modifiers & otherModifiers) != Qt::KeyboardModifiers();
        // An event without a positive timestamp is timed when it is handled.
        const double time = event.timestamp > 0 ? event.timestamp : m_readers.monotonicTime();
        emitActions(m_gesture.modifierChanged(now, event.shiftKey, time));
        break;
    }
    }
    updateTimer();
}

void NativeDockPeek::tick()
{
    // The live state is read again on each tick, so a release of Shift that no event reported
    // still reaches the gesture.
    emitActions(m_gesture.tick(conditions()));
    updateTimer();
}

// The timer exists only while the gesture is down. One that already runs is left alone, because
// restarting it at each event would put off the next tick.
void NativeDockPeek::updateTimer()
{
    if (m_gesture.isDown) {
        if (m_timer)
            return;
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        // Whole-number division: 1000 / 30 gives 33 ms.
        m_timer->setInterval(1000 / ticksPerSecond);
        connect(m_timer, &QTimer::timeout, this, &NativeDockPeek::tick);
        m_timer->start();
    } else {
        delete m_timer;
        m_timer = nullptr;
    }
}

void NativeDockPeek::menuDidBeginTracking()
{
    // Submenus count as well: one opened from a shown menu makes the depth 2, and menuOpen stays
    // true until both are hidden.
    ++m_menuDepth;
    m_gesture.otherInput();
    m_keysDown.clear();
    // A visible preview is not reset here; the gesture sees menuOpen in the conditions of the next
    // tick or modifier change.
    if (!m_gesture.previewing)
        cancel();
}

void NativeDockPeek::menuDidEndTracking()
{
    // A menu already open when the filter was installed is seen only when it hides, so the depth
    // must not fall below zero.
    if (m_menuDepth > 0)
        --m_menuDepth;
}

void NativeDockPeek::focusLeft()
{
    // A key release missed while another application has the focus would otherwise leave keysHeld
    // true.
    m_keysDown.clear();
    if (!m_gesture.previewing)
        cancel();
}

// The connections are recorded for stop() to undo. Left in place, they would be joined by a second
// set at the next start(), and one notification would cancel twice.
void NativeDockPeek::observeCancellation()
{
    QPointer<NativeDockPeek> self(this);
    m_observations.push_back(connect(&m_notifications, &AppNotifications::posted, this,
                                     [self](const QString& name) {
                                         if (self
                                             && (name == NotificationName::spaceTransition
                                                 || name == NotificationName::missionControlChanged
                                                 || name == NotificationName::permissionsChanged))
                                             self->cancel();
                                     }));
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_observations.push_back(connect(application, &QGuiApplication::applicationStateChanged, this,
                                         [self](Qt::ApplicationState state) {
                                             if (self && state != Qt::ApplicationActive)
                                                 self->focusLeft();
                                         }));
    }
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
}

bool NativeDockPeek::eventFilter(QObject* watched, QEvent* event)
{
    // A menu's popup shown or hidden is its tracking beginning or ending.
    const QEvent::Type type = event->type();
    // The filter sees the events of the application's objects on this thread, so the cheap test of
    // the type comes before the class lookup.
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() && watched->inherits("QMenu")) {
        if (type == QEvent::Show)
            menuDidBeginTracking();
        else
            menuDidEndTracking();
    }
    // The event always goes on to its receiver; the filter only watches.
    return false;
}

void NativeDockPeek::emitActions(const DockShiftGesture::Actions& actions)
{
    for (const DockShiftGesture::Action& action : actions) {
        if (m_changed)
            m_changed(action.preview);
    }
}

} // namespace pierlane
