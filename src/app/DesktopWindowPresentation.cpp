/*
 * Holds one pending window request and shows it once the screen under the pointer is free of a
 * full-screen window. A request and the signals of the desktop, the active window and the screens
 * all lead into the same check, which picks a screen, has its state probed off the main thread and
 * acts on the answer. The request survives a full-screen answer and is cleared just before the
 * window is shown, or when a permission request cancels it. The static geometry functions are
 * separate from this path: they fit a window frame into a screen's available area, clear of the
 * dock.
 */
#include "app/DesktopWindowPresentation.h"

#include "dock/visibility/DesktopSpaceState.h"
#include "dock/visibility/WindowStateSnapshot.h"
#include "foundation/SerialWorker.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/DesktopState.h"
#include "platform/memory/MemoryDesktopState.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <limits>
#include <utility>

namespace pierlane {

// The strings are what fromRawValue() compares against, so changing one changes which input is
// accepted. A value outside the enumeration gives a null string.
QString rawValue(DesktopWindowTarget target)
{
    switch (target) {
    case DesktopWindowTarget::settings: return QStringLiteral("settings");
    case DesktopWindowTarget::customizer: return QStringLiteral("customizer");
    }
    return {};
}

template <> const std::vector<DesktopWindowTarget>& allCases<DesktopWindowTarget>()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. A target left out of this list could not be parsed by fromRawValue(), which searches
    // it.
    static const std::vector<DesktopWindowTarget> targets{DesktopWindowTarget::settings,
                                                          DesktopWindowTarget::customizer};
    return targets;
}

// The match is exact and case-sensitive: "settings" gives the settings target, while "Settings" or
// an empty string gives none.
template <> std::optional<DesktopWindowTarget> fromRawValue<DesktopWindowTarget>(const QString& raw)
{
    for (DesktopWindowTarget target : allCases<DesktopWindowTarget>()) {
        if (rawValue(target) == raw)
            return target;
    }
    return std::nullopt;
}

namespace {

// Dereferences `screen`, so callers pass only a non-null one.
DesktopScreen describe(QScreen* screen)
{
    return DesktopScreen{screen, screen->geometry(), DesktopSpaceState::displayFrame(screen)};
}

} // namespace

// The readers for the frontmost process and the probe capture `desktop` by reference.
// Notifications and the permission hand-off are left null here.
DesktopPresentationEnvironment DesktopWindowPresentation::systemEnvironment(DesktopState& desktop)
{
    DesktopPresentationEnvironment environment;
    environment.desktop = &desktop;
    environment.screens = [] {
        // Qt lists the primary screen first.
        QList<DesktopScreen> screens;
        for (QScreen* screen : QGuiApplication::screens())
            screens.append(describe(screen));
        return screens;
    };
    environment.mainScreen = []() -> std::optional<DesktopScreen> {
        QScreen* screen = nullptr;
        if (QWindow* focus = QGuiApplication::focusWindow())
            screen = focus->screen();
        // Reached with null both when no window has the focus and when the focus window has no
        // screen.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        return describe(screen);
    };
    environment.pointer = [] { return QCursor::pos(); };
    environment.frontmostProcess = [&desktop]() -> std::optional<qint64> {
        const std::optional<DesktopWindow> active = desktop.activeWindow();
        return active ? active->pid : std::nullopt;
    };
    environment.probe = [&desktop](const DesktopProbe& probe) {
        // The snapshot's answer stands only if no Space can be read for the display. Otherwise the
        // Space decides: a snapshot saying full screen and a Space saying not gives false.
        const WindowStateSnapshot snapshot =
            WindowStateSnapshot::read(probe.screen, QRect(), probe.frontPID, probe.display, false, desktop);
        bool fullscreen = snapshot.fullscreen;
        if (probe.display) {
            if (const std::optional<DesktopSpace> space = DesktopSpaceState::read(*probe.display, desktop))
                fullscreen = space->fullscreen;
        }
        return fullscreen;
    };
    return environment;
}

