// The launch: the shell is built once, in a fixed order, after the event loop
// started; the services start one run-loop turn after the first layout.

#include "app/AppDelegate.h"
#include "app/DeskToolsHost.h"
#include "app/DockFirstExposure.h"

#include "agents/TokenUsageService.h"
#include "app/ApplicationMenus.h"
#include "app/FloatingDockPanel.h"
#include "app/OpenPanel.h"
#include "widgets/OverlayPrivacyController.h"
#include "app/StatusMenu.h"
#include "dock/visibility/SystemDockManager.h"
#include "devtools/LiveAppExercise.h"
#include "devtools/diagnostics/LiveExerciseRun.h"
#include "platform/DataFolder.h"
#include "platform/DockWindowRole.h"
#include "platform/Spaces.h"
#include "tools/TeleprompterWindowController.h"
#include "app/ScriptReaderRecoveryProbe.h"
#include "dock/apps/NativeDockMirror.h"
#include "dock/apps/NativeDockPeek.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/model/FolderPins.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/model/DockThemeObserver.h"
#include "platform/SystemAppearance.h"
#include "dock/view/ProfileSwitcherPanel.h"
#include "dock/visibility/DockBehaviorPreferences.h"
#include "dock/visibility/DockVisibilityController.h"
#include "music/NowPlayingService.h"
#include "dock/visibility/DockMenuTracker.h"
#include "notch/NotchPanelController.h"
#include "notch/NotchSurface.h"
#include "app/NotchQuickActions.h"
#include "notch/NotchActions.h"
#include "dock/model/NotchPreferences.h"
#include "onboarding/OnboardingStageWindow.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/AppNotifications.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "settings/SettingsNavigation.h"
#include "widgets/kit/FileDialogFolders.h"
#include "widgets/kit/TextFieldKeyboardHandoff.h"
#include "dock/view/DockMessageLine.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace pierlane {

