#include "notch/NotchPanelController.h"

#include "agents/AgentActivityPresentation.h"
#include "agents/AgentActivityService.h"
#include "clipboard/views/ClipboardDragSource.h"
#include "dock/model/DockStore.h"
#include "platform/WindowKeyboardFocus.h"
#include "platform/PowerSources.h"
#include "dock/model/FileShelfPolicy.h"
#include "dock/model/NotchPreferences.h"
#include "tools/script/TeleprompterModel.h"
#include "notch/DetachedMusicPanelController.h"
#include "music/NotchAudioFeedback.h"
#include "music/NotchAudioFeedbackService.h"
#include "music/NowPlayingService.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchActionItemsController.h"
#include "notch/NotchActions.h"
#include "notch/NotchCompactContent.h"
#include "notch/NotchHostingView.h"
#include "notch/NotchMusicContent.h"
#include "notch/NotchPresentation.h"
#include "notch/NotchSilhouette.h"
#include "notch/NotchSurface.h"
#include "platform/AppNotifications.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "platform/KeyboardMonitor.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/PointerMonitor.h"
#include "platform/WindowCompositing.h"
#include "platform/WindowStacking.h"
#include "platform/Workspace.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "notch/DetachedMusicGlassSurface.h"
#include "notch/DetachedMusicView.h"
#include "recorder/capture/RecorderServices.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/kit/UncompositedWindows.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QTransform>
#include <QWindow>

#include <cmath>

namespace pierlane {

namespace {

// An application-wide watch handing every press and hide of a pop-up window
// to the controller, which keeps those of its own menus. Kept apart from the
// controller's own filter, which watches the panel and must not see the
// panel's events twice.
class NotchPopupWatch final : public QObject {
public:
    explicit NotchPopupWatch(std::function<void(QWidget*, QEvent*)> seen)
        : m_seen(std::move(seen))
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(this);
    }
    ~NotchPopupWatch() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* window = widget->window();
        if (window && window->windowType() == Qt::Popup && (type == QEvent::MouseButtonPress || widget == window))
            m_seen(window, event);
        return false;
    }

private:
    std::function<void(QWidget*, QEvent*)> m_seen;
};

} // namespace

namespace {

class NotchTimerWorkQueue final : public NotchWorkQueue {
public:
    ~NotchTimerWorkQueue() override
    {
        for (QTimer* timer : std::as_const(m_timers))
            delete timer;
    }

    quint64 schedule(double delay, std::function<void()> work) override
    {
        const quint64 ticket = ++m_next;
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, ticket, work = std::move(work)] {
            if (QTimer* done = m_timers.take(ticket))
                done->deleteLater();
            work();
        });
        m_timers.insert(ticket, timer);
        timer->start(std::max(0, int(std::lround(delay * 1000))));
        return ticket;
    }

    void cancel(quint64 ticket) override
    {
        if (QTimer* timer = m_timers.take(ticket)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    quint64 m_next = 0;
    QHash<quint64, QTimer*> m_timers;
};

double notchMonotonicUptime()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The box around an outline in which the pointer counts as at the notch:
// 14 px left and right, 8 px below, 1 px above (y grows downwards here).
bool notchEligibilityBoxContains(const QRectF& frame, const QPointF& point)
{
    return point.x() >= frame.left() - NotchPanelController::eligibilitySide
        && point.x() <= frame.right() + NotchPanelController::eligibilitySide
        && point.y() >= frame.top() - NotchPanelController::eligibilityAbove
        && point.y() <= frame.bottom() + NotchPanelController::eligibilityBelow;
}

QRectF notchDropZone(const QRectF& resting)
{
    return resting.adjusted(-NotchPanelController::dropZoneSide, -NotchPanelController::dropZoneVertical,
                            NotchPanelController::dropZoneSide, NotchPanelController::dropZoneVertical);
}

double notchFiniteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

bool notchOptionalBool(const QVariantMap& userInfo, const QString& key, bool& value)
{
    const auto found = userInfo.constFind(key);
    if (found == userInfo.constEnd() || found->typeId() != QMetaType::Bool)
        return false;
    value = found->toBool();
    return true;
}

} // namespace

std::unique_ptr<NotchWorkQueue> makeNotchTimerWorkQueue()
{
    return std::make_unique<NotchTimerWorkQueue>();
}

NotchDisplayMetrics::Measurement NotchDisplayMetrics::measure(quint32 id, const Measurement& reading)
{
    const auto found = displays.constFind(id);
    if (found != displays.constEnd() && found->size == reading.size && found->scale == reading.scale
        && found->cutoutWidth > 0 && (reading.safeTop == 0 || reading.cutoutWidth == 0)) {
        Measurement bridged = reading;
        bridged.safeTop = found->safeTop;
        bridged.cutoutWidth = found->cutoutWidth;
        return bridged;
    }
    displays.insert(id, reading);
    return reading;
}

NotchPanelController::NotchPanelController(DockStore& store, RecorderServices& recorder,
                                           ClipboardManagerService& clipboard, QWidget& dock,
                                           NotchPreferences& preferences, OverlayPrivacyController& privacy,
                                           QWidget* panel, NotchFrameAnimator frameAnimator, QObject* parent)
    : NotchPanelController(store, recorder, clipboard, dock, preferences, privacy, panel, std::move(frameAnimator),
                           NotchPanelEnvironment(), parent)
{
}