DesktopWindowPresentation::DesktopWindowPresentation(Show show, Deferred deferred,
                                                     DesktopPresentationEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_show(std::move(show))
    , m_deferred(std::move(deferred))
    , m_work(std::make_unique<SerialWorker>())
{
    DesktopState* desktop = environment.desktop;
    if (!desktop) {
        // No window manager to read: no desktop switch and no active window.
        m_ownDesktop = std::make_unique<MemoryDesktopState>();
        m_ownDesktop->open();
        desktop = m_ownDesktop.get();
    }
    // Made over whichever desktop was chosen above, so the filled-in readers and the signal
    // connections below use the same one. Each reader is filled in separately, which lets a caller
    // replace one and keep the rest.
    const DesktopPresentationEnvironment live = systemEnvironment(*desktop);
    m_environment = std::move(environment);
    m_environment.desktop = desktop;
    if (!m_environment.screens)
        m_environment.screens = live.screens;
    if (!m_environment.mainScreen)
        m_environment.mainScreen = live.mainScreen;
    if (!m_environment.pointer)
        m_environment.pointer = live.pointer;
    if (!m_environment.frontmostProcess)
        m_environment.frontmostProcess = live.frontmostProcess;
    if (!m_environment.probe)
        m_environment.probe = live.probe;

    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(transitionRecheckMs);
    connect(m_retry, &QTimer::timeout, this, &DesktopWindowPresentation::check);

    // A desktop switch, and on this system a window entering or leaving full
    // screen, is a move between Spaces.
    connect(desktop, &DesktopState::currentDesktopChanged, this, &DesktopWindowPresentation::recheckAfterTransition);
    connect(desktop, &DesktopState::activeWindowStateChanged, this,
            &DesktopWindowPresentation::recheckAfterTransition);
    connect(desktop, &DesktopState::activeWindowChanged, this, &DesktopWindowPresentation::check);

    // Without a QGuiApplication instance the cast gives null and no screen changes are followed.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // A screen added later needs its own geometry connections, since the loop below covers
        // just those attached now.
        connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watchScreen(screen);
            check();
        });
        connect(application, &QGuiApplication::screenRemoved, this, &DesktopWindowPresentation::check);
        connect(application, &QGuiApplication::primaryScreenChanged, this, &DesktopWindowPresentation::check);
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
    }

    if (m_environment.notifications)
        connect(m_environment.notifications, &AppNotifications::posted, this, [this](const QString& name) {
            if (name == NotificationName::permissionFocusBegan)
                cancel();
        });
}

DesktopWindowPresentation::~DesktopWindowPresentation()
{
    // The running probe may read the desktop: let it finish first.
    m_work.reset();
}

void DesktopWindowPresentation::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &DesktopWindowPresentation::check);
    connect(screen, &QScreen::availableGeometryChanged, this, &DesktopWindowPresentation::check);
}

// Either sign is enough: an open permission request counts even while the hand-off's phase is
// still idle.
bool DesktopWindowPresentation::permissionTripInProgress() const
{
    const PermissionSettingsHandoff* handoff = m_environment.permissionHandoff;
    return handoff
        && (handoff->openPermissionRequests() > 0 || handoff->state().phase != PermissionSettingsHandoff::Phase::idle);
}

// A request made during a permission trip is dropped, not queued. Otherwise the newest target
// replaces the pending one, and the new revision keeps an answer meant for the older request from
// showing it.
void DesktopWindowPresentation::present(DesktopWindowTarget target)
{
    if (permissionTripInProgress())
        return;
    m_request.target = target;
    ++m_request.revision;
    check();
}

void DesktopWindowPresentation::recheckAfterTransition()
{
    check();
    // The switch may still be under way at the first look.
    m_retry->start();
}

void DesktopWindowPresentation::cancel()
{
    m_request.target.reset();
    // Checked before the increment, because overflowing a signed integer is undefined behaviour.
    if (m_request.revision == std::numeric_limits<qint64>::max())
        qFatal("DesktopWindowPresentation: request revision overflow");
    ++m_request.revision;
    // Begins a new generation without submitting work for it, so a probe already running is
    // superseded.
    m_work->begin();
    m_retry->stop();
}

