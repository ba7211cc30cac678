#include "dock/view/ProfileSwitcherPanel.h"

#include "widgets/OverlayPrivacyController.h"
#include "dock/model/DockStore.h"
#include "dock/view/DockPanelHost.h"
#include "dock/view/ProfileSwitcherView.h"
#include "dock/visibility/DesktopSpaceState.h"
#include "platform/AppNotifications.h"
#include "platform/DesktopState.h"
#include "platform/PointerMonitor.h"
#include "platform/Spaces.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace pierlane {

namespace {

double systemUptime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr Qt::WindowFlags switcherWindowFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
    | Qt::NoDropShadowWindowHint;

void configureSwitcherWindow(QWidget& panel)
{
    panel.setWindowFlags(switcherWindowFlags);
    panel.setObjectName(ProfileSwitcherPanel::identifier);
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
    panel.setAutoFillBackground(false);
    panel.resize(int(ProfileSwitcherStages::width), int(ProfileSwitcherStages::height));
}

} // namespace

// MARK: presentation and window

void ProfileSwitcherPresentation::setStage(ProfileSwitcherStage stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    emit stageChanged(stage);
}

ProfilePanel::ProfilePanel(QWidget* parent)
    : QWidget(parent, switcherWindowFlags)
{
}

// MARK: controller

