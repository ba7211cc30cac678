// Desktop switches, Mission Control, sleep and wake: the dock leaves the
// screen when a transition starts, the destination is probed until it is
// known, and only then does the ordinary decision run again.

#include "dock/visibility/DockVisibilityController.h"

#include "dock/model/DockStore.h"
#include "dock/visibility/DockFullscreenMonitor.h"
#include "dock/visibility/SpaceEventObserver.h"
#include "dock/visibility/WindowEventObserver.h"
#include "platform/AppNotifications.h"
#include "platform/Spaces.h"

namespace pierlane {

void DockVisibilityController::publishCompositorSuspension()
{
    updateEdgeTrigger();
    PublishedSuspension value;
    value.suspended = m_switching || m_missionControl || m_sleeping || m_suspended;
    value.notchSuspended = m_switching || m_missionControl || m_sleeping;
    value.spaceTransition = m_switching;
    if (value == m_publishedCompositorSuspension || !m_panel)
        return;
    m_publishedCompositorSuspension = value;
    m_store.notifications().post(NotificationName::compositorSuspensionChanged,
                                 QVariant::fromValue<QObject*>(m_panel.data()),
                                      QVariantMap{{QStringLiteral("suspended"), value.suspended},
                                                  {QStringLiteral("notchSuspended"), value.notchSuspended},
                                                  {QStringLiteral("spaceTransition"), value.spaceTransition}});
}

void DockVisibilityController::spaceChanged(bool hideImmediately)
{
    if (m_stopped || m_sleeping || m_suspended)
        return;
    const double now = m_environment.now();
    // A repeated notice of the switch under way is only a re-read.
    const std::optional<DesktopSpace> current = readSpace(m_targetScreen);
    const std::optional<quint64> currentID = current ? std::optional<quint64>(current->id) : std::nullopt;
    if (!m_transitionGate.arm(now, hideImmediately, currentID, m_currentSpaceID, m_fullscreen)) {
        trace(QStringLiteral("space duplicate ignored; preserving slide and dwell"));
        if (m_targetScreen)
            updateWindowState(m_targetScreen);
        return;
    }
    // The switch is taken to have settled by this deadline.
    m_transitionDeadline = now + SpaceTransitionGate::settleDuration;
    // Return and settle checks of an earlier switch give way to this one; the
    // recovery schedule reconciles while it lasts.
    cancelReturnChecks();
    cancelSettleRechecks();
    QPointer<DockVisibilityController> self(this);
    m_recoverySchedule->start([self] {
        if (self)
            self->reconcile();
    });
    // The fullscreen-return recovery forgets a desktop other than the space
    // being entered, and notes a full-screen space.
    if (current) {
        if (!m_fullscreenReturnRecovery.desktopSpace || *m_fullscreenReturnRecovery.desktopSpace != current->id)
            m_fullscreenReturnRecovery.clearDesktop();
        if (current->fullscreen) {
            m_fullscreenReturnRecovery.fullscreenSpace = current->id;
            m_fullscreenReturnRecovery.clearDesktop();
        }
    }
    m_exposureRecoveryAttempted = false;
    const int generation = ++m_transitionGeneration;
    m_switching = true;
    // While switching, the panel is withdrawn and the compositor's work on it
    // held back; the window state is read again afterwards.
    publishCompositorSuspension();
    withdrawForTransition();
    invalidateWindowState(m_fullscreen, false);
    m_revealState.drop();
    // Others hear of the switch; the pointer capture and the count of open
    // menus start over.
    m_store.notifications().post(NotificationName::spaceTransition);
    m_pointerCapture = false;
    m_lastPointerInside = false;
    m_menuDepth = 0;
    if (current && current->fullscreen)
        m_fullscreen = true;
    m_settle.cancel();
    if (m_targetScreen)
        updateWindowState(m_targetScreen);
    // The probe re-reads the window state every probeInterval until the
    // deadline.
    m_transitionProbe.cancel();
    m_transitionProbe = after(probeInterval, [this, generation] { probeTick(generation); });
    // A last look at the window state once the switch should have settled.
    cancel(m_confirmSpace);
    m_confirmSpace = after(confirmSpaceDelay, [this, generation] {
        if (generation == m_transitionGeneration && !m_switching && !m_sleeping && m_targetScreen)
            updateWindowState(m_targetScreen);
    });
}

void DockVisibilityController::stopProbe()
{
    cancel(m_transitionProbe);
}

void DockVisibilityController::probeTick(int generation)
{
    // A probe of an earlier switch stops.
    if (!m_transitionProbe || generation != m_transitionGeneration)
        return;
    bool finish = false;
    if (m_sleeping) {
        stopProbe();
        finish = true;
    } else if (m_environment.now() < m_transitionDeadline) {
        if (m_targetScreen)
            updateWindowState(m_targetScreen);
        if (m_transitionProbe && generation == m_transitionGeneration)
            m_transitionProbe = after(probeInterval, [this, generation] { probeTick(generation); });
        return;
    } else {
        stopProbe();
        finish = true;
    }
    if (!finish)
        return;
    // The switch is over: the compositor's transition ends, the pointer and the
    // visibility are evaluated again, and the settle rechecks and the recovery
    // schedule follow.
    m_transitionProbe = DockWorkItem();
    m_switching = false;
    finishCompositorTransition(false);
    pointerChanged(true);
    evaluate();
    ++m_settleRecheckGeneration;
    cancel(m_settleRecheck);
    scheduleSettleRecheck(0, m_settleRecheckGeneration);
    QPointer<DockVisibilityController> self(this);
    m_recoverySchedule->start([self] {
        if (self)
            self->reconcile();
    });
}

void DockVisibilityController::finishCompositorTransition(bool preservingAcceptedWindowState)
{
    // While something blocks the dock, only the suspension is published.
    if (blocked()) {
        publishCompositorSuspension();
        return;
    }
    m_revealState.drop();
    cancelPending();
    // A window state the caller keeps stands if it was already accepted;
    // otherwise it is read again.
    bool kept = false;
    if (preservingAcceptedWindowState && m_windowGate.ready()) {
        m_windowGate.returningFromFullscreen = false;
        kept = true;
    } else {
        invalidateWindowState(false, false);
    }
    // A hidden panel waits at its hidden frame.
    if (m_hidden && m_panel && m_targetScreen && !m_shownFrame.isNull()) {
        m_panel->hide();
        if (QRectF(m_panel->geometry()) != hiddenFrame())
            m_panel->setGeometry(hiddenFrame().toRect());
    }
    publishCompositorSuspension();
    applySpacePolicy();
    if (kept) {
        updateMonitors();
        evaluate();
    } else if (m_targetScreen) {
        updateWindowState(m_targetScreen);
    }
}

void DockVisibilityController::refreshNativeSpace()
{
    if (m_stopped || m_sleeping || m_suspended || m_missionControl || !m_targetScreen)
        return;
    const std::optional<DesktopSpace> current = readSpace(m_targetScreen);
    if (!current)
        return;
    const double now = m_environment.now();
    if (current->fullscreen) {
        // Already on this full-screen space, the window state is accepted;
        // entering one starts a switch; during a switch it becomes the switch's
        // destination, and once the deadline has passed the switch ends there.
        if (m_currentSpaceID == current->id && m_fullscreen && !m_switching) {
            if (!m_windowGate.ready()) {
                acceptWindowState(true);
                cancel(m_stateDeadline);
                applySpacePolicy();
                updateMonitors();
            }
        } else if (!m_switching) {
            spaceChanged(true);
            return;
        } else {
            if (now < m_transitionGate.deadline) {
                m_transitionGate.sawFullscreen = true;
                m_transitionGate.desktopCandidate.reset();
                m_transitionGate.desktopSince.reset();
                if (m_transitionGate.origin != current->id)
                    m_transitionGate.awaitingDeparture = false;
                m_transitionGate.acceptedSpace = current->id;
                m_transitionGate.observedDestination = current->id;
            } else if (now >= m_transitionGate.signalDeadline) {
                m_transitionGate.reset();
            } else {
                m_transitionGate.acceptedSpace = current->id;
                m_transitionGate.observedDestination = current->id;
            }
            m_fullscreen = true;
            m_currentSpaceID = current->id;
            m_fullscreenReturnRecovery.fullscreenSpace = current->id;
            m_fullscreenReturnRecovery.clearDesktop();
            if (m_environment.now() >= m_transitionDeadline) {
                stopProbe();
                ++m_transitionGeneration;
                m_switching = false;
                invalidateWindowState(false, false);
                m_fullscreen = true;
                m_currentSpaceID = current->id;
                acceptWindowState(true);
                m_fullscreenReturnRecovery.fullscreenSpace = current->id;
                finishCompositorTransition(true);
                QPointer<DockVisibilityController> self(this);
                m_recoverySchedule->start([self] {
                    if (self)
                        self->reconcile();
                });
            }
            return;
        }
    } else {
        // Arriving on another desktop space, or back from full screen, ends a
        // switch the gate accepts; coming from a full-screen space arms the
        // fullscreen-return recovery.
        const bool same = (!m_currentSpaceID || m_currentSpaceID == current->id) && !m_fullscreen;
        if (!same) {
            if (!m_transitionGate.accepts(current->id, false, true, now))
                return;
            stopProbe();
            ++m_transitionGeneration;
            m_switching = false;
            m_transitionGate.reset();
            cancelReturnChecks();
            cancelSettleRechecks();
            invalidateWindowState(false, false);
            m_fullscreen = false;
            m_currentSpaceID = current->id;
            m_lastDetachRecovery = -1e300;
            acceptWindowState(false);
            if (m_fullscreenReturnRecovery.fullscreenSpace
                && *m_fullscreenReturnRecovery.fullscreenSpace != current->id) {
                m_fullscreenReturnRecovery.fullscreenSpace.reset();
                ++m_fullscreenReturnRecovery.revision;
                m_fullscreenReturnRecovery.desktopSpace = current->id;
                m_fullscreenReturnRecovery.backingPending = true;
                m_fullscreenReturnRecovery.awaitingExposure = true;
                m_fullscreenReturnRecovery.checksStarted = false;
            }
            finishCompositorTransition(true);
            QPointer<DockVisibilityController> self(this);
            m_recoverySchedule->start([self] {
                if (self)
                    self->reconcile();
            });
        }
    }
    if (!m_switching && m_windowGate.ready()) {
        evaluate();
        recoverPanelIfNeeded();
    }
}

void DockVisibilityController::reconcile()
{
    if (m_sleeping || m_suspended || m_missionControl)
        return;
    refreshNativeSpace();
    if (m_targetScreen)
        updateWindowState(m_targetScreen);
    if (!blocked() && m_windowGate.ready()) {
        evaluate();
        recoverPanelIfNeeded();
    }
}

void DockVisibilityController::cancelSettleRechecks()
{
    ++m_settleRecheckGeneration;
    m_settleRecheck.cancel();
}

void DockVisibilityController::scheduleSettleRecheck(int index, int generation)
{
    if (index < 0 || index > 2)
        return;
    const double previous = index == 0 ? 0 : settleRecheckDelays[index - 1];
    m_settleRecheck = after(settleRecheckDelays[index] - previous, [this, index, generation] {
        if (generation != m_settleRecheckGeneration)
            return;
        m_settleRecheck = DockWorkItem();
        if (m_sleeping || m_suspended || m_missionControl || m_manuallyHidden || m_switching || !m_targetScreen)
            return;
        updateWindowState(m_targetScreen);
        evaluate();
        scheduleSettleRecheck(index + 1, generation);
    });
}

void DockVisibilityController::missionChanged(const std::optional<QString>& name)
{
    if (m_stopped || !name || m_sleeping)
        return;
    trace(QStringLiteral("mission event=") + *name);
    if (*name != QLatin1String("AXExposeExit") && *name != QLatin1String("AXExposeShowDesktop")) {
        cancelReturnChecks();
        cancelSettleRechecks();
        m_fullscreenReturnRecovery.clearDesktop();
        m_missionControl = true;
        publishCompositorSuspension();
        invalidateWindowState(false, false);
        m_pointerCapture = false;
        m_lastPointerInside = false;
        m_menuDepth = 0;
        m_store.notifications().post(NotificationName::spaceTransition);
        withdrawForTransition();
        return;
    }
    m_missionControl = false;
    spaceChanged(false);
    if (!m_switching)
        finishCompositorTransition(false);
}

void DockVisibilityController::windowServerEvent(quint32 code)
{
    trace(QStringLiteral("windowserver event=") + QString::number(code));
    spaceChanged(code == Spaces::willChangeCode);
}

void DockVisibilityController::willSleep()
{
    if (m_stopped)
        return;
    cancelReturnChecks();
    m_fullscreenReturnRecovery.clearAll();
    m_sleeping = true;
    m_windowEvents->stop();
    m_missionEvents->stop();
    if (m_spaceEvents)
        m_spaceEvents->stop();
    m_missionControl = false;
    stopProbe();
    m_pending.cancel();
    m_settle.cancel();
    m_confirmSpace.cancel();
    m_switching = false;
    m_transitionGate.reset();
    publishCompositorSuspension();
    withdrawForTransition();
    m_pointerMonitor->stop();
    m_fullscreenMonitor->stop();
    m_recoverySchedule->stop();
    invalidateWindowState(false, false);
    m_store.stopServices();
}

void DockVisibilityController::didWake()
{
    if (m_stopped || !m_sleeping)
        return;
    m_sleeping = false;
    if (!m_suspended && m_environment.observesSystemEvents && m_spaceEvents)
        m_spaceEvents->start();
    m_store.startServices(true);
    refreshWindowObservers();
    updateMonitors();
    finishCompositorTransition(false);
    QPointer<DockVisibilityController> self(this);
    m_recoverySchedule->start([self] {
        if (self)
            self->reconcile();
    });
}

} // namespace pierlane