NotchPanelController::NotchPanelController(DockStore& store, RecorderServices& recorder,
                                           ClipboardManagerService& clipboard, QWidget& dock,
                                           NotchPreferences& preferences, OverlayPrivacyController& privacy,
                                           QWidget* panel, NotchFrameAnimator frameAnimator,
                                           NotchPanelEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_recorder(recorder)
    , m_clipboard(clipboard)
    , m_dock(&dock)
    , m_preferences(preferences)
    , m_privacy(privacy)
    , m_environment(std::move(environment))
    , m_frameAnimator(std::move(frameAnimator))
{
    if (!m_environment.compositing) {
        m_ownCompositing = std::make_unique<MemoryWindowCompositing>();
        m_environment.compositing = m_ownCompositing.get();
    }
    m_workQueue = m_environment.workQueue ? m_environment.workQueue
                                          : std::shared_ptr<NotchWorkQueue>(makeNotchTimerWorkQueue());
    construct(panel);
}

NotchPanelController::~NotchPanelController()
{
    m_popupWatch.reset();
    if (!m_closed)
        close();
    m_frameAnimator.activityChanged = nullptr;
    // No event of a panel being torn down may reach the filter: by then the
    // panel is no longer a notch panel.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    if (m_panel)
        m_panel->removeEventFilter(this);
    if (m_ownsPanel && m_panel)
        delete m_panel.data();
}

void NotchPanelController::construct(QWidget* givenPanel)
{
    // The presentation; no monitors, work or geometries yet.
    m_presentation = std::make_unique<NotchPresentation>();

    // The output notices: created once, switched with the monitors.
    m_audioFeedback = std::make_unique<NotchAudioFeedbackService>(m_environment.hardware);
    m_audioFeedback->canPresent = [this] { return audioFeedbackPresentable(); };
    // Each notice it publishes shows in the notch, an equal one again too.
    connect(m_audioFeedback.get(), &NotchAudioFeedbackService::eventChanged, this, [this] {
        if (const std::optional<NotchAudioFeedback>& event = m_audioFeedback->event())
            showAudioFeedback(*event);
    });

    // The panel, given or new, in the notch configuration.
    auto* panel = qobject_cast<CompanionNotchPanel*>(givenPanel);
    if (!panel) {
        panel = new CompanionNotchPanel(*m_environment.services.permissionHandoff);
        m_ownsPanel = true;
    }
    m_panel = panel;
    m_panelIdentity = panel;
    panel->setObjectName(QStringLiteral("PierLane.NotchPanel"));
    // Cut to its silhouette by applyInputShape.
    panel->setProperty(UncompositedWindows::shapesItselfProperty, true);
    panel->setAcceptsKeyboard(false);
    panel->presentationMode = [this] { return presentationMode(); };
    panel->permissionPending = [this] { return permissionPending(); };
    panel->installEventFilter(this);
    // Our dialogs and tool windows show over the panel while they are active.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* window) { focusWindowChanged(window); });
    m_popupWatch = std::make_unique<NotchPopupWatch>(
        [this](QWidget* popup, QEvent* event) { notchPopupEvent(popup, event); });

    // The capture-privacy registry.
    if (m_environment.registerWindow)
        m_environment.registerWindow(panel);
    else
        m_privacy.registerWindow(panel, true);

    // The hosting view with the surface and the four callbacks.
    QPointer<NotchPanelController> self(this);
    m_surface = new NotchSurface(
        m_store, m_recorder, m_clipboard, *m_presentation, m_preferences, m_privacy,
        [self] {
            if (self)
                self->expand(true);
        },
        [self] {
            if (self)
                self->expand(false);
        },
        [self] {
            if (self)
                self->collapse();
        },
        nullptr, m_environment.services);
    // A text field of a tab asks for the keyboard: the open notch takes it
    // from the window in front, which gets it back when the notch closes.
    m_surface->setScriptReader(m_environment.scriptReader, m_environment.scriptModels);
    m_surface->setServices(m_environment.services);
    m_surface->hideOverlays = [self] {
        if (self)
            self->m_privacy.setPresentationMode(true);
    };
    m_surface->takeKeyboard = [self](QWidget*) {
        if (self)
            self->takeKeyboard();
    };
    m_hostingView = new NotchHostingView(m_surface, panel);
    m_hostingView->acceptsPoint = [self](const QPointF& point) { return self && self->acceptsPoint(point); };
    m_hostingView->pointerMoved = [self] {
        if (self)
            self->pointerChanged(false);
    };
    m_hostingView->dragTargetChanged = [self](bool targeted) {
        if (!self)
            return;
        self->m_nativeDragTargeted = targeted;
        if (!targeted)
            self->m_approachedFileDrag = false;
        self->updateDragTarget();
    };
    m_hostingView->filesDropped = [self](const QList<QUrl>& urls) { return self && self->filesDropped(urls); };
    m_hostingView->setGeometry(panel->rect());
    m_hostingView->show();

    // The side action items, beside the resting notch.
    m_actionItems = std::make_unique<NotchActionItemsController>(m_store, m_recorder.session(), m_preferences, m_privacy,
                                                                 *m_environment.services.permissionHandoff,
                                                                 m_environment.services.focus);
    m_actionItems->registerWindow = m_environment.registerWindow;
    m_actionItems->compositing = m_environment.compositing;
    m_actionItems->recordingActive = m_environment.recordingBusy;
    m_actionItems->reduceMotion = m_environment.reduceMotion;

    // The animator's activity, then the store's open handler.
    m_frameAnimator.activityChanged = [self](bool animating) {
        if (!self || animating == self->m_presentation->isAnimating())
            return;
        self->m_presentation->setIsAnimating(animating);
        self->syncActionItems();
    };
    m_store.companionOpenHandler = [self](NotchActivity activity, bool transferMusic) {
        return self && self->requestOpen(activity, transferMusic);
    };

    // What the controller follows.
    subscribe();

    // The first layout pass.
    sync();
}

void NotchPanelController::subscribe()
{
    m_subscriptions.append(connect(m_environment.services.notifications, &AppNotifications::posted, this,
                                   &NotchPanelController::notificationPosted));
    // The tab the user picks is reported to the store.
    NotchActivity lastActivity = m_presentation->activity();
    m_subscriptions.append(connect(m_presentation.get(), &NotchPresentation::changed, this, [this, lastActivity]() mutable {
        const NotchActivity activity = m_presentation->activity();
        if (activity == lastActivity)
            return;
        lastActivity = activity;
        QMetaObject::invokeMethod(this, [this, activity] {
            m_store.setNotchPresentation(m_presentation->expanded(), activity);
            sync();
        }, Qt::QueuedConnection);
    }));
    // Every preference change lays the notch out again once it has landed.
    const auto preferenceChanged = [this] { requestSync(); };
    NotchPreferences* preferences = &m_preferences;
    m_subscriptions << connect(preferences, &NotchPreferences::enabledChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::pinnedChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::displayIDChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::animationSpeedChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::widthAdjustmentChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::heightAdjustmentChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::fileDropEnabledChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::showsActionItemsChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::audioFeedbackEnabledChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::audioFeedbackEnabledChanged, this,
                               &NotchPanelController::updateAudioFeedbackActive)
                    << connect(preferences, &NotchPreferences::hidesNavigationChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::widgetsChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::homeActivityChanged, this, preferenceChanged)
                    << connect(preferences, &NotchPreferences::actionSidesChanged, this, preferenceChanged);
    m_subscriptions.append(connect(&m_privacy, &OverlayPrivacyController::presentationModeChanged, this,
                                   [this](bool) { requestSync(); }));
    if (NowPlayingService* nowPlaying = m_environment.services.nowPlaying) {
        m_lastPlayingTitled = nowPlaying->item() && nowPlaying->item()->isPlaying() && nowPlaying->item()->hasTitle();
        m_subscriptions.append(connect(nowPlaying, &NowPlayingService::itemChanged, this,
                                       [this](const std::optional<PlayingItem>& item) {
                                           const bool titled = item && item->isPlaying() && item->hasTitle();
                                           if (titled == m_lastPlayingTitled)
                                               return;
                                           m_lastPlayingTitled = titled;
                                           requestSync();
                                       }));
    }
    // The resting notch widens for the agent chips while sessions are active.
    if (AgentActivityService* activity = m_environment.services.agentActivity) {
        m_subscriptions.append(connect(activity, &AgentActivityService::snapshotChanged, this, [this] {
            const bool agents = compactAgents();
            if (agents == m_lastCompactAgents)
                return;
            m_lastCompactAgents = agents;
            requestSync();
        }));
    }
    m_lastShelfIndicator = m_store.showsShelfIndicator();
    const auto shelfIndicator = [this] {
        const bool shows = m_store.showsShelfIndicator();
        if (shows == m_lastShelfIndicator)
            return;
        m_lastShelfIndicator = shows;
        requestSync();
    };
    m_subscriptions.append(connect(&m_store, &DockStore::shelfChanged, this, shelfIndicator));
    m_subscriptions.append(connect(&m_store, &DockStore::shelfIndicatorDismissedChanged, this, shelfIndicator));
    bool lastInteraction = m_store.hasDockInteraction();
    m_subscriptions.append(connect(&m_store, &DockStore::hasDockInteractionChanged, this, [this, lastInteraction]() mutable {
        const bool interaction = m_store.hasDockInteraction();
        if (interaction == lastInteraction)
            return;
        lastInteraction = interaction;
        if (!interaction || !m_presentation->expanded() || m_preferences.pinned() || keepsScriptOpen())
            return;
        if (m_handoffDeadline) {
            const double now = uptime();
            if (now < *m_handoffDeadline && !pointerEligible())
                return;
            m_handoffDeadline.reset();
        }
        collapse();
    }));
    m_subscriptions.append(connect(&m_recorder.session(), &RecordingSession::phaseChanged, this,
                                   [this](RecordingPhase phase) {
                                       QMetaObject::invokeMethod(this, [this, phase] {
                                           sync();
                                           if (phase == RecordingPhase::ready)
                                               showCopied(QStringLiteral("Saved"), QStringLiteral("checkmark"),
                                                          feedbackDuration, std::nullopt);
                                       }, Qt::QueuedConnection);
                                   }));
    if (TeleprompterModel* reader = m_environment.scriptReader) {
        // The reader's running state decides whether it holds the notch open.
        m_subscriptions.append(connect(reader, &TeleprompterModel::voiceStateChanged, this, [this] {
            QMetaObject::invokeMethod(this, [this] {
                if (!m_closed)
                    pointerChanged(false);
            }, Qt::QueuedConnection);
        }));
        // The reading tab's height follows the text size and the visible lines.
        m_subscriptions.append(connect(reader, &TeleprompterModel::settingsChanged, this, [this] {
            if (!m_closed && m_presentation->activity() == NotchActivity::script)
                sync();
        }));
    }
    if (m_environment.workspace) {
        m_subscriptions.append(connect(m_environment.workspace, &Workspace::willSleep, this, [this] {
            m_sleeping = true;
            sync();
        }));
        m_subscriptions.append(connect(m_environment.workspace, &Workspace::didWake, this, [this] {
            m_sleeping = false;
            sync();
        }));
        m_subscriptions.append(connect(m_environment.workspace, &Workspace::didActivateApplication, this,
                                       [this] { scheduleSpaceRecovery(); }));
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        m_subscriptions.append(connect(screen, &QScreen::geometryChanged, this, [this] { sync(); }));
    }
    m_subscriptions.append(connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] { sync(); }));
    m_subscriptions.append(connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { sync(); }));
}

void NotchPanelController::requestSync()
{
    if (m_syncQueued || m_closed)
        return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_syncQueued = false;
        if (!m_closed)
            sync();
    }, Qt::QueuedConnection);
}

// ---- Readers ----

double NotchPanelController::uptime() const
{
    return m_environment.uptime ? m_environment.uptime() : notchMonotonicUptime();
}

std::optional<QPointF> NotchPanelController::pointerLocation() const
{
    if (m_environment.pointerLocation)
        return m_environment.pointerLocation();
    if (m_environment.pointer) {
        if (const std::optional<QPoint> position = m_environment.pointer->position())
            return QPointF(*position);
        return std::nullopt;
    }
    return QPointF(QCursor::pos());
}

Qt::MouseButtons NotchPanelController::pressedMouseButtons() const
{
    if (m_environment.pressedMouseButtons)
        return m_environment.pressedMouseButtons();
    if (m_environment.keyboard && m_environment.keyboard->isWatching())
        return m_environment.keyboard->mouseButtons();
    return QGuiApplication::mouseButtons();
}