ProfileSwitcherPanel::ProfileSwitcherPanel(QWidget& dock, DockStore& store, NowPlayingService* nowPlaying,
                                           DeskToolsAccess* deskTools, PointerMonitor& pointerMonitor,
                                           OverlayPrivacyController& overlayPrivacy, DesktopState* desktop,
                                           QWidget* panel, ParentVisibilityReader parentVisibility,
                                           FullscreenReader fullscreenSpace, PointerReader pointer, UptimeReader uptime,
                                           QObject* parent)
    : QObject(parent)
    , m_dock(&dock)
    , m_privacy(overlayPrivacy)
    , m_store(store)
    , m_pointerMonitor(pointerMonitor)
    , m_desktop(desktop)
    , m_parentVisibility(parentVisibility ? std::move(parentVisibility) : ParentVisibilityReader(&readParentVisibility))
    , m_uptime(uptime ? std::move(uptime) : UptimeReader(&systemUptime))
{
    m_fullscreenReader = fullscreenSpace
        ? std::move(fullscreenSpace)
        : FullscreenReader([this](QWidget& shown) { return readFullscreenSpace(shown, m_desktop); });
    m_pointer = pointer ? std::move(pointer) : PointerReader([this] {
        const std::optional<QPoint> position = m_pointerMonitor.position();
        return QPointF(position ? *position : QCursor::pos());
    });

    // The window.
    m_ownsPanel = panel == nullptr;
    m_panel = panel ? panel : new ProfilePanel;
    configureSwitcherWindow(*m_panel);
    if (dock.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        m_panel->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setIgnoresMouseEvents(true);

    // Capture privacy: registered like every floating window, withdrawn at
    // once while presentation mode is on.
    privacy().registerWindow(m_panel);
    m_subscriptions.append(connect(&privacy(), &OverlayPrivacyController::presentationModeChanged, this,
                                   [this] { queueForcedEvaluation(); }));

    // The content.
    m_view = new ProfileSwitcherView(m_store, nowPlaying, deskTools, m_presentation, nullptr, m_panel);
    m_view->setGeometry(m_panel->rect());
    m_view->show();

    // The store.
    m_subscriptions.append(connect(&m_store, &DockStore::dockVisibleChanged, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_store.dockVisible()) {
                    m_transitionBlocked = false;
                    m_fullscreenSpace.reset();
                }
                refresh();
            },
            Qt::QueuedConnection);
    }));
    m_subscriptions.append(connect(&m_store, &DockStore::onboardingExpandedChanged, this,
                                   [this] { queueForcedEvaluation(); }));
    // A hold counts as inside. Holds end without the pointer moving (the
    // profiles popover closed with Escape, a field losing focus), and over a
    // resting pointer no motion would come to start the grace period.
    m_subscriptions.append(connect(&m_store, &DockStore::hasDockInteractionChanged, this,
                                   [this] { queueForcedEvaluation(); }));

    // The dock notifications, Space changes.
    m_subscriptions.append(connect(&m_store.notifications(), &AppNotifications::posted, this,
                                   &ProfileSwitcherPanel::onNotification));

    // Screens.
    const auto screensChanged = [this] {
        m_fullscreenSpace.reset();
        refresh();
    };
    const auto watchScreen = [this, screensChanged](QScreen* screen) {
        m_subscriptions.append(connect(screen, &QScreen::geometryChanged, this, screensChanged));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    m_subscriptions.append(connect(qApp, &QGuiApplication::screenAdded, this, [watchScreen, screensChanged](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    }));
    m_subscriptions.append(connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged));
    m_subscriptions.append(connect(qApp, &QGuiApplication::primaryScreenChanged, this, screensChanged));

    // The dock panel's and its content's events, and every menu of the
    // program, arrive through one application-wide filter.
    qApp->installEventFilter(this);
    observeDockWindow();

    // The pointer, followed without grabbing it. The monitor may serve
    // others too: only motion while this controller follows counts.
    connect(&m_pointerMonitor, &PointerMonitor::moved, this, [this] {
        if (m_pointerMonitor.isSubscribed(this))
            pointerMoved(false);
    });
    m_pointerPoll.setInterval(pointerPollMs);
    connect(&m_pointerPoll, &QTimer::timeout, this, &ProfileSwitcherPanel::pollPointer);

    // Coarse timers may fire a little early; both delays are short and
    // exact.
    m_tuck.setSingleShot(true);
    m_tuck.setTimerType(Qt::PreciseTimer);
    m_tuck.setInterval(int(ProfileSwitcherStages::tuckDelay * 1000));
    connect(&m_tuck, &QTimer::timeout, this, [this] {
        if (m_presence.stage != ProfileSwitcherStage::tucked)
            return;
        setIgnoresMouseEvents(true);
        if (m_panel && m_panel->isVisible())
            m_panel->hide();
        detachFromDock();
    });
    m_linger.setSingleShot(true);
    m_linger.setTimerType(Qt::PreciseTimer);
    connect(&m_linger, &QTimer::timeout, this, [this] {
        // Should the timer still come before the clock reaches the end of
        // the grace period, the evaluation keeps the switcher expanded; with
        // nothing scheduled any more it would then stay so until the pointer
        // moves. Forgetting the deadline lets the evaluation schedule the
        // rest.
        m_scheduledDeadline.reset();
        refresh();
    });

    // The first evaluation comes through the event loop, as the current
    // values of the observed state are delivered.
    queueForcedEvaluation();
}

ProfileSwitcherPanel::~ProfileSwitcherPanel()
{
    close();
    if (m_ownsPanel)
        delete m_panel.data();
    else
        delete m_view;
}

void ProfileSwitcherPanel::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_pointerPoll.stop();
    m_pointerMonitor.unsubscribe(this);
    qApp->removeEventFilter(this);
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
    m_observedContent = nullptr;
    m_observedWindow = nullptr;
    hideImmediately();
}

