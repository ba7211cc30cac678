// Window-state reads and their acceptance, and the recovery of a panel the
// window manager lost or left stale.

#include "dock/visibility/DockVisibilityController.h"

#include "dock/model/DockStore.h"
#include "dock/visibility/DockPanelPresence.h"
#include "dock/visibility/WindowEventObserver.h"
#include "platform/AppNotifications.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace pierlane {

std::optional<DesktopSpace> DockVisibilityController::readSpace(QScreen* screen) const
{
    if (!screen || !m_environment.currentSpace)
        return std::nullopt;
    return m_environment.currentSpace(screen);
}

void DockVisibilityController::acceptWindowState(bool fullscreen)
{
    m_windowGate.accept(fullscreen);
}

void DockVisibilityController::invalidateWindowState(bool returningFromFullscreen, bool preservingFullscreenReveal)
{
    m_windowGate.invalidate(m_environment.now(), returningFromFullscreen);
    m_preservingFullscreenRecheck = preservingFullscreenReveal;
    if (!preservingFullscreenReveal)
        m_revealState.drop();
    cancel(m_stateDeadline);
    cancel(m_stateRetry);
    cancelPending();
}

bool DockVisibilityController::matchesAuthorizedFullscreen(QScreen* screen,
                                                           const std::optional<DesktopSpace>& current) const
{
    return m_targetScreen && m_targetScreen == screen && m_revealState.fullscreenAuthorized && m_fullscreen
        && !m_hidden && current && current->fullscreen && m_currentSpaceID && *m_currentSpaceID == current->id;
}

void DockVisibilityController::updateWindowState(QScreen* screen)
{
    if (m_stopped || m_sleeping || m_suspended || m_missionControl || !screen)
        return;
    // A full-screen reveal that no longer matches the screen's space is given
    // up.
    if (m_preservingFullscreenRecheck && !matchesAuthorizedFullscreen(screen, readSpace(screen))) {
        invalidateWindowState(false, false);
        withdrawForTransition();
    }
    // The gate gets a deadline; one reading at a time.
    boundWindowState(screen, m_windowGate.generation);
    if (m_stateCheck)
        return;
    WindowStateRequest request;
    request.screen = screen->geometry();
    request.dock = m_shownFrame.toRect();
    request.frontPID = m_environment.frontPID ? m_environment.frontPID() : std::nullopt;
    request.display = DesktopSpaceState::displayFrame(screen);
    request.detectOverlap = m_preferences.hideWhenOverlapped;
    // The reading comes back later; one that belongs to an older generation of
    // the gate is dropped.
    const int generation = m_windowGate.generation;
    QPointer<QScreen> target(screen);
    QPointer<DockVisibilityController> self(this);
    m_stateCheck = true;
    m_environment.windowState(request, [self, generation, target](WindowStateSnapshot snapshot) {
        if (self)
            self->applyReading(generation, target, snapshot);
    });
}