std::optional<NotchDisplayReading> NotchPanelController::displayReading() const
{
    if (m_environment.display)
        return m_environment.display();
    QScreen* screen = m_preferences.screen();
    if (!screen)
        return std::nullopt;
    NotchDisplayReading reading;
    reading.id = NotchPreferences::id(screen);
    reading.frame = screen->geometry();
    reading.scale = screen->devicePixelRatio();
    // Displays here have no camera housing: no safe-area inset, no housing.
    reading.safeTop = 0;
    reading.cutoutWidth = 0;
    reading.screen = screen;
    return reading;
}

bool NotchPanelController::permissionPending() const
{
    if (m_environment.permissionPending)
        return m_environment.permissionPending();
    PermissionSettingsHandoff& handoff = *m_environment.services.permissionHandoff;
    return handoff.openPermissionRequests() >= 1 || handoff.isActive();
}

bool NotchPanelController::presentationMode() const
{
    return m_privacy.presentationMode();
}

bool NotchPanelController::recordingBusy() const
{
    if (m_environment.recordingBusy)
        return m_environment.recordingBusy();
    return RecordingSession::isBusy(m_recorder.session().phase());
}

bool NotchPanelController::compactAgents() const
{
    AgentActivityService* activity = m_environment.services.agentActivity;
    return activity && !AgentActivityPresentation::sessions(activity->snapshot(), std::nullopt, true).empty();
}

std::optional<PlayingItem> NotchPanelController::nowPlaying() const
{
    if (NowPlayingService* service = m_environment.services.nowPlaying)
        return service->item();
    return std::nullopt;
}

bool NotchPanelController::panelVisible() const
{
    return m_panel && m_panel->isVisible();
}

bool NotchPanelController::panelOnActiveSpace() const
{
    // The panel is not managed by the window manager and shows on every
    // desktop.
    return panelVisible();
}

bool NotchPanelController::keepsScriptOpen() const
{
    if (m_presentation->activity() != NotchActivity::script || !m_presentation->expanded())
        return false;
    const TeleprompterModel* reader = m_environment.scriptReader;
    return reader && (reader->isRunning() || reader->hasReachedEnd());
}

bool NotchPanelController::hasOpenPopover() const
{
    if (!m_panel)
        return false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != m_panel && window->isVisible() && inNotchPopup(window))
            return true;
    }
    return false;
}

bool NotchPanelController::inNotchPopup(const QWidget* widget) const
{
    if (!m_panel || !widget)
        return false;
    for (const QWidget* parent = widget->window()->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent == m_panel)
            return true;
    }
    return false;
}

void NotchPanelController::notchPopupEvent(QWidget* popup, QEvent* event)
{
    if (m_closed || !inNotchPopup(popup))
        return;
    if (event->type() == QEvent::MouseButtonPress) {
        const quint64 time = static_cast<QMouseEvent*>(event)->timestamp();
        if (time == 0)
            return;
        m_menuPressTimes.append(time);
        // Only the latest few can still be waiting for their report.
        while (m_menuPressTimes.size() > 8)
            m_menuPressTimes.removeFirst();
        return;
    }
    // The last of the notch's menus closed: the choice was made where the
    // pointer stands, which may be beyond the notch's outline; the notch
    // stays until the pointer moves on.
    if (!hasOpenPopover())
        m_menuClosedPointer = pointerLocation();
}

bool NotchPanelController::heldWhereMenuClosed() const
{
    return m_menuClosedPointer && pointerLocation() == m_menuClosedPointer;
}

void NotchPanelController::trace(const QString& text) const
{
    if (m_environment.trace)
        m_environment.trace(text);
}

bool NotchPanelController::canShow() const
{
    return m_preferences.enabled() && !m_sleeping && !presentationMode();
}

NotchActivity NotchPanelController::availableActivity(NotchActivity activity) const
{
    if (activity == NotchActivity::files && !m_store.shelf().isEmpty())
        return NotchActivity::files;
    return NotchInteraction::availableActivity(activity, NotchPreferences::normalizedWidgets(m_preferences.widgets()));
}

// ---- Work ----

quint64 NotchPanelController::schedule(double delay, std::function<void()> work)
{
    QPointer<NotchPanelController> self(this);
    return m_workQueue->schedule(delay, [self, work = std::move(work)] {
        if (self)
            work();
    });
}

void NotchPanelController::cancelWork(quint64& ticket)
{
    if (ticket != 0)
        m_workQueue->cancel(ticket);
    ticket = 0;
}

void NotchPanelController::cancelHoverAndDismiss()
{
    cancelWork(m_hoverWork);
    cancelWork(m_dismissWork);
}

// ---- The layout pass ----