void ProfileSwitcherPanel::queueForcedEvaluation()
{
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void ProfileSwitcherPanel::pointerMoved(bool force)
{
    if (m_updating)
        return;
    m_updating = true;
    const auto done = qScopeGuard([this] {
        m_updating = false;
        updatePointerFollowing();
    });

    observeContent();
    if (m_closed) {
        hideImmediately();
        return;
    }
    if (privacy().presentationMode() || m_transitionBlocked || m_compositorSuspended || m_store.onboardingExpanded()
        || !m_store.dockVisible() || !m_dock) {
        hideImmediately();
        return;
    }
    QWidget& dock = *m_dock;
    if (!m_parentVisibility(dock).allowsSwitcher()) {
        hideImmediately();
        return;
    }
    if (dock.property(fullScreenNoneProperty).toBool()) {
        if (!m_fullscreenSpace)
            m_fullscreenSpace = m_fullscreenReader(dock);
        if (*m_fullscreenSpace) {
            hideImmediately();
            return;
        }
    }

    const double now = m_uptime();
    if (!force && now - m_lastPointerCheck < ProfileSwitcherStages::minimumInterval)
        return;
    m_lastPointerCheck = now;
    ++m_pointerChecks;

    const QPointF pointer = m_pointer();
    const QRectF dockFrame(dock.geometry());
    const QRectF switcher = ProfileSwitcherStages::switcherFrame(dockFrame);

    // The dock's "not on full-screen Spaces" flag and its level, each
    // written only when it differs.
    const QVariant fullScreenNone = dock.property(fullScreenNoneProperty);
    if (m_panel->property(fullScreenNoneProperty) != fullScreenNone)
        m_panel->setProperty(fullScreenNoneProperty, fullScreenNone);
    const bool onTop = dock.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (m_panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        const bool shown = m_panel->isVisible();
        m_panel->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (shown)
            m_panel->show();
        setIgnoresMouseEvents(m_ignoresMouseEvents); // the native window was made anew
    }
    const QRect frame(int(std::lround(switcher.x())), int(std::lround(switcher.y())), int(switcher.width()),
                      int(switcher.height()));
    if (m_panel->geometry() != frame)
        m_panel->setGeometry(frame);

    const bool inside = ProfileSwitcherStages::pointerInside(dockFrame, switcher, pointer) || menuDepth() > 0
        || m_store.hasDockInteraction();
    const bool near = ProfileSwitcherStages::pointerNear(dockFrame, switcher, pointer);
    m_presence = ProfileSwitcherStages::decide(m_presence, inside, near, now);
    const ProfileSwitcherStage stage = m_presence.stage;
    m_presentation.setStage(stage);
    setIgnoresMouseEvents(stage != ProfileSwitcherStage::expanded);

    if (stage != ProfileSwitcherStage::tucked) {
        if (OverlayPrivacyController::parentWindow(m_panel) != m_dock)
            attachToDock();
        if (!m_panel->isVisible() && !privacy().presentationMode()) {
            m_panel->show();
            m_panel->raise();
        }
        setIgnoresMouseEvents(m_ignoresMouseEvents);
    }

    // The tucked window leaves the screen only after the row's tuck motion.
    if (stage != ProfileSwitcherStage::tucked)
        m_tuck.stop();
    else if (!m_tuck.isActive())
        m_tuck.start();

    if (m_scheduledDeadline != m_presence.lingerUntil) {
        m_linger.stop();
        m_scheduledDeadline = m_presence.lingerUntil;
        if (m_presence.lingerUntil) {
            const double delay = std::max(*m_presence.lingerUntil - now, 0.0);
            m_linger.start(int(std::ceil(delay * 1000)));
        }
    }
}

void ProfileSwitcherPanel::hideImmediately()
{
    m_tuck.stop();
    forgetOpenMenus();
    m_linger.stop();
    m_scheduledDeadline.reset();
    m_presence = ProfileSwitcherPresence{};
    m_presentation.setStage(ProfileSwitcherStage::tucked);
    setIgnoresMouseEvents(true);
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
    detachFromDock();
}

void ProfileSwitcherPanel::attachToDock()
{
    if (!m_dock || !m_panel)
        return;
    if (auto* host = dynamic_cast<DockPanelHost*>(m_dock.data())) {
        host->addChildWindowAbove(m_panel);
        return;
    }
    m_dock->winId();
    m_panel->winId();
    if (QWindow* window = m_panel->windowHandle())
        window->setTransientParent(m_dock->windowHandle());
}

void ProfileSwitcherPanel::detachFromDock()
{
    if (!m_panel)
        return;
    if (QWindow* window = m_panel->windowHandle()) {
        if (window->transientParent())
            window->setTransientParent(nullptr);
    }
}

void ProfileSwitcherPanel::setIgnoresMouseEvents(bool ignore)
{
    m_ignoresMouseEvents = ignore;
    if (!m_panel)
        return;
    // Qt's own delivery, and the window's input region on the X server, so
    // that clicks on a peeking switcher reach whatever lies below it. The
    // native window may be made later (or anew): showing syncs it again.
    if (m_panel->testAttribute(Qt::WA_TransparentForMouseEvents) != ignore)
        m_panel->setAttribute(Qt::WA_TransparentForMouseEvents, ignore);
    if (QWindow* window = m_panel->windowHandle()) {
        if (window->flags().testFlag(Qt::WindowTransparentForInput) != ignore)
            window->setFlag(Qt::WindowTransparentForInput, ignore);
    }
}

void ProfileSwitcherPanel::observeContent()
{
    if (m_closed)
        return;
    QWidget* current = m_dock ? contentWidget(*m_dock) : nullptr;
    if (current == m_observedContent)
        return;
    // Events of the observed content are picked out by the application-wide
    // filter; switching the target is all there is to do.
    m_observedContent = current;
}

void ProfileSwitcherPanel::observeDockWindow()
{
    if (!m_dock || m_closed)
        return;
    QWindow* window = m_dock->windowHandle();
    if (window == m_observedWindow)
        return;
    m_observedWindow = window;
    if (window) {
        m_subscriptions.append(connect(window, &QWindow::screenChanged, this, [this] {
            m_fullscreenSpace.reset();
            refresh();
        }));
    }
}

bool ProfileSwitcherPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closed)
        return false;
    const QEvent::Type type = event->type();
    if (watched == m_dock && m_dock) {
        switch (type) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            refresh();
            break;
        case QEvent::WinIdChange:
            observeDockWindow();
            refresh();
            break;
        case QEvent::DynamicPropertyChange:
            if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == fullScreenNoneProperty) {
                m_fullscreenSpace.reset();
                refresh();
            }
            break;
        case QEvent::Close:
            close();
            break;
        default:
            break;
        }
    } else if (watched == m_observedWindow && m_observedWindow) {
        if (type == QEvent::Expose)
            refresh();
    } else if (watched == m_observedContent && m_observedContent) {
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize)
            refresh();
    } else if (type == QEvent::Show && qobject_cast<QMenu*>(watched)) {
        menuOpened(watched);
    } else if (type == QEvent::Hide && (m_openMenus.contains(watched) || qobject_cast<QMenu*>(watched))) {
        // Looked up by address too: a menu deleted while open is hidden from
        // the widget's destructor, when it no longer is a QMenu.
        menuClosed(watched);
    }
    return false;
}