void AppDelegate::applicationDidFinishLaunching()
{
    traceMotion(QStringLiteral("launch begin"));
    step(QStringLiteral("launch begin"));

    // No window of ours ends the application by closing.
    step(QStringLiteral("launch activation policy"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // The application menu; its quit entry goes through the same termination
    // path as every other quit.
    step(QStringLiteral("launch main menu"));
    QPointer<AppDelegate> self(this);
    ApplicationMenus::install(
        [self] {
            if (self)
                self->applicationShouldTerminate();
        },
        *m_environment.updates);

    // Preferences saved by earlier versions are brought up to date before the
    // visibility controller below reads them.
    step(QStringLiteral("launch migrations"));
    DockBehaviorPreferences::migrateSpaceCoverage(*m_environment.defaults);
    DockBehaviorPreferences::migrateRevealResponsiveness(*m_environment.defaults);

    // A system Dock left hidden by a run that has ended is restored first.
    step(QStringLiteral("launch recover system dock"));
    m_environment.systemDock->recoverStale();
    // A live exercise ended by a crash or a kill left the notch preference
    // as its open requests set it: put back what it saved.
    if (!m_store->isPreview()) {
        if (const std::optional<QString> folder = DataFolder::applicationSupport())
            LiveExerciseRun::recover(m_store->notchPreferences(), *folder);
    }

    // The store's window actions.
    step(QStringLiteral("launch store actions"));
    m_store->showEditor = [self] {
        if (self)
            self->openEditor();
    };
    m_store->showCustomizer = [self] {
        if (self)
            self->openCustomizer(std::nullopt, SettingsPage::widgets);
    };
    m_store->showContentEditor = [self](const DockContentTarget& target, SettingsPage page) {
        if (self)
            self->openCustomizer(target, page);
    };
    m_store->showConnections = [self] {
        if (!self)
            return;
        self->selectSettingsPage(SettingsPage::connections);
        self->openEditor();
    };
    m_store->showSettings = [self](SettingsPage page) {
        if (!self)
            return;
        self->selectSettingsPage(page);
        QWidget* editor = self->m_editor;
        if (!(editor && editor->isVisible() && editor->isActiveWindow()))
            self->openEditor();
    };
    // Where the shell's file dialogs were last answered, for the session:
    // each dialog below keeps a copy, and all of them share one memory.
    const FileDialogFolders dialogFolders;
    // "Add files…" and choosing an application.
    m_openPanel = std::make_shared<OpenPanel>(dialogFolders);
    m_store->runOpenPanel = [panel = m_openPanel](const OpenPanelRequest& request) {
        // The panel lives through its own wait even if the runner is replaced meanwhile.
        const std::shared_ptr<OpenPanel> held = panel;
        return held->run(request);
    };
    // The folder widget's chooser: folders only, one item, in no window.
    m_store->folders()->folderChooser = [dialogFolders](const QUuid&,
                                                        std::function<void(std::optional<QString>)> answer) {
        auto* dialog = new QFileDialog(nullptr, FolderPins::chooserTitle);
        dialogFolders.open(dialog, QStringLiteral("pinned folder"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setLabelText(QFileDialog::Accept, FolderPins::chooserPrompt);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
            const QStringList chosen = dialog->selectedFiles();
            if (result == QDialog::Accepted && !chosen.isEmpty())
                answer(chosen.first());
            else
                answer(std::nullopt);
        });
        dialog->open();
    };
    // Token usage's choice of a log or a folder of logs: one item, in no
    // window, links kept as they are (the reader refuses them), any file
    // type (the reader refuses what is not a session log).
    m_agents->tokenUsage()->showOpenPanel = [dialogFolders](const TokenUsagePanelRequest& request,
                                                           std::function<void(std::optional<QUrl>)> answer) {
        auto* dialog = new QFileDialog(nullptr, request.title);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setOption(QFileDialog::DontResolveSymlinks, true);
        if (request.kind == TokenUsageSource::Kind::folder) {
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly, true);
        } else {
            dialog->setFileMode(QFileDialog::ExistingFile);
        }
        dialogFolders.open(dialog, QStringLiteral("usage logs"), request.directory);
        dialog->setToolTip(request.message);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            auto* message = new QLabel(request.message, dialog);
            message->setWordWrap(true);
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        }
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
            const QList<QUrl> chosen = dialog->selectedUrls();
            if (result == QDialog::Accepted && !chosen.isEmpty())
                answer(chosen.first());
            else
                answer(std::nullopt);
        });
        // Modal to nothing: the dock and the usage views keep working meanwhile.
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
    };

    // The dock panel.
    step(QStringLiteral("launch dock panel"));
    m_dock = new FloatingDockPanel(overlayPrivacy(), permissionHandoff(), *m_environment.dockWindowRole);
    m_dock->configure();
    // Its text fields take the keyboard when clicked and give it back when left.
    m_dockKeyboard = std::make_unique<TextFieldKeyboardHandoff>(*m_dock, *m_environment.keyboardFocus);
    // The store's message shows as the line above the dock.
    m_dockMessageLine = std::make_unique<DockMessageLine>(*m_store, *m_dock);
    overlayPrivacy().registerWindow(m_dockMessageLine.get());
    m_dock->didOrder = [self] {
        if (!self)
            return;
        if (self->m_surface)
            self->m_surface->synchronizeContentBounds();
        if (self->m_profileSwitcher)
            self->m_profileSwitcher->pointerMoved(true);
    };

    step(QStringLiteral("launch profile switcher"));
    m_profileSwitcher = std::make_unique<ProfileSwitcherPanel>(
        *m_dock, *m_store, m_widgetServices.nowPlaying, m_widgetServices.deskTools, *m_environment.pointerMonitor,
        overlayPrivacy(), m_environment.desktop.get());

    step(QStringLiteral("launch visibility controller"));
    {
        DockVisibilityEnvironment visibilityEnvironment = DockVisibilityEnvironment::standard(
            m_environment.desktop.get(), m_environment.pointerMonitor.get(), m_environment.keyboardMonitor.get(),
            m_environment.spaces.get(), m_environment.workspace);
        visibilityEnvironment.observesSystemEvents = m_environment.visibilityObservesSystem;
        visibilityEnvironment.defaults = m_environment.defaults;
        visibilityEnvironment.windowEvents = m_environment.windowEvents;
        visibilityEnvironment.windowRole = m_environment.dockWindowRole;
        visibilityEnvironment.trace = motionTraceHook();
        visibilityEnvironment.reduceMotion = [appearance = &m_store->appearance()] {
            return appearance->reduceMotion();
        };
        m_visibility = std::make_unique<DockVisibilityController>(
            *m_dock, *m_store, DockBehaviorPreferences(*m_environment.defaults), std::move(visibilityEnvironment),
            [self](QScreen* screen) {
                if (self)
                    self->updatePanel(screen, false, false);
            });
        // The edge reveals the dock while it stands in for the system Dock.
        m_visibility->setSystemDockEnabled(m_environment.systemDock->enabled());
        m_subscriptions.append(connect(m_environment.systemDock, &SystemDockManager::enabledChanged, this,
                                       [self](bool enabled) {
                                           if (self && self->m_visibility)
                                               self->m_visibility->setSystemDockEnabled(enabled);
                                       }));
    }

    // The panel obeys the capture-privacy registry from its first moment.
    step(QStringLiteral("launch capture privacy"));
    overlayPrivacy().registerWindow(m_dock);

    step(QStringLiteral("launch notch"));
    // The dock's, the widgets' and the notch items' menus: while one is open
    // the notch neither collapses nor takes the pointer's events.
    m_notchMenuTracker = std::make_unique<DockMenuTracker>(
        [self] {
            if (self && self->m_notch)
                self->m_notch->menuBeganTracking();
        },
        [self] {
            if (self && self->m_notch)
                self->m_notch->menuEndedTracking();
        });
    // A dock with the notch off carries no notch panel, surface or tabs:
    // they are made when the notch is first wanted.
    if (m_store->notchPreferences().enabled())
        makeNotch();
    else
        awaitNotch();

    step(QStringLiteral("launch onboarding stage"));
    {
        OnboardingStageWindow::Environment tour;
        tour.panelRole = m_environment.floatingPanelRole;
        tour.compositing = m_environment.compositing;
        tour.privacy = &overlayPrivacy();
        m_onboardingStage =
            std::make_unique<OnboardingStageWindow>(*m_store, *m_widgetServices.appearance, std::move(tour));
    }

    step(QStringLiteral("launch subscriptions 1-3"));
    makeSubscriptions(1, 3);

    // The status item and its menu wait for the dock to be on screen, unless
    // something asks for them first.
    step(QStringLiteral("launch status item"));
    buildStatusMenuAfterDockShows();

    step(QStringLiteral("launch subscriptions 4-14"));
    makeSubscriptions(4, 14);

    // The system Dock's mirror feeds the store its snapshots; the peek previews
    // the system Dock in the strip while the dock is enabled and the user is
    // not busy with it (onboarding, the converter, an interaction).
    step(QStringLiteral("launch system dock mirror and peek"));
    m_nativeDockMirror->start([self](const NativeDockSnapshot& snapshot) {
        if (self)
            self->m_store->syncNativeDock(snapshot, true);
    });
    m_nativeDockPeek->start(
        [self] { return self && self->m_store->surfacePreferences()->dockEnabled(); },
        [self] {
            return self && !self->m_store->onboardingVisible() && !self->m_store->converterOpen()
                && !self->m_store->hasDockInteraction();
        },
        [self](bool active) {
            if (!self)
                return;
            const QScreen* screen = self->m_laidOutScreen;
            self->m_store->previewNativeDock(active && self->m_store->surfacePreferences()->dockEnabled(),
                                             self->m_nativeDockMirror->snapshot(),
                                             screen ? screen->geometry().width() : 0.0);
        });

    step(QStringLiteral("launch first layout"));
    applyOriginalDockMode();
    plainLayout();

    step(QStringLiteral("launch subscription 15"));
    makeSubscriptions(15, 15);

    // Launch flags.
    const bool setupPermissions = hasFlag(QStringLiteral("--setup-permissions"));
    if (setupPermissions) {
        step(QStringLiteral("launch flag setup permissions"));
        selectSettingsPage(SettingsPage::permissions);
    }
    if (hasFlag(QStringLiteral("--show-welcome"))) {
        step(QStringLiteral("launch flag show welcome"));
        m_store->setOnboardingVisible(true);
        m_store->setOnboardingExpanded(false);
    }

    // The flags' effects are laid out.
    step(QStringLiteral("launch second layout"));
    applyOriginalDockMode();
    plainLayout();

    if (setupPermissions)
        openEditor();

    // The services wait until the first layout is on screen.
    step(QStringLiteral("launch start-up task"));
    m_startupPending = true;
    scheduleStartupTask();

    if (hasFlag(QStringLiteral("--enable-login"))) {
        step(QStringLiteral("launch flag enable login"));
        if (std::optional<bool> enabled = StatusMenu::enableLoginAtLaunch(
                *m_environment.loginItem, [this](const QString& message) { m_store->setMessage(message); })) {
            m_loginCheckedAtLaunch = *enabled;
            if (m_status && m_status->loginItem())
                m_status->loginItem()->setChecked(*enabled);
        }
    }
}