void DockVisibilityController::applyReading(int generation, QPointer<QScreen> screen,
                                            const WindowStateSnapshot& snapshot)
{
    // A reading of an older generation is dropped and a fresh one asked for;
    // one for another screen is dropped.
    if (m_stopped || !m_stateCheck)
        return;
    m_stateCheck = false;
    if (generation != m_windowGate.generation) {
        if (m_targetScreen)
            updateWindowState(m_targetScreen);
        return;
    }
    if (!m_targetScreen || !screen || screen.data() != m_targetScreen.data())
        return;
    // A snapshot that could not verify its space takes the space read now.
    std::optional<quint64> space = snapshot.spaceID;
    bool fs = snapshot.fullscreen;
    bool verified = snapshot.spaceVerified;
    const std::optional<DesktopSpace> current = readSpace(screen);
    bool fromSnapshot = true;
    if (!snapshot.spaceVerified && current) {
        space = current->id;
        fs = current->fullscreen;
        verified = true;
        fromSnapshot = false;
    }
    if (m_preservingFullscreenRecheck && !matchesAuthorizedFullscreen(screen, current)) {
        invalidateWindowState(false, false);
        withdrawForTransition();
        updateWindowState(screen);
        return;
    }
    // A verified snapshot that disagrees with the space read now is read again.
    bool confirmed = false;
    if (verified && current) {
        if (fromSnapshot && (!space || *space != current->id || fs != current->fullscreen)) {
            retryWindowState(screen, m_windowGate.generation);
            return;
        }
        confirmed = true;
    }
    // A move to another space, or into full screen, while the gate stands ready
    // is a space switch.
    const bool spaceMoved = m_currentSpaceID && space && *m_currentSpaceID != *space;
    if (m_windowGate.ready() && !m_switching && (spaceMoved || (fs && !m_fullscreen))) {
        spaceChanged(true);
        return;
    }
    // The transition gate decides whether this space may be taken yet.
    const double now = m_environment.now();
    if (!m_transitionGate.accepts(space, fs, confirmed && !fs, now)) {
        retryWindowState(screen, m_windowGate.generation);
        return;
    }
    const bool acceptNow = confirmed || m_switching;
    const bool wasReady = m_windowGate.ready();
    bool accepted = false;
    if (generation == m_windowGate.generation) {
        m_windowGate.arm(now);
        accepted = m_windowGate.offer(fs, acceptNow, now);
    }
    // Not accepted yet: entering full screen withdraws the dock at once, and
    // the state is read again.
    if (!accepted) {
        if (fs && !m_fullscreen) {
            m_fullscreen = true;
            withdrawForTransition();
        }
        retryWindowState(screen, m_windowGate.generation);
        return;
    }
    // Accepted: a verified return from full screen is traced.
    acceptWindowState(fs);
    const bool returned = m_fullscreenReturnRecovery.observe(space, fs, confirmed);
    if (returned) {
        trace(QStringLiteral("dock verified fullscreen return revision=%1 space=%2")
                  .arg(m_fullscreenReturnRecovery.revision)
                  .arg(space.value_or(0)));
    }
    m_currentSpaceID = m_preservingFullscreenRecheck ? (current ? std::optional<quint64>(current->id) : std::nullopt)
                                                     : space;
    cancel(m_stateDeadline);
    const bool changed = fs != m_fullscreen || snapshot.overlap != m_overlap;
    const bool leaving = m_fullscreen && !fs;
    const bool entering = !m_fullscreen && fs;
    m_fullscreen = fs;
    m_overlap = snapshot.overlap;
    cancel(m_stateRetry);
    // Leaving full screen drops the reveal and reapplies the space policy.
    if (leaving) {
        m_revealState.drop();
        applySpacePolicy();
    }
    // A switch under way ends on arriving back on the desktop or at its
    // destination.
    if (m_switching) {
        const bool backToDesktop = confirmed && m_windowGate.returningFromFullscreen && !fs;
        const bool arrived = confirmed && m_transitionGate.origin && space && m_transitionGate.acceptedSpace == space
            && *space != *m_transitionGate.origin && !(fs && m_environment.now() < m_transitionGate.deadline);
        if (backToDesktop || arrived) {
            stopProbe();
            m_switching = false;
            finishCompositorTransition(true);
            return;
        }
    }
    // Entering full screen withdraws the dock when it hides there.
    if (entering && m_preferences.hideFullscreen && !m_switching) {
        cancelPending();
        withdrawForTransition();
    }
    applySpacePolicy();
    if (changed || !wasReady || returned || presentationNeedsRecovery()) {
        trace(QStringLiteral("state fullscreen=%1 space=%2")
                  .arg(fs ? QStringLiteral("true") : QStringLiteral("false"))
                  .arg(space.value_or(0)));
        updateMonitors();
        evaluate();
    }
}