void NotchPanelController::sync()
{
    if (m_closed)
        return;
    // Without a display to show on, or while it may not show, the notch is
    // withdrawn.
    const std::optional<NotchDisplayReading> display = canShow() ? displayReading() : std::nullopt;
    if (!canShow() || !display) {
        hide();
        return;
    }
    m_display = display;
    // Nothing is laid out while the compositor holds it back.
    if (m_transitionBlocked)
        return;
    NotchPresentation& presentation = *m_presentation;
    // With file drops turned off, a drag no longer targets the notch.
    if (!m_preferences.fileDropEnabled() && presentation.dragTargeted()) {
        m_nativeDragTargeted = false;
        m_approachedFileDrag = false;
        presentation.setDragTargeted(false);
    }
    // An open asked for before this pass is carried out now, unless a
    // permission prompt is pending.
    std::optional<NotchPendingOpen> consumed;
    if (m_pendingOpen) {
        consumed = m_pendingOpen;
        m_pendingOpen.reset();
        if (permissionPending())
            return;
        const NotchActivity activity = availableActivity(consumed->activity);
        if (presentation.activity() != activity)
            presentation.setActivity(activity);
        clearAudioFeedback();
        if (!presentation.expanded())
            presentation.setExpanded(true);
        if (!presentation.contentVisible())
            presentation.setContentVisible(true);
        m_panel->setAcceptsKeyboard(true);
        m_interaction.waitsForExit = false;
    }
    const NotchActivity normalized = availableActivity(presentation.activity());
    if (normalized != presentation.activity())
        presentation.setActivity(normalized);
    // Audio feedback is not read here: its service publishes its own notices.
    NotchDisplayMetrics::Measurement reading;
    reading.size = display->frame.size();
    reading.scale = display->scale;
    reading.safeTop = std::max(0.0, notchFiniteOrZero(display->safeTop));
    reading.cutoutWidth = std::max(0.0, notchFiniteOrZero(display->cutoutWidth));
    const NotchDisplayMetrics::Measurement measured = m_displayMetrics.measure(display->id, reading);
    const QRectF screen = display->frame;
    const bool busy = recordingBusy();
    if (presentation.recordingBusy() != busy)
        presentation.setRecordingBusy(busy);
    // The agents' compact view shows on the usage tab while nothing records.
    const bool agents = !busy && presentation.activity() == NotchActivity::usage && compactAgents();
    // Something beside the notch (a copy, a recording, agents, a playing track
    // or the shelf) shapes the resting notch's geometry.
    const std::optional<PlayingItem> item = nowPlaying();
    bool sideActivity = presentation.copied() || busy || agents || (item && item->isPlaying() && item->hasTitle());
    if (!sideActivity)
        sideActivity = m_store.showsShelfIndicator();
    if (presentation.showsActivity() != sideActivity)
        presentation.setShowsActivity(sideActivity);
    const auto resolve = [&](bool expanded, bool showsActivity, bool hovered) {
        return NotchGeometry::resolve(screen, measured.safeTop, measured.cutoutWidth, expanded, measured.scale,
                                      showsActivity, hovered, m_preferences.widthAdjustment(),
                                      m_preferences.heightAdjustment());
    };
    const NotchGeometry resting = resolve(false, sideActivity, false).withCompactAgents(screen, agents);
    m_restingGeometry = resting;
    const double idleWidth = resolve(false, false, false).frame.width();
    const double playbackWidth = resolve(false, true, false).frame.width();
    if (presentation.idleWidth() != idleWidth)
        presentation.setIdleWidth(idleWidth);
    if (presentation.playbackWidth() != playbackWidth)
        presentation.setPlaybackWidth(playbackWidth);
    // The script tab asks for room for the lines it reads.
    const TeleprompterModel* reader = m_environment.scriptReader;
    const std::optional<double> readingHeight = presentation.activity() == NotchActivity::script && reader
                                                    ? std::optional<double>(reader->requestedReadingHeight())
                                                    : std::nullopt;
    const NotchGeometry expandedGeometry = resolve(true, sideActivity, false).withReadingHeight(screen, readingHeight);
    m_expandedGeometry = expandedGeometry;
    // The frame the notch moves to now, with any feedback, drop target or
    // agents view it shows while closed.
    const bool expanded = presentation.expanded();
    const bool copied = presentation.copied();
    const bool hasAudio = presentation.audioFeedback().has_value();
    const bool dragTargeted = presentation.dragTargeted();
    const NotchGeometry target = resolve(expanded, sideActivity, presentation.hovered())
                                     .withReadingHeight(screen, expanded ? readingHeight : std::nullopt)
                                     .withHorizontalFeedback(screen, copied && !expanded && !hasAudio, feedbackExtraWidth)
                                     .withAudioHUD(screen, copied && !expanded && hasAudio)
                                     .withFileDropTarget(screen, dragTargeted && !expanded)
                                     .withCompactAgents(screen, agents && !expanded && !copied && !dragTargeted);
    if (presentation.headerHeight() != expandedGeometry.headerHeight)
        presentation.setHeaderHeight(expandedGeometry.headerHeight);
    if (presentation.compactHeaderHeight() != resting.headerHeight)
        presentation.setCompactHeaderHeight(resting.headerHeight);
    if (presentation.contentWidth() != expandedGeometry.frame.width())
        presentation.setContentWidth(expandedGeometry.frame.width());
    const double contentHeight = expandedGeometry.frame.height() - expandedGeometry.headerHeight;
    if (presentation.contentHeight() != contentHeight)
        presentation.setContentHeight(contentHeight);
    if (presentation.compactWidth() != resting.frame.width())
        presentation.setCompactWidth(resting.frame.width());
    if (presentation.cutoutWidth() != measured.cutoutWidth)
        presentation.setCutoutWidth(measured.cutoutWidth);
    // The canvas: room for the open notch, 12 px beside and below it,
    // flush with the display's top edge. The window itself only takes what
    // the notch shows (placeWindow).
    const QRectF& open = expandedGeometry.frame;
    const QRectF canvasF(screen.center().x() - open.width() / 2 - canvasMargin, screen.top(),
                         open.width() + 2 * canvasMargin, open.height() + canvasMargin);
    const QRect canvas(int(std::floor(canvasF.left())), int(std::floor(canvasF.top())),
                       int(std::ceil(canvasF.width())), int(std::ceil(canvasF.height())));
    bool canvasChanged = false;
    if (m_canvas != canvas) {
        trace(QStringLiteral("notch canvas resize %1x%2").arg(int(canvasF.width())).arg(int(canvasF.height())));
        m_canvas = canvas;
        canvasChanged = true;
    }
    // The notch moves to its frame: at once when it is already there, when the
    // canvas changed or the panel is not shown yet (or motion is reduced);
    // otherwise animated.
    const QRectF start = m_geometry ? m_geometry->frame : target.frame;
    if (start == target.frame) {
        m_frameAnimator.cancel();
        applyFrame(target.frame, target.headerHeight, target.cutoutWidth);
        if (!presentation.expanded() && presentation.contentVisible())
            presentation.setContentVisible(false);
    } else {
        const bool reduce = (canvasChanged || !panelVisible())
            ? true
            : (m_environment.reduceMotion && m_environment.reduceMotion());
        // A move grows the window before its first step to hold where the
        // outline is and where it heads; a jump holds only its end.
        if (!reduce) {
            m_windowHolds = start.united(target.frame);
            placeWindow();
        }
        QPointer<NotchPanelController> self(this);
        const double header = target.headerHeight;
        const double cutout = target.cutoutWidth;
        m_frameAnimator.animate(
            start, target.frame, reduce, display->screen, m_preferences.animationSpeed(),
            [self, header, cutout](const QRectF& frame) {
                if (self)
                    self->applyFrame(frame, header, cutout);
            },
            [self] {
                if (!self)
                    return;
                // The move has ended: the window shrinks to the outline.
                if (self->m_geometry) {
                    self->m_windowHolds = self->m_geometry->frame;
                    self->placeWindow();
                }
                if (!self->m_presentation->expanded() && self->m_presentation->contentVisible())
                    self->m_presentation->setContentVisible(false);
            });
    }
    // The drop zone may have joined or left what the window holds.
    placeWindow();
    updateMouseAcceptance();
    if (!panelVisible() || m_spaceRestorePending) {
        trace(QStringLiteral("notch order front visible=%1 activeSpace=%2")
                  .arg(panelVisible() ? QStringLiteral("true") : QStringLiteral("false"),
                       panelOnActiveSpace() ? QStringLiteral("true") : QStringLiteral("false")));
        m_spaceRestorePending = false;
        m_panel->orderFrontRegardless();
        // The window exists now: give it its input region.
        applyInputShape();
    }
    const bool shown = panelVisible() && panelOnActiveSpace();
    m_store.setNotchVisible(shown);
    // While shown, the agents' compact view is visible on the usage tab only.
    if (shown) {
        const bool usage = presentation.activity() == NotchActivity::usage;
        if (m_store.compactAgentsVisible() != usage) {
            m_store.setCompactAgentsVisible(usage);
            m_store.syncServices();
        }
    } else if (m_store.compactAgentsVisible()) {
        m_store.setCompactAgentsVisible(false);
        m_store.syncServices();
    }
    syncActionItems();
    m_store.setNotchPresentation(presentation.expanded(), presentation.activity());
    // An open that was carried out holds the notch open for the hand-off, and
    // takes the music over from the dock when asked.
    if (consumed && panelVisible()) {
        const double now = uptime();
        if (std::isfinite(now))
            m_handoffDeadline = now + handoffDuration;
        else
            m_handoffDeadline.reset();
        if (consumed->transferMusic) {
            m_store.setMusicMode(false);
            m_store.syncServices();
        }
    }
    installMonitors();
    schedulePoll();
}

void NotchPanelController::applyFrame(const QRectF& frame, double headerHeight, double cutoutWidth)
{
    m_geometry = NotchGeometry{frame, headerHeight, cutoutWidth};
    // While the outline moves, the window keeps everything the move passed
    // through (a bent motion may carry the outline past both ends for a
    // moment); at rest it holds the frame alone.
    if (m_frameAnimator.isAnimating() && m_windowHolds)
        m_windowHolds = m_windowHolds->united(frame);
    else
        m_windowHolds = frame;
    placeWindow();
    if (m_presentation->size() != frame.size())
        m_presentation->setSize(frame.size());
    if (!pointerEligible())
        m_interaction.waitsForExit = false;
    updateMouseAcceptance();
    applyInputShape();
    syncActionItems();
}

QRect NotchPanelController::windowRect() const
{
    QRectF holds = *m_windowHolds;
    // A drag from another application finds the notch's window only where
    // the window is.
    if ((m_presentation->dragTargeted() || dropZoneOpen()) && !m_presentation->expanded() && m_restingGeometry)
        holds |= notchDropZone(m_restingGeometry->frame);
    // Centred on the display, as the surface draws the outline in the
    // window's middle, and hanging from the display's top edge.
    const QRectF screen = m_display->frame;
    const double centre = screen.center().x();
    const double half = std::max(centre - holds.left(), holds.right() - centre);
    const int left = int(std::floor(centre - half));
    const int right = int(std::ceil(centre + half));
    const int top = int(std::floor(screen.top()));
    const int bottom = int(std::ceil(holds.bottom()));
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

void NotchPanelController::placeWindow()
{
    if (!m_panel || !m_display || !m_windowHolds)
        return;
    const QRect wanted = m_panel->constrainFrameRect(windowRect());
    if (m_panel->geometry() == wanted)
        return;
    m_panel->setGeometry(wanted);
    m_hostingView->setGeometry(m_panel->rect());
    // The input region is kept in the window's coordinates.
    applyInputShape();
}

void NotchPanelController::applyInputShape()
{
    if (!m_panel)
        return;
    QRegion region;
    if (m_geometry && !m_transitionBlocked) {
        const QPointF origin = m_panel->geometry().topLeft();
        const QRectF& frame = m_geometry->frame;
        const double progress = (frame.height() - m_geometry->headerHeight) / hitTestProgressSpan;
        const QPainterPath outline
            = NotchSilhouette::path(QRectF(QPointF(0, 0), frame.size()), progress).translated(frame.topLeft() - origin);
        region = QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill);
        if ((m_presentation->dragTargeted() || dropZoneOpen()) && !m_presentation->expanded() && m_restingGeometry)
            region += notchDropZone(m_restingGeometry->frame).translated(-origin).toAlignedRect();
        region &= QRect(QPoint(0, 0), m_panel->size());
    }
    // Before the window exists there is nothing to shape; the first show
    // applies the region.
    const WId id = m_panel->internalWinId();
    if (id == 0 || m_appliedInputShape == region)
        return;
    m_appliedInputShape = region;
    WindowCompositing& compositing = *m_environment.compositing;
    const double scale = m_panel->devicePixelRatioF();
    const QRegion device = scale == 1 ? region : QTransform::fromScale(scale, scale).map(region);
    compositing.setInputShape(id, device);
    // The window is cut to the outline as well: without a compositor its
    // transparent corners would show black, and a compositor clears its
    // shadow only beneath the shape, which would leave the corners beside
    // the rounded outline bare inside the shadow.
    compositing.setShape(id, std::optional<QRegion>(device));
}