void ProfileSwitcherPanel::menuOpened(QObject* menu)
{
    if (m_openMenus.contains(menu))
        return;
    m_openMenus.insert(menu, connect(menu, &QObject::destroyed, this, [this, menu] { menuClosed(menu); }));
}

void ProfileSwitcherPanel::menuClosed(QObject* menu)
{
    const auto found = m_openMenus.constFind(menu);
    if (found != m_openMenus.constEnd()) {
        disconnect(*found);
        m_openMenus.erase(found);
    }
    refresh();
}

void ProfileSwitcherPanel::forgetOpenMenus()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_openMenus))
        disconnect(connection);
    m_openMenus.clear();
}

void ProfileSwitcherPanel::onNotification(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    if (m_closed)
        return;
    if (name == NotificationName::compositorSuspensionChanged) {
        m_fullscreenSpace.reset();
        const QVariant suspended = userInfo.value(QStringLiteral("suspended"));
        const bool isBool = suspended.typeId() == QMetaType::Bool;
        if (!isBool || suspended.toBool()) {
            m_compositorSuspended = true;
            hideImmediately();
        } else {
            m_compositorSuspended = false;
            m_transitionBlocked = false;
            refresh();
        }
    } else if (name == NotificationName::spaceTransition) {
        m_fullscreenSpace.reset();
        m_transitionBlocked = true;
        hideImmediately();
    } else if (name == NotificationName::windowServerSpaceChanged) {
        const quint32 code = object.value<quint32>();
        if (code == Spaces::changedCode || code == Spaces::changedAlternateCode) {
            m_fullscreenSpace.reset();
            hideImmediately();
        }
    }
}