void DockVisibilityController::retryWindowState(QScreen* screen, int generation)
{
    if (m_stateRetry || m_switching)
        return;
    QPointer<QScreen> target(screen);
    m_stateRetry = after(stateRetryDelay, [this, target, generation] {
        if (generation != m_windowGate.generation || !target || target.data() != m_targetScreen.data() || blocked())
            return;
        m_stateRetry = DockWorkItem();
        updateWindowState(target);
    });
}

void DockVisibilityController::boundWindowState(QScreen* screen, int generation)
{
    // One deadline at a time, for a gate not yet ready.
    if (m_windowGate.ready() || m_stateDeadline)
        return;
    m_windowGate.arm(m_environment.now());
    const double wait = std::max(*m_windowGate.readinessDeadline - m_environment.now(), 0.0);
    QPointer<QScreen> target(screen);
    m_stateDeadline = after(wait, [this, target, generation] {
        // When the deadline passes, the space read then decides.
        if (generation != m_windowGate.generation || !target || target.data() != m_targetScreen.data())
            return;
        m_stateDeadline = DockWorkItem();
        if (blocked())
            return;
        const std::optional<DesktopSpace> current = readSpace(target);
        // A desktop that cannot be read counts as full screen: the dock keeps away.
        const bool value = current ? current->fullscreen : true;
        if (m_windowGate.expire(generation, value, m_environment.now())) {
            m_currentSpaceID = current ? std::optional<quint64>(current->id) : std::nullopt;
            m_fullscreen = value;
            m_fullscreenReturnRecovery.observe(m_currentSpaceID, value, current.has_value());
            m_revealState.drop();
            if (value && m_preferences.hideFullscreen)
                withdrawForTransition();
            applySpacePolicy();
            updateMonitors();
            evaluate();
        } else {
            boundWindowState(target, generation);
        }
    });
}

void DockVisibilityController::recheckLater()
{
    if (m_stopped || blocked())
        return;
    m_settle.cancel();
    m_exposureRecoveryAttempted = false;
    // The window state already held stands if the dock is shown on the same
    // desktop, or on the full-screen space it was allowed onto; a full-screen
    // reveal that no longer matches is withdrawn. The state is read again
    // after a delay either way.
    const std::optional<DesktopSpace> current = readSpace(m_targetScreen);
    bool sameDesktop = false;
    if (!m_hidden && !m_fullscreen && m_windowGate.ready() && m_targetScreen)
        sameDesktop = current && !current->fullscreen && m_currentSpaceID && *m_currentSpaceID == current->id;
    const bool keepAuthorized = m_revealState.fullscreenAuthorized && !m_hidden;
    const bool authorizedMatch = m_targetScreen && matchesAuthorizedFullscreen(m_targetScreen, current);
    invalidateWindowState(false, authorizedMatch);
    const int generation = m_windowGate.generation;
    if (sameDesktop) {
        acceptWindowState(false);
        evaluate();
    } else if (authorizedMatch) {
        acceptWindowState(true);
        evaluate();
    } else if (keepAuthorized) {
        withdrawForTransition();
    }
    m_settle = after(recheckDelay, [this, generation] {
        if (generation == m_windowGate.generation && !blocked() && m_targetScreen)
            updateWindowState(m_targetScreen);
    });
}

void DockVisibilityController::windowGeometryChanged(const QString& name)
{
    if (m_stopped || m_switching || m_sleeping || !m_targetScreen)
        return;
    // A new window is not watched by the standing registration.
    if (name == windowEventName(WindowEventKind::windowCreated)) {
        const std::optional<qint64> front = m_environment.frontPID ? m_environment.frontPID() : std::nullopt;
        if (front && !m_suspended)
            m_windowEvents->watch(front, false, true);
        else if (!front)
            m_windowEvents->stop();
    }
    updateWindowState(m_targetScreen);
}

void DockVisibilityController::refreshWindowObservers()
{
    if (m_stopped || m_sleeping || !m_environment.observesSystemEvents)
        return;
    // The overview events are followed in the system Dock's process, the window
    // events in the front application's, unless suspended.
    m_missionEvents->watch(m_environment.systemDockPID ? m_environment.systemDockPID() : std::nullopt, true, false);
    if (m_suspended)
        return;
    m_windowEvents->watch(m_environment.frontPID ? m_environment.frontPID() : std::nullopt, false, false);
}