// ---- Open and close ----

bool NotchPanelController::requestOpen(NotchActivity activity, bool transferMusic)
{
    if (m_closed)
        return false;
    if (m_sleeping || presentationMode() || permissionPending())
        return false;
    cancelHoverAndDismiss();
    m_pendingOpen = NotchPendingOpen{availableActivity(activity), transferMusic};
    // An explicit request turns the notch on.
    if (!m_preferences.enabled())
        m_preferences.setEnabled(true);
    sync();
    // The open succeeded if the notch is shown now, or waits to be carried out.
    if (panelVisible() && !m_transitionBlocked)
        return true;
    return m_pendingOpen.has_value();
}

void NotchPanelController::expand(bool selectCurrentActivity)
{
    if (m_closed)
        return;
    if (!canShow() || m_transitionBlocked)
        return;
    NotchPresentation& presentation = *m_presentation;
    if (presentation.dragTargeted() || permissionPending())
        return;
    // Opening clears any audio feedback.
    clearAudioFeedback();
    if (presentation.expanded())
        return;
    // Asked to choose its tab, the notch picks what to show: the agents, the
    // shelf's files, or what the interaction suggests (home being the user's
    // home tab).
    if (selectCurrentActivity && !presentation.contentVisible()) {
        const bool busy = recordingBusy();
        NotchActivity chosen;
        if (presentation.activity() == NotchActivity::usage && !busy && compactAgents()) {
            chosen = NotchActivity::usage;
        } else if (m_store.showsShelfIndicator() && !busy) {
            chosen = NotchActivity::files;
        } else {
            chosen = NotchInteraction::initialActivity(busy, nowPlaying());
            if (chosen == NotchActivity::home)
                chosen = m_preferences.homeActivity();
        }
        chosen = availableActivity(chosen);
        if (presentation.activity() != chosen)
            presentation.setActivity(chosen);
    }
    cancelHoverAndDismiss();
    if (!presentation.contentVisible())
        presentation.setContentVisible(true);
    presentation.setExpanded(true);
    m_panel->setAcceptsKeyboard(true);
    sync();
}

void NotchPanelController::collapse()
{
    if (m_closed)
        return;
    m_handoffDeadline.reset();
    m_pendingOpen.reset();
    // A collapse with the pointer still over the notch waits for it to leave
    // before the notch may open again.
    m_interaction.waitsForExit = pointerEligible();
    m_menuClosedPointer.reset();
    cancelHoverAndDismiss();
    NotchPresentation& presentation = *m_presentation;
    if (!presentation.expanded() && !presentation.hovered())
        return;
    presentation.setExpanded(false);
    if (presentation.hovered())
        presentation.setHovered(false);
    m_panel->setAcceptsKeyboard(false);
    giveKeyboardBack();
    m_panel->resignKey();
    sync();
}

bool NotchPanelController::ownClipDragRunning() const
{
    // A clip dragged out of the notch's own clipboard tab: the notch stays
    // open under it until it is dropped elsewhere or given up.
    return m_panel && ClipboardDragSession::runningIn(m_panel);
}

bool NotchPanelController::escapeClaimed(const QKeyEvent& escape) const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_panel)
        return false;
    // The same question Qt asks before a shortcut runs: a widget that
    // accepts the override takes the key as typed.
    QKeyEvent override(QEvent::ShortcutOverride, escape.key(), escape.modifiers(), escape.text());
    override.ignore();
    QApplication::sendEvent(focus, &override);
    return override.isAccepted();
}

namespace notchstacking {

// A window of ours that the window manager frames and the user works in (a
// dialog, a save panel, a desk tool, the settings window), which the notch
// must not cover; not a menu, a tooltip or one of the frameless panels that
// float with the notch and the dock.
bool standsOverNotch(const QWindow& window)
{
    switch (window.type()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return false;
    }
    return !(window.flags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint));
}

} // namespace notchstacking

void NotchPanelController::focusWindowChanged(QWindow* window)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_focusedWatch))
        disconnect(connection);
    m_focusedWatch.clear();
    QWindow* own = m_panel ? m_panel->windowHandle() : nullptr;
    m_focusedOwnWindow = nullptr;
    if (m_environment.stacking && window && window != own && notchstacking::standsOverNotch(*window)) {
        m_focusedOwnWindow = window;
        // Moved under the notch, or closed (which often hands the focus to
        // no window of ours that Qt would report), it is looked at again.
        // So are the windows it was opened from, which the panel may stand
        // beneath.
        const auto again = [this] { updateStacking(); };
        for (QWindow* watched = window; watched; watched = watched->transientParent()) {
            m_focusedWatch += {connect(watched, &QWindow::xChanged, this, again),
                               connect(watched, &QWindow::yChanged, this, again),
                               connect(watched, &QWindow::widthChanged, this, again),
                               connect(watched, &QWindow::heightChanged, this, again),
                               connect(watched, &QWindow::visibleChanged, this, again)};
        }
    }
    updateStacking();
}

void NotchPanelController::updateStacking()
{
    if (!m_environment.stacking || !m_panel)
        return;
    QWindow* own = m_panel->windowHandle();
    if (!own)
        return;
    // The panel is kept above every window, which the window manager cannot
    // change for a window it does not manage: while the user works in a
    // window of ours that the open notch would cover, the panel stands
    // beneath it, and the rest of the screen keeps it on top.
    QRectF notch = m_panel->geometry();
    if (m_expandedGeometry)
        notch = m_expandedGeometry->frame;
    // The window worked in stands above the windows it was opened from (a
    // file panel over its dialog): the panel steps back beneath the lowest of
    // them it would cover, so that dialog's title stays uncovered as well.
    QWindow* beneath = nullptr;
    for (QWindow* window = m_focusedOwnWindow; window; window = window->transientParent()) {
        if (window->isVisible() && notchstacking::standsOverNotch(*window)
            && QRectF(window->frameGeometry()).intersects(notch))
            beneath = window;
    }
    if (beneath) {
        m_steppedBackFor = beneath;
        m_environment.stacking->placeBeneath(*own, *beneath);
        return;
    }
    if (!m_steppedBackFor)
        return;
    m_steppedBackFor = nullptr;
    if (m_panel->isVisible() && !presentationMode())
        m_environment.stacking->raise(*own);
}

void NotchPanelController::takeKeyboard()
{
    if (!m_panel || !m_panel->canBecomeKey())
        return;
    // The hand-off remembers the window in front, to give the keyboard
    // back to it when the notch collapses.
    if (QWindow* window = m_panel->windowHandle(); m_environment.keyboardFocus && window
                                                    && !m_environment.keyboardFocus->holds(*window))
        m_environment.keyboardFocus->take(*window, m_lastInputTime);
    m_panel->activateWindow();
}

void NotchPanelController::giveKeyboardBack()
{
    if (!m_panel || !m_environment.keyboardFocus)
        return;
    if (QWindow* window = m_panel->windowHandle())
        m_environment.keyboardFocus->giveBack(*window);
}

void NotchPanelController::hide()
{
    NotchPresentation& presentation = *m_presentation;
    if (panelVisible())
        trace(QStringLiteral("notch withdraw"));
    if (m_detachedMusic)
        m_detachedMusic->dismiss();
    m_spaceRestorePending = false;
    cancelSpaceRecovery();
    m_handoffDeadline.reset();
    m_pendingOpen.reset();
    m_frameAnimator.cancel();
    // Feedback and drag state go with the notch.
    cancelWork(m_copiedWork);
    if (presentation.copied())
        presentation.setCopied(false);
    if (presentation.audioFeedback())
        presentation.setAudioFeedback(std::nullopt);
    if (presentation.dragTargeted())
        presentation.setDragTargeted(false);
    m_nativeDragTargeted = false;
    m_approachedFileDrag = false;
    m_leftButtonDragging = false;
    cancelHoverAndDismiss();
    if (presentation.expanded())
        presentation.setExpanded(false);
    if (presentation.contentVisible())
        presentation.setContentVisible(false);
    if (m_panel) {
        m_panel->setAcceptsKeyboard(false);
        giveKeyboardBack();
    }
    if (presentation.hovered())
        presentation.setHovered(false);
    m_interaction.waitsForExit = false;
    if (m_panel)
        m_panel->orderOut();
    if (m_store.notchVisible()) {
        m_store.setNotchVisible(false);
        m_store.syncServices();
    }
    if (m_store.compactAgentsVisible()) {
        m_store.setCompactAgentsVisible(false);
        m_store.syncServices();
    }
    syncActionItems();
    m_store.setNotchPresentation(false, std::nullopt);
    removeMonitors();
}

void NotchPanelController::close()
{
    if (m_closed)
        return;
    hide();
    if (m_detachedMusic) {
        m_detachedMusic->shutdown();
        m_detachedMusic.reset();
    }
    m_closed = true;
    m_store.companionOpenHandler = nullptr;
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
}

// ---- Pointer ----

