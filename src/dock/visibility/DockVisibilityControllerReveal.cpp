// The music and converter reveals, the controller's subscriptions, monitors
// and edge trigger, and the owner's manual toggle, suspension and stop.

#include "dock/visibility/DockVisibilityController.h"

#include "dock/model/DockStore.h"
#include "dock/model/PermissionSnapshot.h"
#include "dock/visibility/DockFullscreenMonitor.h"
#include "dock/visibility/DockMenuTracker.h"
#include "dock/visibility/SpaceEventObserver.h"
#include "dock/visibility/WindowEventObserver.h"
#include "platform/AppNotifications.h"
#include "platform/DesktopState.h"
#include "platform/SystemDockRecovery.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QScreen>

namespace pierlane {

// ---- Music and converter reveal ----

void DockVisibilityController::requestMusicReveal()
{
    if (!m_store.musicMode())
        return;
    m_manuallyHidden = false;
    m_musicRevealPending = true;
    cancelPending();
    if (fulfillMusicReveal())
        return;
    if (!blocked() && m_targetScreen)
        updateWindowState(m_targetScreen);
}

void DockVisibilityController::requestConverterReveal()
{
    m_manuallyHidden = false;
    m_converterRevealPending = true;
    cancel(m_pending);
    if (!fulfillMusicReveal() && !blocked() && m_targetScreen)
        updateWindowState(m_targetScreen);
}

void DockVisibilityController::musicModeChanged()
{
    const bool music = m_store.musicMode();
    if (music == m_lastMusicMode)
        return;
    m_lastMusicMode = music;
    if (music)
        return;
    m_musicRevealPending = false;
    if (!m_converterRevealPending && !m_converterPresentation)
        cancelMusicRevealHold();
}

bool DockVisibilityController::fulfillMusicReveal()
{
    // Only a reveal still asked for, for music or for the converter, and only
    // while nothing blocks the dock, its windows are known, it has a screen and
    // a frame to show.
    if (!m_musicRevealPending && !m_converterRevealPending)
        return false;
    if (!m_store.musicMode()) {
        m_musicRevealPending = false;
        if (!m_converterRevealPending)
            return false;
    }
    if (blocked() || !m_windowGate.ready() || !m_targetScreen)
        return false;
    if (m_shownFrame.width() <= 0 || m_shownFrame.height() <= 0)
        return false;
    // The reveal counts only if the dock really ended up shown.
    m_revealState.resetDwell();
    m_revealState.fullscreenAuthorized = m_fullscreen;
    show(true);
    if (m_hidden || !panelVisible() || blocked())
        return false;
    m_musicRevealPending = false;
    cancelMusicRevealHold();
    // The converter opens once the dock's slide has ended, and only if the dock
    // is still up then.
    if (m_converterRevealPending) {
        m_converterRevealPending = false;
        cancel(m_converterPresentation);
        const double wait = m_environment.reduceMotion() ? 0 : m_preferences.animationDuration + converterSlack;
        m_converterPresentation = after(wait, [this] {
            m_converterPresentation = DockWorkItem();
            if (!m_hidden && !m_manuallyHidden && !blocked() && m_windowGate.ready() && panelVisible())
                m_store.setConverterOpen(true);
        });
    }
    // The dock stays up for a while after the reveal before the pointer decides
    // again.
    m_musicRevealHoldUntil = m_environment.now() + musicHold;
    const int generation = m_musicRevealGeneration;
    m_musicRevealHold = after(musicHold, [this, generation] {
        if (generation != m_musicRevealGeneration)
            return;
        cancelMusicRevealHold();
        pointerChanged(true);
    });
    return true;
}

bool DockVisibilityController::holdingMusicHandoff() const
{
    return (m_store.musicMode() || m_store.converterOpen() || m_converterPresentation) && m_musicRevealHoldUntil
        && *m_musicRevealHoldUntil > m_environment.now();
}

void DockVisibilityController::cancelMusicRevealHold()
{
    ++m_musicRevealGeneration;
    cancel(m_musicRevealHold);
    m_musicRevealHoldUntil.reset();
}

// ---- Subscriptions ----

void DockVisibilityController::installSubscriptions()
{
    AppNotifications& notifications = m_store.notifications();
    QObject* const store = &m_store;
    // Reveals asked by this store only.
    m_subscriptions.append(connect(&notifications, &AppNotifications::posted, this,
                                   [this, store](const QString& name, const QVariant& object, const QVariantMap&) {
                                       if (object.value<QObject*>() != store)
                                           return;
                                       if (name == NotificationName::revealMusic)
                                           requestMusicReveal();
                                       else if (name == NotificationName::revealConverter)
                                           requestConverterReveal();
                                   }));
    // Leaving music mode may end a music reveal's hold.
    m_subscriptions.append(connect(&m_store, &DockStore::musicModeChanged, this,
                                   &DockVisibilityController::musicModeChanged));
    if (!m_environment.observesSystemEvents)
        return;

    // The accessibility access of each new permission snapshot.
    m_subscriptions.append(
        connect(&notifications, &AppNotifications::posted, this,
                [this](const QString& name, const QVariant& object, const QVariantMap&) {
                    if (name != NotificationName::permissionsChanged
                        || object.metaType() != QMetaType::fromType<PermissionSnapshot>())
                        return;
                    const bool access = object.value<PermissionSnapshot>().accessibility;
                    if (m_lastAccessibility == access)
                        return;
                    m_lastAccessibility = access;
                    accessibilityChanged(access);
                }));
    // Notices of window geometry, Mission Control and the window server.
    m_subscriptions.append(connect(
        &notifications, &AppNotifications::posted, this,
        [this](const QString& name, const QVariant& object, const QVariantMap&) {
            if (name == NotificationName::windowGeometryChanged) {
                // Debounced: the last notice within the window counts.
                m_geometryName = object.toString();
                fullscreenAnnouncement();
                cancel(m_geometryDebounce);
                m_geometryDebounce = after(geometryDebounce, [this] {
                    m_geometryDebounce = DockWorkItem();
                    windowGeometryChanged(m_geometryName);
                });
            } else if (name == NotificationName::missionControlChanged) {
                missionChanged(object.typeId() == QMetaType::QString ? std::optional<QString>(object.toString())
                                                                     : std::nullopt);
            } else if (name == NotificationName::windowServerSpaceChanged) {
                bool ok = false;
                const uint code = object.toUInt(&ok);
                windowServerEvent(ok ? code : 0);
            }
        }));
    // The behaviour preferences are read again on every change of the defaults.
    if (m_environment.defaults) {
        UserDefaults* defaults = m_environment.defaults;
        m_subscriptions.append(connect(defaults, &UserDefaults::changed, this,
                                       [this, defaults](const QString&) { reloadPreferences(*defaults); }));
    }
    // While the user works in the dock or the system Dock is previewed,
    // nothing pending runs; when that ends the pointer decides again.
    m_subscriptions.append(connect(&m_store, &DockStore::hasDockInteractionChanged, this,
                                   &DockVisibilityController::interactionChanged));
    m_subscriptions.append(connect(&m_store, &DockStore::nativeDockPreviewChanged, this,
                                   &DockVisibilityController::nativeDockPreviewChanged));
    // Menus: any menu of the application holds the dock while it is up.
    m_menuTracker = std::make_unique<DockMenuTracker>([this] { menuBegan(); }, [this] { menuEnded(); });
    // The desktop.
    if (DesktopState* desktop = m_environment.desktop) {
        m_subscriptions.append(connect(desktop, &DesktopState::currentDesktopChanged, this, [this] {
            trace(QStringLiteral("workspace changed"));
            spaceChanged(false);
        }));
        // Another window became active: on this system that is the notice of
        // an application activation.
        m_subscriptions.append(connect(desktop, &DesktopState::activeWindowChanged, this, [this] {
            refreshWindowObservers();
            recheckLater();
        }));
        // A window entering or leaving full screen: on this system that is
        // the move to or from a full-screen Space.
        m_subscriptions.append(connect(desktop, &DesktopState::activeWindowStateChanged, this, [this] {
            refreshNativeSpace();
            if (!m_switching && m_targetScreen)
                updateWindowState(m_targetScreen);
        }));
        // What the window manager announces is what a full-screen poll would
        // find; the monitor re-reads on each announcement instead of a timer.
        for (const auto signal : {&DesktopState::currentDesktopChanged, &DesktopState::activeWindowChanged,
                                  &DesktopState::activeWindowStateChanged})
            m_subscriptions.append(connect(desktop, signal, this, &DockVisibilityController::fullscreenAnnouncement));
    }
    // A relaunched system Dock, sleep and wake.
    if (Workspace* workspace = m_environment.workspace) {
        m_subscriptions.append(connect(workspace, &Workspace::didLaunchApplication, this,
                                       [this](const WorkspaceApplicationPointer& application) {
                                           if (application)
                                               applicationLaunched(application->bundleIdentifier());
                                       }));
        m_subscriptions.append(connect(workspace, &Workspace::willSleep, this, &DockVisibilityController::willSleep));
        m_subscriptions.append(connect(workspace, &Workspace::didWake, this, &DockVisibilityController::didWake));
    }
}

void DockVisibilityController::reloadPreferences(UserDefaults& defaults)
{
    if (m_stopped)
        return;
    const DockBehaviorPreferences fresh(defaults);
    if (fresh == m_preferences)
        return;
    m_preferences = fresh;
    applySpacePolicy();
    if (m_preferences.display == DockDisplayPolicy::primary) {
        const QList<QScreen*> all = screens();
        if (!all.isEmpty() && m_rebuild)
            m_rebuild(all.first());
    }
    updateMonitors();
    evaluate();
}

void DockVisibilityController::interactionChanged()
{
    const bool interacting = m_store.hasDockInteraction();
    if (interacting == m_lastInteraction)
        return;
    m_lastInteraction = interacting;
    if (interacting) {
        cancel(m_pending);
        return;
    }
    after(0, [this] { pointerChanged(true); });
}

void DockVisibilityController::nativeDockPreviewChanged()
{
    const bool previewing = m_store.nativeDockPreview().has_value();
    if (previewing == m_lastPreview)
        return;
    m_lastPreview = previewing;
    if (previewing)
        cancel(m_pending);
    else
        pointerChanged(true);
}

void DockVisibilityController::menuBegan()
{
    ++m_menuDepth;
    cancel(m_pending);
}

void DockVisibilityController::menuEnded()
{
    m_menuDepth = m_menuDepth >= 2 ? m_menuDepth - 1 : 0;
    pointerChanged(true);
}

void DockVisibilityController::accessibilityChanged(bool access)
{
    if (m_stopped || m_sleeping)
        return;
    if (!access) {
        // Without access the Mission Control notices stop; a state they
        // opened would never close.
        m_windowEvents->stop();
        m_missionEvents->stop();
        m_missionControl = false;
        finishCompositorTransition(false);
    }
    refreshWindowObservers();
    updateMonitors();
    recheckLater();
}

void DockVisibilityController::applicationLaunched(const std::optional<QString>& bundleIdentifier)
{
    if (m_stopped || bundleIdentifier != SystemDockRecovery::dockDomain)
        return;
    m_missionControl = false;
    // The overview observer follows the new process.
    refreshWindowObservers();
    finishCompositorTransition(false);
}

// ---- Monitors and the edge trigger ----

void DockVisibilityController::updateMonitors()
{
    if (m_stopped)
        return;
    // The preferences (auto-hide) or the full-screen state may have changed.
    reserveEdge();
    updateEdgeTrigger();
    if (!m_environment.observesSystemEvents)
        return;
    // Asleep or suspended, nothing is watched.
    if (m_suspended || m_sleeping) {
        m_pointerMonitor->stop();
        m_fullscreenMonitor->stop();
        m_recoverySchedule->stop();
        return;
    }
    // Pointer motion arrives as events; nothing is sampled while it rests.
    if (m_preferences.autoHide || m_preferences.hideFullscreen || m_preferences.hideWhenOverlapped
        || m_preferences.display == DockDisplayPolicy::edge) {
        QPointer<DockVisibilityController> self(this);
        m_pointerMonitor->start([self](DockPointerEvent event) {
            if (self)
                self->handlePointer(event);
        });
    } else {
        m_pointerMonitor->stop();
    }
    // Ticked by the window manager's announcements (fullscreenAnnouncement),
    // never by a timer of its own.
    const double interval = m_fullscreen ? DockFullscreenMonitor::fullscreenInterval
        : m_windowEvents->observing()    ? DockFullscreenMonitor::observedInterval
                                         : DockFullscreenMonitor::defaultInterval;
    QPointer<DockVisibilityController> self(this);
    m_fullscreenMonitor->start(
        interval, m_environment.now,
        [self] {
            if (self)
                self->refreshNativeSpace();
        },
        [self] {
            if (self && !self->m_switching && self->m_targetScreen)
                self->updateWindowState(self->m_targetScreen);
        });
}

void DockVisibilityController::fullscreenAnnouncement()
{
    if (m_stopped)
        return;
    m_fullscreenMonitor->tick();
}

void DockVisibilityController::updateEdgeTrigger()
{
    if (!m_environment.observesSystemEvents || m_stopped)
        return;
    // The edge of every screen, or of the dock's own screen.
    QList<QRectF> frames;
    if (m_preferences.display == DockDisplayPolicy::edge) {
        for (QScreen* screen : screens())
            frames.append(QRectF(screen->geometry()));
    } else if (m_targetScreen) {
        frames.append(QRectF(m_targetScreen->geometry()));
    }
    // The edge reveals the dock only while it stands in for the system Dock (or
    // a full-screen window hides it), it is hidden, and nothing else holds it
    // down.
    const bool enabled = (m_systemDockEnabled || m_fullscreen) && m_hidden && !m_missionControl && !m_sleeping
        && !m_suspended && !m_manuallyHidden;
    QPointer<DockVisibilityController> self(this);
    m_edgeTrigger->update(frames, enabled, [self] {
        if (!self)
            return;
        if (!self->m_windowGate.ready() && self->m_targetScreen)
            self->updateWindowState(self->m_targetScreen);
        self->pointerChanged(true);
    });
}

void DockVisibilityController::setSystemDockEnabled(bool enabled)
{
    if (enabled == m_systemDockEnabled)
        return;
    m_systemDockEnabled = enabled;
    updateEdgeTrigger();
}

// ---- The owner's operations ----

void DockVisibilityController::toggleManually()
{
    if (m_stopped)
        return;
    m_manuallyHidden = !m_manuallyHidden;
    if (!m_manuallyHidden) {
        show(true);
        evaluate();
        return;
    }
    cancelReturnChecks();
    m_musicRevealPending = false;
    cancelMusicRevealHold();
    m_converterRevealPending = false;
    cancel(m_converterPresentation);
    cancelPending();
    hide(true);
    // While suspended hide() withdraws; either way the store learns at once.
    if (blocked())
        setStoreVisible(false);
}

void DockVisibilityController::setSuspended(bool suspended)
{
    if (m_stopped || suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (suspended) {
        cancelReturnChecks();
        m_fullscreenReturnRecovery.clearAll();
        invalidateWindowState(false, false);
        m_settle.cancel();
        m_confirmSpace.cancel();
        stopProbe();
        m_transitionGate.reset();
        m_switching = false;
        publishCompositorSuspension();
        m_pointerCapture = false;
        m_lastPointerInside = false;
        m_menuDepth = 0;
        m_windowEvents->stop();
        if (m_spaceEvents)
            m_spaceEvents->stop();
        withdrawForTransition();
    } else {
        invalidateWindowState(false, false);
        if (!m_sleeping) {
            if (m_environment.observesSystemEvents) {
                if (m_spaceEvents)
                    m_spaceEvents->start();
                refreshWindowObservers();
            }
            finishCompositorTransition(false);
        }
    }
    updateMonitors();
}

void DockVisibilityController::stop()
{
    if (m_stopped)
        return;
    cancelReturnChecks();
    cancelSettleRechecks();
    m_fullscreenReturnRecovery.clearAll();
    m_recoverySchedule->stop();
    m_pointerMonitor->stop();
    m_fullscreenMonitor->stop();
    m_musicRevealPending = false;
    cancelMusicRevealHold();
    m_converterRevealPending = false;
    cancel(m_converterPresentation);
    m_edgeTrigger->stop();
    ++m_transitionGeneration;
    invalidateWindowState(false, false);
    m_slideAnimator->stop();
    cancel(m_confirmSpace);
    if (m_spaceEvents)
        m_spaceEvents->stop();
    stopProbe();
    m_windowEvents->stop();
    m_missionEvents->stop();
    cancel(m_pending);
    cancel(m_settle);
    cancel(m_stateRetry);
    cancel(m_stateDeadline);
    cancel(m_geometryDebounce);
    m_stateCheck = false;
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
    m_menuTracker.reset();
    m_stopped = true;
    reserveEdge();
}

} // namespace pierlane