// ---- Panel recovery ----

bool DockVisibilityController::presentationNeedsRecovery() const
{
    if (m_hidden || !m_panel)
        return false;
    const bool exposed = m_environment.panelExposed(m_panel);
    if (exposed && !m_store.dockVisible())
        return true;
    if (!panelVisible())
        return true;
    // A panel not fully opaque needs recovery.
    const bool attempted = exposed ? true : m_exposureRecoveryAttempted;
    const double alpha = m_panel->windowOpacity();
    if (!std::isfinite(alpha) || alpha < 0.99)
        return true;
    // A sliding panel is left alone; otherwise an unexposed panel not yet
    // tried for exposure, or one off its frame, needs recovery.
    if (m_slideAnimator->isSliding())
        return false;
    if (!attempted)
        return true;
    return !frameMatches(QRectF(m_panel->geometry()));
}

void DockVisibilityController::recoverPanelIfNeeded()
{
    if (m_recoveringPanel || m_hidden || m_manuallyHidden || blocked() || !m_windowGate.ready()
        || m_slideAnimator->isSliding() || !m_panel || !m_targetScreen || m_environment.pressedMouseButtons() != 0)
        return;
    // Only on the space the window state was accepted for, and not while the
    // dock keeps away from a full-screen window.
    const std::optional<DesktopSpace> current = readSpace(m_targetScreen);
    if (!current || !m_currentSpaceID || *m_currentSpaceID != current->id || current->fullscreen != m_fullscreen)
        return;
    if (m_fullscreen && m_preferences.hideFullscreen && !m_revealState.fullscreenAuthorized)
        return;
    // A dock that hides comes back only while something holds it: an
    // interaction, or the pointer at the edge or inside.
    if (hidingApplies()) {
        const QPointF p = m_environment.pointerLocation();
        if (!interactionHold() && !pointerAtEdge(p, m_targetScreen) && !pointerInside(p))
            return;
    }
    const bool onSpace = m_environment.panelOnSpace(m_panel, current->id).value_or(panelVisible());
    const double alpha = m_panel->windowOpacity();
    const bool healthy = panelVisible() && onSpace && std::isfinite(alpha) && alpha >= 0.99
        && m_environment.panelExposed(m_panel) && frameMatches(QRectF(m_panel->geometry()));
    if (healthy)
        return;
    // Presented again at most once per representInterval.
    if (m_environment.now() - m_lastDetachRecovery < representInterval)
        return;
    m_recoveringPanel = true;
    m_lastDetachRecovery = m_environment.now();
    DockPanelPresence::present(m_panel, DockPanelPresence::behavior(m_preferences.space), m_shownFrame,
                               *m_environment.windowRole);
    synchronizeContentVisibility();
    m_recoveringPanel = false;
}

bool DockVisibilityController::recoveringDesktopExposure() const
{
    if (!m_fullscreenReturnRecovery.awaitingExposure || m_fullscreen || !m_targetScreen)
        return false;
    const std::optional<DesktopSpace> current = readSpace(m_targetScreen);
    return current && m_fullscreenReturnRecovery.desktopSpace == current->id && !current->fullscreen;
}

void DockVisibilityController::recoverDesktopBackingIfNeeded()
{
    if (blocked() || !m_windowGate.ready() || !recoveringDesktopExposure() || m_returnCheck)
        return;
    if (!m_fullscreenReturnRecovery.desktopSpace || !m_fullscreenReturnRecovery.backingPending
        || m_fullscreenReturnRecovery.checksStarted)
        return;
    m_fullscreenReturnRecovery.checksStarted = true;
    scheduleReturnCheck(0, m_returnCheckGeneration);
}