bool NotchPanelController::pointerEligible() const
{
    const std::optional<QPointF> pointer = pointerLocation();
    if (!pointer)
        return false;
    if (m_presentation->expanded())
        return m_expandedGeometry && notchEligibilityBoxContains(m_expandedGeometry->frame, *pointer);
    if (m_presentation->contentVisible() && m_geometry && notchEligibilityBoxContains(m_geometry->frame, *pointer))
        return true;
    return m_restingGeometry && notchEligibilityBoxContains(m_restingGeometry->frame, *pointer);
}

bool NotchPanelController::acceptsPoint(const QPointF& point) const
{
    if (m_transitionBlocked)
        return false;
    if (m_geometry && m_geometry->frame.contains(point)) {
        const QRectF& frame = m_geometry->frame;
        const double progress = (frame.height() - m_geometry->headerHeight) / hitTestProgressSpan;
        QPainterPath outline = NotchSilhouette::path(QRectF(QPointF(0, 0), frame.size()), progress);
        outline.setFillRule(Qt::WindingFill);
        if (outline.contains(point - frame.topLeft()))
            return true;
    }
    if (m_presentation->expanded())
        return false;
    if (!(m_presentation->dragTargeted() || dropZoneOpen()) || !m_restingGeometry)
        return false;
    return notchDropZone(m_restingGeometry->frame).contains(point);
}

bool NotchPanelController::dropZoneOpen() const
{
    // While the left button drags, the drop zone is part of the notch: a
    // drag from another application entering it reaches the notch's window,
    // whose drop handling reads the drag's types and turns a file drag into
    // the drop target before the pointer touches the outline. A held button
    // keeps the pointer with the window it was pressed in, so nothing else
    // is taken from anyone meanwhile.
    return m_leftButtonDragging && m_preferences.fileDropEnabled() && canShow() && !m_transitionBlocked;
}

void NotchPanelController::setLeftButtonDragging(bool dragging)
{
    if (dragging == m_leftButtonDragging)
        return;
    m_leftButtonDragging = dragging;
    placeWindow();
    applyInputShape();
}

void NotchPanelController::updateMouseAcceptance()
{
    if (!m_panel)
        return;
    const std::optional<QPointF> pointer = pointerLocation();
    const bool ignores = m_transitionBlocked || !pointer || !acceptsPoint(*pointer);
    if (ignores == m_ignoresMouse)
        return;
    m_ignoresMouse = ignores;
    // The input shape already lets clicks pass outside the outline; while the
    // notch is frozen it takes none at all.
    m_hostingView->setAttribute(Qt::WA_TransparentForMouseEvents, m_transitionBlocked);
}

void NotchPanelController::pointerChanged(bool clicked)
{
    if (m_closed)
        return;
    // Pointer motion is evaluated at most once per pointerEvaluationInterval; a
    // click always is.
    const double now = uptime();
    if (!clicked && now - m_lastPointerCheck < pointerEvaluationInterval)
        return;
    m_lastPointerCheck = now;
    if (!canShow() || m_transitionBlocked || !panelVisible())
        return;
    const bool eligible = pointerEligible();
    updateMouseAcceptance();
    schedulePoll();
    // The hand-off after an open keeps the notch open until the pointer
    // arrives, a click comes or its deadline passes.
    bool handoffProtects = false;
    if (m_handoffDeadline && std::isfinite(now)) {
        if (clicked || eligible || now >= *m_handoffDeadline)
            m_handoffDeadline.reset();
        else
            handoffProtects = true;
    }
    NotchPresentation& presentation = *m_presentation;
    // While a menu, a popover, a permission prompt or a drag holds the notch,
    // the pointer neither opens nor closes it.
    if (permissionPending() || m_menuDepth > 0 || m_quickActionsOpen || hasOpenPopover() || presentation.dragTargeted()
        || ownClipDragRunning()) {
        cancelHoverAndDismiss();
        return;
    }
    // The pointer over the notch: a click opens it, hovering opens it after
    // hoverDelay.
    if (eligible) {
        m_menuClosedPointer.reset();
        cancelWork(m_dismissWork);
        if (m_interaction.waitsForExit)
            return;
        if (clicked && !presentation.expanded()) {
            expand(true);
            return;
        }
        if (!presentation.expanded() && presentation.contentVisible()) {
            presentation.setHovered(true);
            expand(false);
            return;
        }
        if (!presentation.hovered())
            presentation.setHovered(true);
        if (presentation.expanded() || m_hoverWork != 0)
            return;
        m_hoverWork = schedule(hoverDelay, [this] {
            m_hoverWork = 0;
            if (pointerEligible() && !m_interaction.waitsForExit)
                expand(true);
        });
        return;
    }
    // The pointer away: an open notch closes unless it is pinned or held open.
    m_interaction.waitsForExit = false;
    if (!clicked && heldWhereMenuClosed())
        return;
    m_menuClosedPointer.reset();
    cancelWork(m_hoverWork);
    if (presentation.hovered())
        presentation.setHovered(false);
    if (!presentation.expanded())
        return;
    if (m_preferences.pinned() || keepsScriptOpen() || m_dismissWork != 0 || handoffProtects)
        return;
    double delay = 0;
    if (!clicked) {
        if (pressedMouseButtons() != Qt::NoButton)
            return;
        delay = dismissDelay;
    }
    m_dismissWork = schedule(delay, [this] {
        m_dismissWork = 0;
        if (m_preferences.pinned() || keepsScriptOpen() || pointerEligible() || m_menuDepth > 0
            || m_quickActionsOpen || hasOpenPopover() || pressedMouseButtons() != Qt::NoButton || permissionPending()
            || ownClipDragRunning() || heldWhereMenuClosed())
            return;
        collapse();
    });
}

void NotchPanelController::updateDragTarget()
{
    const bool targeted = m_preferences.fileDropEnabled() && canShow() && !m_transitionBlocked
        && (m_nativeDragTargeted || m_approachedFileDrag);
    NotchPresentation& presentation = *m_presentation;
    if (presentation.dragTargeted() == targeted)
        return;
    presentation.setDragTargeted(targeted);
    cancelHoverAndDismiss();
    if (targeted) {
        cancelWork(m_copiedWork);
        if (presentation.copied())
            presentation.setCopied(false);
        if (presentation.audioFeedback())
            presentation.setAudioFeedback(std::nullopt);
        if (presentation.hovered())
            presentation.setHovered(false);
    }
    sync();
}

bool NotchPanelController::filesDropped(const QList<QUrl>& urls)
{
    if (!canShow() || m_transitionBlocked || !m_preferences.fileDropEnabled())
        return false;
    if (!m_store.acceptsShelfDrops(FileShelfOrigin::notch) || !m_store.retainSharedFiles(urls))
        return false;
    m_nativeDragTargeted = false;
    m_approachedFileDrag = false;
    updateDragTarget();
    m_interaction.waitsForExit = pointerEligible();
    showCopied(QStringLiteral("Saved"), QStringLiteral("tray.and.arrow.down"), feedbackDuration, std::nullopt);
    return true;
}

void NotchPanelController::installMonitors()
{
    if (m_monitorsInstalled)
        return;
    m_monitorsInstalled = true;
    if (m_environment.pointer) {
        m_environment.pointer->subscribe(this);
        m_pointerConnection = connect(m_environment.pointer, &PointerMonitor::moved, this, [this] {
            handlePointer(pressedMouseButtons().testFlag(Qt::LeftButton) ? PointerEvent::leftMouseDragged
                                                                         : PointerEvent::mouseMoved);
        });
    }
    if (m_environment.keyboard) {
        // Shared with the dock: started here when nobody has, never stopped.
        m_environment.keyboard->start();
        m_keyboardConnection = connect(m_environment.keyboard, &KeyboardMonitor::event, this,
                                       &NotchPanelController::keyboardEvent);
    }
    m_lastPointerLocation = pointerLocation();
    schedulePoll();
    updateAudioFeedbackActive();
}

void NotchPanelController::updateAudioFeedbackActive()
{
    m_audioFeedback->setActive(m_monitorsInstalled && !m_closed && m_preferences.audioFeedbackEnabled()
                               && !m_store.isPreview());
}

void NotchPanelController::removeMonitors()
{
    cancelWork(m_pointerPoll);
    m_lastPointerLocation.reset();
    m_menuDepth = 0;
    m_quickActionsOpen = false;
    if (!m_monitorsInstalled)
        return;
    m_monitorsInstalled = false;
    updateAudioFeedbackActive();
    disconnect(m_pointerConnection);
    disconnect(m_keyboardConnection);
    if (m_environment.pointer)
        m_environment.pointer->unsubscribe(this);
}

bool NotchPanelController::pollWanted() const
{
    if (!m_monitorsInstalled || m_closed)
        return false;
    if (m_presentation->expanded() || m_presentation->contentVisible() || m_presentation->dragTargeted()
        || m_leftButtonDragging)
        return true;
    const std::optional<QPointF> pointer = pointerLocation();
    return pointer && m_restingGeometry && notchEligibilityBoxContains(m_restingGeometry->frame, *pointer);
}

