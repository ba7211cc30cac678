/*
 * Supplies the functions through which the dock's visibility logic reads time, input, screens and
 * window state. The factory stores the given objects, then fills the empty slots with defaults, so
 * a reader that is already set is kept. The defaults hold the monitors and the desktop state
 * through guarded pointers and fall back to Qt or to an empty result once those objects are gone.
 */
#include "dock/visibility/DockVisibilityEnvironment.h"

#include "dock/visibility/DockPanelPresence.h"
#include "platform/DockWindowRole.h"

#include "platform/DesktopState.h"
#include "platform/KeyboardMonitor.h"
#include "platform/PointerMonitor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cmath>

namespace pierlane {

namespace {

// Monotonic seconds with an arbitrary zero: only differences mean anything, and a change of the
// system clock does not move a deadline built on them.
double dockSteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

DockVisibilityEnvironment DockVisibilityEnvironment::standard(DesktopState* desktop, PointerMonitor* pointer,
                                                              KeyboardMonitor* keyboard, Spaces* spaces,
                                                              Workspace* workspace)
{
    DockVisibilityEnvironment environment;
    environment.desktop = desktop;
    environment.pointer = pointer;
    environment.keyboard = keyboard;
    environment.spaces = spaces;
    environment.workspace = workspace;
    // Must follow the assignments above, because the readers capture these pointers now and would
    // not see a later change.
    environment.completeWithStandardReaders();
    return environment;
}

void DockVisibilityEnvironment::completeWithStandardReaders()
{
    if (!panelExposed) {
        panelExposed = [](QWidget* panel) {
            // Visible only means Qt was told to show the panel; exposed means the window system is
            // showing it. A panel without a native window yet counts as not exposed.
            return panel && panel->isVisible() && panel->windowHandle() && panel->windowHandle()->isExposed();
        };
    }
    if (!reduceMotion)
        reduceMotion = [] { return false; };
    if (!now)
        now = dockSteadySeconds;
    if (!wallClock)
        wallClock = [] { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    if (!schedule) {
        schedule = [](double seconds, QObject* context, std::function<void()> work) {
            // NaN and infinity become zero before rounding, and a negative delay is clamped below;
            // 0.25 seconds gives 250 ms. Even a zero delay runs from the event loop, not inside
            // this call.
            const double milliseconds = std::isfinite(seconds) ? seconds * 1000.0 : 0.0;
            const int delay = milliseconds <= 0 ? 0 : static_cast<int>(std::lround(milliseconds));
            // Work is dropped if its context is destroyed before the timer fires.
            QTimer::singleShot(delay, Qt::PreciseTimer, context ? context : QCoreApplication::instance(),
                               std::move(work));
        };
    }
    if (!pointerLocation) {
        QPointer<PointerMonitor> monitor(pointer);
        pointerLocation = [monitor] {
            if (monitor) {
                if (const std::optional<QPoint> position = monitor->position())
                    return QPointF(*position);
            }
            return QPointF(QCursor::pos());
        };
    }
    if (!pressedMouseButtons) {
        QPointer<KeyboardMonitor> monitor(keyboard);
        pressedMouseButtons = [monitor] {
            const Qt::MouseButtons buttons = monitor && monitor->isWatching() ? monitor->mouseButtons()
                                                                              : QGuiApplication::mouseButtons();
            // A bit mask, so left and right together give 3; the controller compares it with zero.
            return static_cast<int>(buttons.toInt());
        };
    }
    if (!shiftPressed) {
        QPointer<KeyboardMonitor> monitor(keyboard);
        shiftPressed = [monitor] {
            const Qt::KeyboardModifiers modifiers = monitor && monitor->isWatching()
                ? monitor->modifiers()
                : QGuiApplication::queryKeyboardModifiers();
            return modifiers.testFlag(Qt::ShiftModifier);
        };
    }
    if (!windowRole) {
        // The shared pointer keeps the fallback role alive behind the raw one, which the
        // controller dereferences unchecked.
        ownWindowRole = std::make_shared<AbsentDockWindowRole>();
        windowRole = ownWindowRole.get();
    }
    if (!panelOnSpace) {
        // Read after the fallback above, so it is not null; a role supplied from outside must
        // outlive this reader.
        DockWindowRole* role = windowRole;
        panelOnSpace = [role](QWidget* panel, quint64 space) {
            return DockPanelPresence::belongsToSpace(panel, space, *role);
        };
    }
    if (!currentSpace) {
        QPointer<DesktopState> state(desktop);
        currentSpace = [state](QScreen* screen) -> std::optional<DesktopSpace> {
            if (!state || !screen)
                return std::nullopt;
            return DesktopSpaceState::read(DesktopSpaceState::displayFrame(screen), *state);
        };
    }
    if (!frontPID) {
        QPointer<DesktopState> state(desktop);
        frontPID = [state]() -> std::optional<qint64> {
            if (!state)
                return std::nullopt;
            const std::optional<DesktopWindow> active = state->activeWindow();
            return active ? active->pid : std::nullopt;
        };
    }
    if (!systemDockPID)
        systemDockPID = [] { return std::optional<qint64>(); };
    if (!windowState) {
        QPointer<DesktopState> state(desktop);
        windowState = [state](const WindowStateRequest& request, std::function<void(WindowStateSnapshot)> done) {
            WindowStateSnapshot snapshot;
            // Without a desktop state the default snapshot is still delivered: the controller
            // starts no new reading until the pending one is answered.
            if (state) {
                const std::optional<QRect> display =
                    request.display.isEmpty() ? std::nullopt : std::optional<QRect>(request.display);
                snapshot = WindowStateSnapshot::read(request.screen, request.dock, request.frontPID, display,
                                                     request.detectOverlap, *state);
            }
            // The answer always comes on a later turn of the loop, as a read
            // in the background would.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done = std::move(done), snapshot] { done(snapshot); },
                Qt::QueuedConnection);
        };
    }
    if (!screens) {
        screens = [] {
            QList<QScreen*> list = QGuiApplication::screens();
            if (QScreen* primary = QGuiApplication::primaryScreen()) {
                // Moves the primary screen to the front and keeps the order of the rest: A, B, C
                // with B primary becomes B, A, C.
                list.removeAll(primary);
                list.prepend(primary);
            }
            return list;
        };
    }
}

} // namespace pierlane