void DockVisibilityController::scheduleReturnCheck(int index, int generation)
{
    constexpr int count = static_cast<int>(std::size(DockFullscreenReturnRecovery::checkDelays));
    if (index < 0 || index >= count)
        return;
    const double previous = index == 0 ? 0 : DockFullscreenReturnRecovery::checkDelays[index - 1];
    m_returnCheck = after(DockFullscreenReturnRecovery::checkDelays[index] - previous,
                          [this, index, generation] { runReturnCheck(index, generation); });
}

void DockVisibilityController::runReturnCheck(int index, int generation)
{
    constexpr int last = static_cast<int>(std::size(DockFullscreenReturnRecovery::checkDelays)) - 1;
    if (generation != m_returnCheckGeneration)
        return;
    if (blocked() || m_manuallyHidden || !m_targetScreen) {
        m_returnCheck = DockWorkItem();
        return;
    }
    // Each check reads the space: off the desktop returned to, it is a new
    // switch; on it, the state is read again and, after the first check, the
    // backing rebuilt.
    const std::optional<DesktopSpace> current = readSpace(m_targetScreen);
    if (!current) {
        updateWindowState(m_targetScreen);
    } else if (!m_fullscreenReturnRecovery.desktopSpace || current->id != *m_fullscreenReturnRecovery.desktopSpace
               || current->fullscreen) {
        spaceChanged(true);
        return;
    } else {
        updateWindowState(m_targetScreen);
        if (index > 0)
            rebuildReturnedBacking();
        evaluate();
        synchronizeContentVisibility();
    }
    // The last check ends the wait for exposure once the panel stands shown and
    // exposed.
    if (m_panel) {
        const auto text = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        trace(QStringLiteral("dock return check=%1 space=%2 ordered=%3 active=%3 exposed=%4 live=%5 sliding=%6")
                  .arg(index)
                  .arg(current ? current->id : 0)
                  .arg(text(panelVisible()), text(m_environment.panelExposed(m_panel)), text(m_store.dockVisible()),
                       text(m_slideAnimator->isSliding())));
        if (index == last && !m_fullscreenReturnRecovery.backingPending && !m_slideAnimator->isSliding()
            && panelVisible() && m_environment.panelExposed(m_panel))
            m_fullscreenReturnRecovery.awaitingExposure = false;
    }
    if (generation == m_returnCheckGeneration) {
        if (index == last)
            m_fullscreenReturnRecovery.backingPending = false;
        m_returnCheck = DockWorkItem();
        scheduleReturnCheck(index + 1, generation);
    }
}

void DockVisibilityController::rebuildReturnedBacking()
{
    if (blocked() || !m_windowGate.ready() || !recoveringDesktopExposure() || m_hidden
        || m_slideAnimator->isSliding() || !m_panel)
        return;
    if (!m_fullscreenReturnRecovery.desktopSpace || !m_fullscreenReturnRecovery.backingPending)
        return;
    m_fullscreenReturnRecovery.backingPending = false;
    // The surface rebuilds its backing behind the hidden panel.
    trace(QStringLiteral("dock backing request revision=%1 space=%2")
              .arg(m_fullscreenReturnRecovery.revision)
              .arg(m_currentSpaceID.value_or(0)));
    m_panel->hide();
    m_store.notifications().post(NotificationName::surfaceRecoveryRequested,
                                 QVariant::fromValue<QObject*>(m_panel.data()),
                                      QVariantMap{{QStringLiteral("revision"), m_fullscreenReturnRecovery.revision}});
    // The panel is shown again at its frame.
    applySpacePolicy();
    m_panel->setGeometry(m_shownFrame.toRect());
    m_panel->setWindowOpacity(1.0);
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_panel->show();
    m_panel->raise();
    m_exposureRecoveryAttempted = false;
    synchronizeContentVisibility();
}

void DockVisibilityController::cancelReturnChecks()
{
    ++m_returnCheckGeneration;
    m_returnCheck.cancel();
    m_returnCheck = DockWorkItem();
    m_fullscreenReturnRecovery.checksStarted = false;
}

} // namespace pierlane