void NotchPanelController::schedulePoll()
{
    // The poll runs only while it can change something: near the notch,
    // open, or under a file drag. Elsewhere the pointer's own motion wakes
    // the controller and a resting pointer costs nothing.
    if (m_pointerPoll != 0 || !pollWanted())
        return;
    m_pointerPoll = schedule(pointerPollInterval, [this] {
        m_pointerPoll = 0;
        pollTick();
        schedulePoll();
    });
}

void NotchPanelController::pollTick()
{
    NotchPresentation& presentation = *m_presentation;
    // A drag that ended outside every view is forgotten.
    if (m_leftButtonDragging && !pressedMouseButtons().testFlag(Qt::LeftButton))
        setLeftButtonDragging(false);
    if (presentation.dragTargeted() && pressedMouseButtons() == Qt::NoButton) {
        m_nativeDragTargeted = false;
        m_approachedFileDrag = false;
        updateDragTarget();
    }
    // A pointer at rest changes nothing unless it could close an open notch.
    const std::optional<QPointF> pointer = pointerLocation();
    if (pointer == m_lastPointerLocation
        && (m_preferences.pinned() || presentation.hovered() || !presentation.expanded() || keepsScriptOpen()))
        return;
    m_lastPointerLocation = pointer;
    pointerChanged(false);
}

void NotchPanelController::handlePointer(PointerEvent event)
{
    if (m_closed)
        return;
    switch (event) {
    case PointerEvent::leftMouseDragged:
        setLeftButtonDragging(true);
        if (m_preferences.fileDropEnabled() && canShow() && !m_transitionBlocked) {
            // Whether a drag carries files is known only once it reaches the
            // notch's window (the window-system drop protocol); away from the
            // drop zone an earlier approach is forgotten.
            const std::optional<QPointF> pointer = pointerLocation();
            if (!m_restingGeometry || !pointer || !notchDropZone(m_restingGeometry->frame).contains(*pointer)) {
                m_approachedFileDrag = false;
                updateDragTarget();
            }
        }
        break;
    case PointerEvent::leftMouseDown:
    case PointerEvent::leftMouseUp:
        setLeftButtonDragging(false);
        m_approachedFileDrag = false;
        updateDragTarget();
        break;
    case PointerEvent::mouseMoved:
        break;
    }
    pointerChanged(event == PointerEvent::leftMouseDown);
}

void NotchPanelController::keyboardEvent(const KeyboardMonitorEvent& event)
{
    if (event.type == KeyboardMonitorEvent::Type::mouseDown) {
        // A press the notch's own menu took is a choice in the notch, even
        // when the menu has closed by the time the report comes.
        const quint64 time = quint64(std::llround(event.timestamp * 1000));
        if (time != 0 && m_menuPressTimes.removeOne(time))
            return;
        if (pressedMouseButtons().testFlag(Qt::LeftButton))
            handlePointer(PointerEvent::leftMouseDown);
    } else if (event.type == KeyboardMonitorEvent::Type::mouseUp) {
        handlePointer(PointerEvent::leftMouseUp);
    }
}