void AppDelegate::scheduleStartupTask()
{
    QTimer::singleShot(0, this, &AppDelegate::startupTurn);
}

void AppDelegate::startupTurn()
{
    if (!m_startupPending)
        return;
    // The yield is there so that the dock is on screen before any service
    // work begins. On X11 a window that is shown is on screen only once the
    // window manager has mapped it, which takes the window manager turns of
    // its own: services started meanwhile (the media helper's process, the
    // readings' threads) take the processor from it and from the X server,
    // and the dock comes up later. So a dock shown by now whose window is not
    // yet on screen is waited for until its window is first exposed and
    // drawn, and a window manager that leaves it unmapped no longer than the
    // limit. A dock not shown (the welcome's tour, presentation mode, the
    // system Dock chosen), or hidden again before it reached the screen (a
    // full-screen window), is not waited for.
    std::function<bool(const QWindow&)> onScreen = m_environment.dockOnScreen;
    if (!onScreen)
        onScreen = [](const QWindow& window) { return window.isExposed(); };
    const QWindow* window = m_dock && m_dock->isVisible() ? m_dock->windowHandle() : nullptr;
    if (!window || onScreen(*window)) {
        startupTask();
        return;
    }
    QPointer<AppDelegate> self(this);
    const auto start = [self] {
        if (self)
            self->startupTask();
    };
    m_startupYield = std::make_unique<DockFirstExposure>(*m_dock, start, std::move(onScreen), start);
    QTimer::singleShot(m_environment.startupYieldLimitMilliseconds, this, &AppDelegate::startupTask);
}