void ProfileSwitcherPanel::pollPointer()
{
    const QPointF pointer = m_pointer();
    if (m_lastPolledPointer && *m_lastPolledPointer == pointer)
        return;
    m_lastPolledPointer = pointer;
    pointerMoved(false);
}

bool ProfileSwitcherPanel::followsPointer() const
{
    return m_pointerMonitor.isSubscribed(this) || m_pointerPoll.isActive();
}

void ProfileSwitcherPanel::updatePointerFollowing()
{
    const bool wanted = !m_closed && m_dock && m_dock->isVisible() && m_store.dockVisible()
        && !privacy().presentationMode();
    if (!wanted) {
        m_pointerMonitor.unsubscribe(this);
        m_pointerPoll.stop();
        return;
    }
    if (m_pointerMonitor.isSubscribed(this) || m_pointerPoll.isActive())
        return;
    // A monitor that could not follow the pointer once is not asked again at
    // every evaluation: the poll stands in for it from then on.
    if (!m_monitorRefused && m_pointerMonitor.subscribe(this)) {
        m_lastPolledPointer.reset();
        return;
    }
    m_monitorRefused = true;
    m_pointerPoll.start();
}

// MARK: readers

QWidget* ProfileSwitcherPanel::contentWidget(const QWidget& dock)
{
    // The shell may keep a replaced content beside the current one, hidden:
    // the shown child is the content; only when every child is hidden is the
    // first of them the (hidden) content.
    QWidget* first = nullptr;
    for (QObject* child : dock.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (!widget->isHidden())
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

ProfileSwitcherParentVisibility ProfileSwitcherPanel::readParentVisibility(QWidget& dock)
{
    ProfileSwitcherParentVisibility result;
    const QWindow* window = dock.windowHandle();
    result.ordered = dock.isVisible();
    // The dock panel is a dock window on every desktop, so it is always on
    // the current one.
    result.activeSpace = true;
    result.occluded = !window || !window->isExposed();
    result.miniaturized = dock.isMinimized();
    result.ignoresMouseEvents = dock.testAttribute(Qt::WA_TransparentForMouseEvents)
        || dock.windowFlags().testFlag(Qt::WindowTransparentForInput)
        || (window && window->flags().testFlag(Qt::WindowTransparentForInput));
    QWidget* content = contentWidget(dock);
    result.contentVisible = content && content->isVisibleTo(&dock);
    result.alpha = content ? dock.windowOpacity() : 0;
    if (content) {
        const QRect local = QRect(content->mapTo(&dock, QPoint(0, 0)), content->size()).intersected(dock.rect());
        result.contentFrame = local.isEmpty() ? QRectF() : QRectF(local.translated(dock.mapToGlobal(QPoint(0, 0))));
    }
    for (const QScreen* screen : QGuiApplication::screens())
        result.screenFrames.append(QRectF(screen->geometry()));
    return result;
}

bool ProfileSwitcherPanel::readFullscreenSpace(QWidget& dock, const DesktopState* desktop)
{
    const QScreen* screen = dock.screen();
    if (!screen || !desktop || !desktop->isOpen())
        return false;
    const std::optional<DesktopSpace> space = DesktopSpaceState::read(DesktopSpaceState::displayFrame(screen), *desktop);
    return space && space->fullscreen;
}

} // namespace pierlane