bool NotchPanelController::eventFilter(QObject* watched, QEvent* event)
{
    // Compared by address alone: a panel being destroyed elsewhere still
    // sends events, and must not be read as a notch panel then.
    if (watched == m_panelIdentity) {
        if (m_panel.isNull())
            return QObject::eventFilter(watched, event);
        // The panel's native window exists once it is shown: its events are
        // watched there, before any widget of the panel takes them.
        if (event->type() == QEvent::Show && m_panel->windowHandle() && m_panel->windowHandle() != m_watchedWindow) {
            if (m_watchedWindow)
                m_watchedWindow->removeEventFilter(this);
            m_watchedWindow = m_panel->windowHandle();
            m_watchedWindow->installEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }
    if (m_watchedWindow && watched == m_watchedWindow) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            if (const quint32 time = quint32(static_cast<QInputEvent*>(event)->timestamp()); time != 0)
                m_lastInputTime = time;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            // Escape in the focused panel closes the notch, and goes no
            // further, unless the focused widget claims the key for itself
            // (the clipboard tab steps back through its own states first and
            // collapses the notch at the end).
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_panel->isKeyWindow()) {
                if (escapeClaimed(*static_cast<QKeyEvent*>(event)))
                    break;
                collapse();
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !acceptsPoint(mouse->globalPosition()))
                break;
            // A press on the outline: the panel takes the keyboard when its
            // owner allows it (the open notch), and the press counts as a
            // click. The desktop's button watch may report the same press; a
            // second evaluation of one click changes nothing.
            if (m_panel->canBecomeKey() && !m_panel->isKeyWindow())
                takeKeyboard();
            const bool wasOpen = m_presentation->expanded();
            handlePointer(PointerEvent::leftMouseDown);
            // A press that opened the resting notch is used up by the
            // opening: the open layout now lies under the pointer, and the
            // press must not go on to whatever control of it took the place
            // of the resting content (a tab button where an agent chip was).
            if (!wasOpen && m_presentation->expanded())
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void NotchPanelController::menuBeganTracking()
{
    if (m_closed)
        return;
    ++m_menuDepth;
    cancelWork(m_dismissWork);
}

void NotchPanelController::menuEndedTracking()
{
    if (m_closed)
        return;
    m_menuDepth = std::max(0, m_menuDepth - 1);
    pointerChanged(false);
}

// ---- Feedback ----

void NotchPanelController::showCopied(const QString& title, const QString& symbol, double duration,
                                      const std::optional<NotchAudioFeedback>& audio)
{
    if (!canShow() || !panelVisible())
        return;
    NotchPresentation& presentation = *m_presentation;
    // A new level of the same audio feedback only updates what is shown.
    bool changed = true;
    if (audio && presentation.copied() && presentation.audioFeedback() && presentation.audioFeedback()->level
        && audio->level)
        changed = false;
    cancelWork(m_copiedWork);
    if (presentation.audioFeedback() != audio)
        presentation.setAudioFeedback(audio);
    if (presentation.feedbackTitle() != title)
        presentation.setFeedbackTitle(title);
    if (presentation.feedbackSymbol() != symbol)
        presentation.setFeedbackSymbol(symbol);
    if (changed) {
        if (!presentation.copied())
            presentation.setCopied(true);
        sync();
    }
    // The feedback goes after its duration.
    m_copiedWork = schedule(duration, [this] {
        m_copiedWork = 0;
        if (m_presentation->copied())
            m_presentation->setCopied(false);
        if (m_presentation->audioFeedback())
            m_presentation->setAudioFeedback(std::nullopt);
        sync();
    });
}

bool NotchPanelController::audioFeedbackPresentable() const
{
    return canShow() && !m_transitionBlocked && panelVisible() && panelOnActiveSpace()
        && m_preferences.audioFeedbackEnabled() && m_presentation->acceptsHardwareFeedback() && !permissionPending();
}

void NotchPanelController::showAudioFeedback(const NotchAudioFeedback& feedback)
{
    if (!audioFeedbackPresentable())
        return;
    showCopied(feedback.title, feedback.symbol, feedback.level ? feedbackDuration : levelessAudioFeedbackDuration,
               feedback);
}

void NotchPanelController::clearAudioFeedback()
{
    NotchPresentation& presentation = *m_presentation;
    if (!presentation.audioFeedback())
        return;
    cancelWork(m_copiedWork);
    presentation.setAudioFeedback(std::nullopt);
    if (presentation.copied())
        presentation.setCopied(false);
}

void NotchPanelController::syncSideAccessibility()
{
    // While the notch is open its resting side content (the compact items
    // beside the cutout) and the side action items stay on screen at most as
    // fading leftovers: screen readers skip them until the notch rests again.
    const bool expanded = m_presentation->expanded();
    QList<QWidget*> side;
    if (m_surface) {
        side << m_surface->compactContent() << m_surface->sideContentView();
    }
    if (m_actionItems) {
        for (NotchActionItem item : allCases<NotchActionItem>()) {
            if (QWidget* panel = m_actionItems->panel(item))
                side << panel;
        }
    }
    if (expanded) {
        for (QWidget* view : std::as_const(side)) {
            if (!view || isHiddenFromAccessibility(view))
                continue;
            hideFromAccessibility(view);
            m_accessibilityHidden.append(view);
        }
        return;
    }
    for (const QPointer<QWidget>& view : std::as_const(m_accessibilityHidden)) {
        if (view)
            revealToAccessibility(view);
    }
    m_accessibilityHidden.clear();
}

void NotchPanelController::syncActionItems()
{
    syncSideAccessibility();
    if (!m_actionItems)
        return;
    const std::optional<NotchDisplayReading> display = m_display ? m_display : displayReading();
    if (!display || !m_geometry) {
        m_actionItems->hide();
        return;
    }
    // The items stand beside the notch's frame while it rests, is shown and no
    // drag or animation is under way.
    m_actionItems->anchor = m_geometry->frame;
    m_actionItems->screen = display->frame;
    m_actionItems->visible = canShow() && panelVisible() && panelOnActiveSpace() && !m_transitionBlocked
        && !m_presentation->dragTargeted() && !m_frameAnimator.isAnimating();
    m_actionItems->expanded = m_presentation->expanded();
    m_actionItems->update();
}

QVariantMap NotchPanelController::readerDiagnostic() const
{
    return {
        {QStringLiteral("enabled"), m_preferences.enabled()},
        {QStringLiteral("sleeping"), m_sleeping},
        {QStringLiteral("transitionBlocked"), m_transitionBlocked},
        {QStringLiteral("permissionPending"), permissionPending()},
        {QStringLiteral("presentationMode"), presentationMode()},
        {QStringLiteral("hasScreen"), displayReading().has_value()},
        {QStringLiteral("panelVisible"), panelVisible()},
        {QStringLiteral("panelOnActiveSpace"), panelOnActiveSpace()},
        {QStringLiteral("expanded"), m_presentation->expanded()},
        {QStringLiteral("activity"), rawValue(m_presentation->activity())},
    };
}

// ---- Music hand-off ----

bool NotchPanelController::detachMusic()
{
    if (!canShow() || m_transitionBlocked || m_store.isPreview() || permissionPending())
        return false;
    // Created once, reused.
    if (!m_detachedMusic) {
        QPointer<NotchPanelController> self(this);
        m_detachedMusic = std::make_unique<DetachedMusicPanelController>(
            *m_environment.services.appearance, m_environment.services.nowPlaying, m_environment.services.lyrics,
            *m_environment.services.notifications, m_store.isPreview(), m_privacy,
            *m_environment.services.permissionHandoff,
            [self] { return self && self->canShow(); },
            [self] { return self && self->requestOpen(NotchActivity::music, false); });
        // The player's window is a floating panel over the session's
        // compositor, and opens players on the store's workspace.
        m_detachedMusic->windowRole = m_environment.floatingPanelRole;
        if (DetachedMusicGlassSurface* surface = m_detachedMusic->surface())
            surface->setCompositing(m_environment.compositing);
        if (DetachedMusicView* view = m_detachedMusic->view())
            view->musicContent()->setWorkspace(m_environment.services.workspace);
        // The lyrics clock slows down in the power-saving mode.
        if (PowerSources* power = m_environment.services.powerSources) {
            QPointer<PowerSources> source(power);
            m_detachedMusic->systemLowPower = [source] { return source && source->lowPowerMode(); };
        }
    }
    std::optional<QRectF> anchor;
    if (m_geometry)
        anchor = m_geometry->frame;
    // The player sits inside the display's available area (panels left out).
    const std::optional<NotchDisplayReading> display = displayReading();
    std::optional<QRectF> visibleFrame;
    if (display)
        visibleFrame = display->screen ? QRectF(display->screen->availableGeometry()) : display->frame;
    const bool shown = m_detachedMusic->show(anchor, visibleFrame, std::nullopt, display ? display->screen : nullptr);
    if (!shown)
        return false;
    collapse();
    return true;
}

// ---- Notifications ----

void NotchPanelController::notificationPosted(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    if (m_closed)
        return;
    const auto isThisStore = [&] { return object.value<QObject*>() == &m_store; };
    if (name == NotificationName::detachMusic) {
        if (isThisStore())
            detachMusic();
    } else if (name == NotificationName::closeScript) {
        if (m_presentation->activity() == NotchActivity::script)
            collapse();
    } else if (name == NotificationName::collapseCompanion) {
        if (isThisStore())
            collapse();
    } else if (name == NotificationName::companionQuickActionsVisibility) {
        if (!isThisStore() || userInfo.value(QStringLiteral("origin")).toString() != QLatin1String("notch"))
            return;
        bool open = false;
        notchOptionalBool(userInfo, QStringLiteral("open"), open);
        m_quickActionsOpen = open;
        if (open) {
            cancelWork(m_dismissWork);
            return;
        }
        pointerChanged(false);
    } else if (name == NotificationName::compositorSuspensionChanged) {
        compositorSuspensionChanged(object, userInfo);
    } else if (name == NotificationName::spaceTransition) {
        // The desktop changed: bring the panel front again and watch that it
        // stays shown.
        m_spaceRestorePending = true;
        sync();
        scheduleSpaceRecovery();
    } else if (name == NotificationName::ocrScreenTextCopied) {
        QMetaObject::invokeMethod(this, [this] {
            showCopied(QStringLiteral("Copied"), QStringLiteral("checkmark"), feedbackDuration, std::nullopt);
        }, Qt::QueuedConnection);
    } else if (name == NotificationName::ocrFeedback) {
        const NotchActions::TextFeedback feedback = NotchActions::textFeedback(userInfo);
        QMetaObject::invokeMethod(this, [this, feedback] {
            showCopied(feedback.title, feedback.symbol, NotchActions::textFeedbackDuration, std::nullopt);
        }, Qt::QueuedConnection);
    } else if (name == NotificationName::openNotch) {
        const NotchActivity activity = NotchActions::requestedActivity(userInfo);
        QMetaObject::invokeMethod(this, [this, activity] { requestOpen(activity, false); }, Qt::QueuedConnection);
    }
}

void NotchPanelController::compositorSuspensionChanged(const QVariant& object, const QVariantMap& userInfo)
{
    if (!m_dock || object.value<QObject*>() != m_dock.data())
        return;
    // Whether the dock's transition holds the notch: its notch suspension, or
    // without one its general suspension.
    bool blocked = true;
    if (!notchOptionalBool(userInfo, QStringLiteral("notchSuspended"), blocked)) {
        const auto suspended = userInfo.constFind(QStringLiteral("suspended"));
        if (suspended == userInfo.constEnd())
            blocked = true;
        else
            blocked = suspended->typeId() != QMetaType::Bool || suspended->toBool();
    }
    m_transitionBlocked = blocked;
    // After a space switch the notch is ordered front again.
    bool spaceTransition = false;
    if (notchOptionalBool(userInfo, QStringLiteral("spaceTransition"), spaceTransition) && spaceTransition)
        m_spaceRestorePending = true;
    trace(QStringLiteral("notch compositor suspended=%1").arg(blocked ? QStringLiteral("true") : QStringLiteral("false")));
    if (blocked) {
        // Frozen where it is: no motion, no clicks, reported invisible.
        cancelHoverAndDismiss();
        m_frameAnimator.cancel();
        cancelSpaceRecovery();
        m_ignoresMouse = true;
        m_hostingView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        applyInputShape();
        if (m_store.notchVisible()) {
            m_store.setNotchVisible(false);
            m_store.syncServices();
        }
        syncActionItems();
        return;
    }
    // Thawed: the notch takes clicks again, is laid out and recovers its space.
    m_hostingView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    sync();
    scheduleSpaceRecovery();
}

// ---- Space recovery ----

void NotchPanelController::scheduleSpaceRecovery()
{
    if (!canShow() || m_transitionBlocked || m_spaceRecoveryTimer != 0)
        return;
    const double now = uptime();
    if (!m_spaceRecoveryDeadline) {
        m_spaceRecoveryDeadline = now + spaceRecoveryWindow;
        m_spaceRecoveryNextAttempt = now + spaceRecoveryTick;
        m_spaceRecoveryAttempts = 0;
    }
    const std::function<void()> tick = [this] {
        m_spaceRecoveryTimer = 0;
        recoverSpaceIfNeeded();
    };
    m_spaceRecoveryTimer = schedule(spaceRecoveryTick, tick);
}

void NotchPanelController::cancelSpaceRecovery()
{
    cancelWork(m_spaceRecoveryTimer);
    m_spaceRecoveryDeadline.reset();
    m_spaceRecoveryAttempts = 0;
}

void NotchPanelController::recoverSpaceIfNeeded()
{
    if (!canShow() || m_transitionBlocked) {
        cancelSpaceRecovery();
        return;
    }
    const double now = uptime();
    if (m_spaceRecoveryDeadline) {
        if (now < *m_spaceRecoveryDeadline) {
            const bool fullyShown = panelVisible() && panelOnActiveSpace();
            if (now >= m_spaceRecoveryNextAttempt && m_spaceRecoveryAttempts <= 1 && !fullyShown) {
                ++m_spaceRecoveryAttempts;
                m_spaceRecoveryNextAttempt = now + spaceRecoverySpacing;
                m_spaceRestorePending = true;
                sync();
            }
        } else {
            m_spaceRecoveryDeadline.reset();
            m_spaceRecoveryAttempts = 0;
        }
    }
    syncActionItems();
    if (!m_spaceRecoveryDeadline) {
        cancelSpaceRecovery();
        return;
    }
    // The window stays open: the next tick.
    m_spaceRecoveryTimer = schedule(spaceRecoveryTick, [this] {
        m_spaceRecoveryTimer = 0;
        recoverSpaceIfNeeded();
    });
}

} // namespace pierlane