void AppDelegate::startupTask()
{
    if (!m_startupPending)
        return; // cancelled by a quit, or already run
    m_startupPending = false;
    m_startupYield.reset();
    step(QStringLiteral("startup shell ready"));
    m_shellReady = true;
    plainLayout();
    traceMotion(QStringLiteral("launch shell mounted"));
    step(QStringLiteral("startup services"));
    m_store->startServices(true);
    step(QStringLiteral("startup system dock handoff"));
    scheduleSystemDockHandoff();
    traceMotion(QStringLiteral("launch services attached"));
    // A dock that is not on screen by now may never be: the status item is
    // the way back to it, so it waits no longer than one more turn.
    if (!m_status && (!m_dock || !m_dock->isVisible()))
        QTimer::singleShot(0, this, &AppDelegate::ensureStatusMenu);
    {
        step(QStringLiteral("startup live exercise"));
        m_liveExercise->scriptReader = [this](const QString& output) {
            if (m_store->isPreview() || !m_environment.teleprompter)
                return false;
            NotchPanelController* notch = makeNotch();
            if (!notch)
                return false;
            DockStore* store = m_store.get();
            auto* probe = new ScriptReaderRecoveryProbe(*m_store, *m_environment.teleprompter, *notch, *m_deskTools,
                                                        output, [store] { return store->canUseCompanion(); }, this);
            connect(probe, &ScriptReaderRecoveryProbe::finished, this, [this, probe] {
                m_liveExercise->finishTask();
                probe->deleteLater();
            });
            probe->run();
            return true;
        };
        m_liveExercise->live = [this](const QString& output) { return startLiveExercise(output); };
        m_liveExercise->openScriptEditor = [this] {
            if (m_store->isPreview())
                return false;
            // A moment after the launch, the editor without its models.
            QPointer<AppDelegate> self(this);
            QTimer::singleShot(2000, this, [self] {
                if (self && self->m_deskTools && self->m_deskTools->teleprompter())
                    self->m_deskTools->teleprompter()->show(false);
            });
            return true;
        };
        m_liveExercise->start(*m_store, m_notch.get(), m_dock);
    }
}