void DesktopWindowPresentation::check()
{
    // The signals arrive whether or not a window is waiting; with none pending they cost nothing
    // further.
    if (!m_request.target)
        return;
    if (permissionTripInProgress()) {
        cancel();
        return;
    }
    // Whatever the running check would decide is superseded by this one.
    const QUuid generation = m_work->begin();

    const QList<DesktopScreen> screens = m_environment.screens();
    // Returning here, or below when no screen is found, keeps the target, so a later signal can
    // try again.
    if (screens.isEmpty())
        return;
    const QPoint pointer = m_environment.pointer();
    std::optional<DesktopScreen> target;
    for (const DesktopScreen& screen : screens) {
        // The first match wins, so where screens overlap, as mirrored ones do, the earlier in the
        // list is taken.
        if (screen.frame.contains(pointer)) {
            target = screen;
            break;
        }
    }
    if (!target)
        target = m_environment.mainScreen();
    if (!target)
        return;

    const DesktopProbe probe{target->displayFrame, m_environment.frontmostProcess(), target->displayFrame};
    const qint64 revision = m_request.revision;
    // The probe function and its question are copied into the first lambda, so the work off the
    // main thread doesn't touch this object's members. The second lambda carries the revision and
    // the screen as they were when the check began.
    m_work->submit(
        generation, [read = m_environment.probe, probe] { return read(probe); },
        [this, revision, screen = *target](bool fullscreen) {
            // The comparison covers the screen and both its frames, so a screen that was moved,
            // resized or removed during the probe no longer matches. The request stays pending.
            if (!m_environment.screens().contains(screen) || permissionTripInProgress())
                return;
            if (fullscreen) {
                // Still waiting, whichever request is pending now.
                if (m_deferred)
                    m_deferred();
                return;
            }
            if (revision != m_request.revision)
                return;
            // The target is cleared before the call, so a check set off by showing the window
            // finds nothing pending and can't show it twice.
            const std::optional<DesktopWindowTarget> shown = std::exchange(m_request.target, std::nullopt);
            if (shown && m_show)
                m_show(*shown, screen);
        });
}

// For an available area of 1920x1040 at (0, 0) the inset leaves 1888x1008 at (16, 16). A dock with
// its top at 960 and a height of 80 reaches 1040, past the limit of 1016, so the bottom is raised
// to 944 and the height becomes 928. A frame that ends above the limit, or lies on another screen,
// changes nothing.
QRect DesktopWindowPresentation::allowedArea(const QRect& availableGeometry, const std::optional<QRect>& avoiding)
{
    QRect area = availableGeometry.adjusted(screenInset, screenInset, -screenInset, -screenInset);
    // Bottom edges as coordinates just past the last row.
    const int visibleBottom = availableGeometry.y() + availableGeometry.height();
    if (avoiding && avoiding->intersects(availableGeometry)
        && avoiding->y() + avoiding->height() >= visibleBottom - dockBand) {
        // Keep clear of the dock's top edge, but never squeeze the area
        // below its least height.
        const int bottom = std::max(avoiding->y() - screenInset, area.y() + minimumAreaHeight);
        area.setHeight(bottom - area.y());
    }
    return area;
}

// In an area of 1888x928 at (16, 16), a hidden 800x600 window is centred at (560, 180). A visible
// one at (1500, 500) moves to (1104, 344), the furthest position at which it still fits. As the
// size is bounded to the area first, that furthest position never lies before the area's start.
std::optional<QRect> DesktopWindowPresentation::placement(const QRect& frame, bool visible, const QRect& area)
{
    const QSize size = frame.size().boundedTo(area.size());
    QPoint origin = visible ? frame.topLeft()
                            : QPoint(area.x() + (area.width() - size.width()) / 2,
                                     area.y() + (area.height() - size.height()) / 2);
    // Raised to the area's start first, then lowered so the far edge fits.
    origin.setX(std::min(std::max(origin.x(), area.x()), area.x() + area.width() - size.width()));
    origin.setY(std::min(std::max(origin.y(), area.y()), area.y() + area.height() - size.height()));
    const QRect placed(origin, size);
    if (visible && placed == frame)
        return std::nullopt;
    return placed;
}

void DesktopWindowPresentation::prepare(QWidget* window, QScreen* screen, const std::optional<QRect>& avoiding)
{
    if (!window || !screen)
        return;
    prepare(window, screen->availableGeometry(), avoiding);
}

void DesktopWindowPresentation::prepare(QWidget* window, const QRect& availableGeometry,
                                        const std::optional<QRect>& avoiding)
{
    if (!window)
        return;
    // A window shown again appears on the desktop in front of the user, which
    // is where an X11 window manager maps it; there is no state to restore.
    const QRect frame = window->frameGeometry();
    const QRect content = window->geometry();
    const std::optional<QRect> placed =
        placement(frame, window->isVisible(), allowedArea(availableGeometry, avoiding));
    // A visible window that already fits gets no setGeometry() call at all.
    if (!placed)
        return;
    // The decorations keep their size: the content takes the rest.
    const QMargins decorations(content.x() - frame.x(), content.y() - frame.y(),
                               frame.right() - content.right(), frame.bottom() - content.bottom());
    // setGeometry() takes the rectangle without the window frame, whereas placement() worked on
    // the outer one. With a frame top at 100 and content starting at 130, the top margin of 30 is
    // taken off again here.
    window->setGeometry(placed->marginsRemoved(decorations));
}

} // namespace pierlane