NotchPanelController* AppDelegate::makeNotch()
{
    if (m_notch)
        return m_notch.get();
    if (m_terminated)
        return nullptr;
    for (const QMetaObject::Connection& connection : std::as_const(m_notchWanted))
        disconnect(connection);
    m_notchWanted.clear();
    NotchPanelEnvironment notchEnvironment;
    notchEnvironment.pointer = m_environment.pointerMonitor.get();
    notchEnvironment.keyboard = m_environment.keyboardMonitor.get();
    notchEnvironment.workspace = m_environment.workspace;
    notchEnvironment.compositing = m_environment.compositing;
    notchEnvironment.floatingPanelRole = m_environment.floatingPanelRole;
    notchEnvironment.trace = motionTraceHook();
    notchEnvironment.reduceMotion = [appearance = &m_store->appearance()] { return appearance->reduceMotion(); };
    notchEnvironment.hardware = m_environment.notchHardware;
    // The open notch takes the keyboard only while its search field asks.
    notchEnvironment.keyboardFocus = m_environment.keyboardFocus.get();
    // The script tab reads the application's script reader.
    notchEnvironment.scriptReader = m_environment.teleprompter;
    notchEnvironment.scriptModels = m_environment.voiceModels;
    // The open notch steps back beneath our own dialogs and tool windows.
    notchEnvironment.stacking = m_environment.windowStacking.get();
    // The other areas' services its views show.
    notchEnvironment.services = m_widgetServices;
    // The controller takes the store's open handler over from the stand-in.
    m_notch = std::make_unique<NotchPanelController>(*m_store, *m_recorder, clipboard(), *m_dock, m_store->notchPreferences(),
                                                     overlayPrivacy(), nullptr, NotchFrameAnimator(),
                                                     std::move(notchEnvironment));
    if (NotchSurface* surface = m_notch->surface()) {
        surface->setNavigationMade([store = m_store.get(), deskTools = m_widgetServices.deskTools,
                                    privacy = &overlayPrivacy()](NotchNavigation& bar) {
            attachNotchQuickActions(bar, *store, deskTools, *privacy);
        });
    }
    return m_notch.get();
}

void AppDelegate::awaitNotch()
{
    QPointer<AppDelegate> self(this);
    m_notchWanted.append(connect(&m_store->notchPreferences(), &NotchPreferences::enabledChanged, this,
                                 [self](bool enabled) {
                                     if (self && enabled)
                                         self->makeNotch();
                                 }));
    // The notch opened from the dock, a widget or the palette: an explicit
    // request turns the notch on, so it is made first.
    m_store->companionOpenHandler = [self](NotchActivity activity, bool transferMusic) {
        // Making the controller replaces this handler: only locals from here.
        const QPointer<AppDelegate> delegate = self;
        NotchPanelController* notch = delegate ? delegate->makeNotch() : nullptr;
        return notch && notch->requestOpen(activity, transferMusic);
    };
    m_notchWanted.append(connect(&m_store->notifications(), &AppNotifications::posted, this,
                                 [self](const QString& name, const QVariant&, const QVariantMap& userInfo) {
                                     if (!self || name != NotificationName::openNotch)
                                         return;
                                     const NotchActivity activity = NotchActions::requestedActivity(userInfo);
                                     NotchPanelController* notch = self->makeNotch();
                                     if (!notch)
                                         return;
                                     // As the controller opens on the notice: one turn later.
                                     const QPointer<NotchPanelController> made(notch);
                                     QMetaObject::invokeMethod(notch, [made, activity] {
                                         if (made)
                                             made->requestOpen(activity, false);
                                     }, Qt::QueuedConnection);
                                 }));
}

void AppDelegate::makeSubscriptions(int from, int to)
{
    QPointer<AppDelegate> self(this);
    auto subscribe = [this](QMetaObject::Connection connection) { m_subscriptions.append(connection); };
    OverlayPrivacyController& privacy = overlayPrivacy();
    NotchPreferences& notchPreferences = m_store->notchPreferences();

    for (int number = from; number <= to; ++number) {
        switch (number) {
        case 1: {
            // Presentation mode: the current value too, one turn later.
            auto handler = [self] {
                if (!self)
                    return;
                if (self->m_presentationItem)
                    self->m_presentationItem->setChecked(self->overlayPrivacy().presentationMode());
                self->applyOriginalDockMode();
            };
            QTimer::singleShot(0, this, handler);
            subscribe(connect(&privacy, &OverlayPrivacyController::presentationModeChanged, this, handler,
                              Qt::QueuedConnection));
            break;
        }
        case 2: {
            auto handler = [self] {
                if (self)
                    self->refreshNotchItem();
            };
            QTimer::singleShot(0, this, handler);
            subscribe(connect(&notchPreferences, &NotchPreferences::enabledChanged, this, handler,
                              Qt::QueuedConnection));
            break;
        }
        case 3:
            m_lastDockEnabled = m_store->surfacePreferences()->dockEnabled();
            subscribe(connect(m_store->surfacePreferences(), &DockSurfacePreferences::dockEnabledChanged, this,
                              [this](bool enabled) {
                                  if (m_lastDockEnabled == enabled)
                                      return;
                                  m_lastDockEnabled = enabled;
                                  if (enabled) {
                                      applyOriginalDockMode();
                                      plainLayout();
                                  } else {
                                      m_store->previewNativeDock(false);
                                      applyOriginalDockMode();
                                  }
                              },
                              Qt::QueuedConnection));
            break;
        case 4:
            subscribe(connect(m_store.get(), &DockStore::configurationChanged, this, [this] { liveLayout(); },
                              Qt::QueuedConnection));
            break;
        case 5:
            m_lastMusicMode = m_store->musicMode();
            subscribe(connect(m_store.get(), &DockStore::musicModeChanged, this,
                              [this] {
                                  if (m_lastMusicMode == m_store->musicMode())
                                      return;
                                  m_lastMusicMode = m_store->musicMode();
                                  animatedLayout();
                              },
                              Qt::QueuedConnection));
            break;
        case 6:
            subscribe(connect(m_store.get(), &DockStore::nativeDockPreviewChanged, this, [this] { plainLayout(); },
                              Qt::QueuedConnection));
            break;
        case 7:
            subscribe(connect(m_environment.notifications, &AppNotifications::posted, this,
                              [this](const QString& name, const QVariant& object, const QVariantMap& userInfo) {
                                  if (name != NotificationName::dockCompositorSuspensionChanged)
                                      return;
                                  if (!m_dock || object.value<QObject*>() != m_dock.data())
                                      return;
                                  const QVariant suspended = userInfo.value(QStringLiteral("suspended"));
                                  if (suspended.typeId() == QMetaType::Bool && !suspended.toBool())
                                      plainLayout();
                              }));
            break;
        case 8:
            for (auto signal : {&DockStore::onboardingExpandedChanged, &DockStore::onboardingVisibleChanged})
                subscribe(connect(m_store.get(), signal, this, [this] { animatedLayout(); }, Qt::QueuedConnection));
            break;
        case 9:
            if (NowPlayingService* nowPlaying = m_music->nowPlaying()) {
                auto playing = [](const std::optional<PlayingItem>& item) { return item && item->isPlaying(); };
                m_lastNowPlaying = playing(nowPlaying->item());
                subscribe(connect(nowPlaying, &NowPlayingService::itemChanged, this,
                                  [this, playing](const std::optional<PlayingItem>& item) {
                                      const bool now = playing(item);
                                      if (m_lastNowPlaying == now)
                                          return;
                                      m_lastNowPlaying = now;
                                      if (m_store->musicMode())
                                          plainLayout();
                                  },
                                  Qt::QueuedConnection));
            }
            break;
        case 10: {
            auto last = std::make_shared<DockLayoutContext>(m_store->layoutContext());
            subscribe(connect(m_store.get(), &DockStore::layoutContextChanged, this,
                              [this, last] {
                                  if (*last == m_store->layoutContext())
                                      return;
                                  *last = m_store->layoutContext();
                                  animatedLayout();
                              },
                              Qt::QueuedConnection));
            break;
        }
        case 11:
            if (DockThemeObserver* theme = m_store->theme()) {
                m_lastSystemIsDark = theme->systemIsDark();
                subscribe(connect(theme, &DockThemeObserver::systemIsDarkChanged, this, [this](bool dark) {
                    if (m_lastSystemIsDark == dark)
                        return;
                    m_lastSystemIsDark = dark;
                    QTimer::singleShot(0, this, [this] { plainLayout(); });
                }));
            }
            {
                // Reduce Transparency switches the dock surface's look.
                SystemAppearance& appearance = m_store->appearance();
                auto last = std::make_shared<bool>(appearance.reduceTransparency());
                subscribe(connect(&appearance, &SystemAppearance::settingsChanged, this,
                                  [this, last](const AppearanceSettings& settings) {
                                      if (*last == settings.reduceTransparency)
                                          return;
                                      *last = settings.reduceTransparency;
                                      plainLayout();
                                  },
                                  Qt::QueuedConnection));
            }
            break;
        case 12:
            if (RunningAppsService* running = m_store->runningApps())
                subscribe(connect(running, &RunningAppsService::snapshotChanged, this, [this] { animatedLayout(); },
                                  Qt::QueuedConnection));
            break;
        case 13: {
            // Screen parameters: a screen came or went, or one changed shape.
            auto watchScreen = [this, subscribe](QScreen* screen) {
                subscribe(connect(screen, &QScreen::geometryChanged, this, [this] { plainLayout(); }));
                subscribe(connect(screen, &QScreen::availableGeometryChanged, this, [this] { plainLayout(); }));
                subscribe(connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { plainLayout(); }));
            };
            for (QScreen* screen : QGuiApplication::screens())
                watchScreen(screen);
            auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
            if (application) {
                subscribe(connect(application, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
                    watchScreen(screen);
                    plainLayout();
                }));
                subscribe(connect(application, &QGuiApplication::screenRemoved, this, [this] { plainLayout(); }));
                subscribe(connect(application, &QGuiApplication::primaryScreenChanged, this, [this] { plainLayout(); }));
            }
            break;
        }
        case 14:
            // The accessibility display options (reduce transparency,
            // increase contrast) have no source on this platform yet; the
            // platform accessibility settings will feed this subscription.
            break;
        case 15:
            if (PermissionMonitor* permissions = m_store->permissions())
                subscribe(connect(permissions, &PermissionMonitor::snapshotChanged, this,
                                  [this] {
                                      if (PermissionMonitor* monitor = m_store->permissions())
                                          m_store->updatePermissionReadiness(monitor->snapshot());
                                  },
                                  Qt::QueuedConnection));
            break;
        default:
            break;
        }
    }
}

void AppDelegate::selectSettingsPage(SettingsPage page)
{
    m_editorNavigation->select(page);
}

bool AppDelegate::startLiveExercise(const QString& output)
{
    if (m_store->isPreview() || !makeNotch())
        return false;
    LiveExerciseRun::Scene scene;
    scene.store = m_store.get();
    scene.nowPlaying = m_widgetServices.nowPlaying;
    scene.lyrics = m_widgetServices.lyrics;
    scene.preferences = &m_store->notchPreferences();
    NotchPanelController* notch = m_notch.get();
    scene.open = [notch](NotchActivity activity) { return notch->requestOpen(activity, false); };
    scene.collapse = [notch] { notch->collapse(); };
    scene.sync = [notch] { notch->sync(); };
    scene.dock = m_dock.data();
    // The dock is on the active desktop when it shows on every desktop or
    // on the window manager's current one (without one, it is).
    scene.dockOnActiveSpace = [dock = QPointer<QWidget>(m_dock.data()), role = m_environment.dockWindowRole,
                               spaces = m_environment.spaces] {
        if (!dock || !role || !dock->windowHandle())
            return true;
        const std::optional<quint32> desktop = role->desktop(*dock->windowHandle());
        const std::optional<quint64> current = spaces ? spaces->currentSpace() : std::nullopt;
        return !desktop || *desktop == 0xFFFFFFFFu || !current || *current == *desktop;
    };
    scene.markerFolder = DataFolder::applicationSupport();
    auto* run = new LiveExerciseRun(std::move(scene), LiveExerciseRun::kitGauges(m_liveExercise->sampler()),
                                    QDir::current().absoluteFilePath(output), {}, this);
    connect(run, &LiveExerciseRun::finished, this, [this, run] {
        m_liveExercise->finishTask();
        m_liveExercise->cancelTask = nullptr;
        run->deleteLater();
    });
    m_liveExercise->cancelTask = [run = QPointer<LiveExerciseRun>(run)] {
        if (run)
            run->cancel();
    };
    run->start();
    return true;
}

} // namespace pierlane
