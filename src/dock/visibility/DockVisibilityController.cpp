// The controller's state, the pointer path and the decision it carries out,
// show, hide, slide and layout.

#include "dock/visibility/DockVisibilityController.h"

#include "dock/model/DockStore.h"
#include "dock/visibility/DockFullscreenMonitor.h"
#include "dock/visibility/DockMenuTracker.h"
#include "dock/visibility/DockPanelPresence.h"
#include "dock/visibility/SpaceEventObserver.h"
#include "dock/visibility/WindowEventObserver.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace pierlane {

namespace {

QRectF dockScreenFrame(const QScreen* screen)
{
    return screen ? QRectF(screen->geometry()) : QRectF();
}

} // namespace

DockVisibilityController::DockVisibilityController(QWidget& panel, DockStore& store,
                                                   DockBehaviorPreferences preferences,
                                                   DockVisibilityEnvironment environment,
                                                   std::function<void(QScreen*)> rebuild, QObject* parent)
    : QObject(parent)
    , m_panel(&panel)
    , m_store(store)
    , m_rebuild(std::move(rebuild))
    , m_environment(std::move(environment))
    , m_preferences(preferences)
{
    m_environment.completeWithStandardReaders();
    m_pointerMonitor = std::make_unique<DockPointerMonitor>(m_environment.pointer, m_environment.keyboard);
    m_recoverySchedule = std::make_unique<DockRecoverySchedule>(m_environment.schedule);
    m_edgeTrigger = std::make_unique<DockEdgeTrigger>(m_environment.pointer, m_environment.pointerLocation);
    if (m_environment.spaces)
        m_spaceEvents = std::make_unique<SpaceEventObserver>(*m_environment.spaces, m_store.notifications());
    m_slideAnimator = std::make_unique<DockSlideAnimator>(m_environment.now, m_environment.schedule);
    m_fullscreenMonitor = std::make_unique<DockFullscreenMonitor>(m_environment.schedule, this);
    m_windowEvents = std::make_unique<WindowEventObserver>(m_environment.windowEvents, m_store.notifications());
    m_missionEvents = std::make_unique<WindowEventObserver>(m_environment.windowEvents, m_store.notifications());
    // Whether the front application's events arrive sets the
    // full-screen monitor's window interval.
    m_windowEvents->changed = [this] { updateMonitors(); };
    m_lastMusicMode = m_store.musicMode();
    m_lastInteraction = m_store.hasDockInteraction();
    m_lastPreview = m_store.nativeDockPreview().has_value();
    installSubscriptions();
    if (m_environment.observesSystemEvents) {
        if (m_spaceEvents)
            m_spaceEvents->start();
        refreshWindowObservers();
        updateMonitors();
    }
}

DockVisibilityController::~DockVisibilityController()
{
    if (!m_stopped)
        stop();
}

// ---- Helpers ----

DockWorkItem DockVisibilityController::after(double seconds, std::function<void()> work)
{
    auto live = std::make_shared<bool>(true);
    QPointer<DockVisibilityController> self(this);
    m_environment.schedule(seconds, this, [self, live, work = std::move(work)] {
        if (self && *live)
            work();
    });
    return DockWorkItem(live);
}

void DockVisibilityController::trace(const QString& line) const
{
    if (m_environment.trace)
        m_environment.trace(line);
}

bool DockVisibilityController::panelVisible() const
{
    return m_panel && m_panel->isVisible();
}

QList<QScreen*> DockVisibilityController::screens() const
{
    return m_environment.screens ? m_environment.screens() : QList<QScreen*>();
}

QRectF DockVisibilityController::hiddenFrame() const
{
    if (!m_targetScreen)
        return m_shownFrame;
    const QRectF screen = dockScreenFrame(m_targetScreen);
    return QRectF(m_shownFrame.x(), screen.bottom() + hiddenGap, m_shownFrame.width(), m_shownFrame.height());
}

bool DockVisibilityController::frameMatches(const QRectF& frame) const
{
    return std::abs(frame.x() - m_shownFrame.x()) <= 1 && std::abs(frame.y() - m_shownFrame.y()) <= 1
        && std::abs(frame.width() - m_shownFrame.width()) <= 1
        && std::abs(frame.height() - m_shownFrame.height()) <= 1;
}

bool DockVisibilityController::hidingApplies() const
{
    return m_preferences.autoHide || (m_fullscreen && m_preferences.hideFullscreen)
        || (m_overlap && m_preferences.hideWhenOverlapped);
}

bool DockVisibilityController::pointerAtEdge(const QPointF& point, QScreen* screen) const
{
    if (!screen)
        return false;
    const QRectF frame = dockScreenFrame(screen);
    return point.y() >= frame.bottom() - edgeBand && point.y() <= frame.bottom() && point.x() >= frame.left()
        && point.x() <= frame.right();
}

bool DockVisibilityController::pointerInside(const QPointF& point) const
{
    if (m_hidden)
        return false;
    const QRectF grown = m_shownFrame.adjusted(-insideMarginX, -insideMarginY, insideMarginX, insideMarginY);
    return point.x() >= grown.left() && point.x() <= grown.right() && point.y() >= grown.top()
        && point.y() <= grown.bottom();
}

void DockVisibilityController::cancelPending()
{
    cancel(m_pending);
    m_edgeEntered = false;
}

bool DockVisibilityController::interactionHold() const
{
    if (m_menuDepth >= 1)
        return true;
    if (m_pointerCapture && m_environment.pressedMouseButtons() != 0)
        return true;
    if (m_store.hasDockInteraction())
        return true;
    if (m_store.nativeDockPreview() && m_environment.shiftPressed())
        return true;
    if (holdingMusicHandoff())
        return true;
    if (!m_panel)
        return false;
    // A visible window of the dock's own (a menu, a popover) that takes the
    // pointer holds the dock, except the profile switcher floating above it.
    const QList<QWidget*> descendants = m_panel->findChildren<QWidget*>();
    for (QWidget* child : descendants) {
        if (!child->isWindow() || !child->isVisible())
            continue;
        if (child->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        if (child->objectName() == QLatin1String("PierLane.profileSwitcher"))
            continue;
        return true;
    }
    return false;
}

// ---- Evaluate and the pointer path ----

void DockVisibilityController::evaluate()
{
    if (m_stopped || m_manuallyHidden || blocked() || !m_windowGate.ready())
        return;
    if (fulfillMusicReveal())
        return;
    if (!hidingApplies()) {
        if (m_hidden || presentationNeedsRecovery())
            show(true);
        return;
    }
    pointerChanged(true);
}

void DockVisibilityController::handlePointer(DockPointerEvent event)
{
    if (event == DockPointerEvent::leftMouseDown && !m_hidden
        && m_shownFrame.contains(m_environment.pointerLocation()))
        m_pointerCapture = true;
    if (event == DockPointerEvent::mouseUp)
        m_pointerCapture = false;
    pointerChanged(event != DockPointerEvent::mouseMoved);
}

void DockVisibilityController::pointerChanged(bool force)
{
    if (m_stopped || m_manuallyHidden || m_missionControl || m_sleeping || m_suspended)
        return;
    if (m_environment.pressedMouseButtons() == 0)
        m_pointerCapture = false;
    const QPointF p = m_environment.pointerLocation();
    const bool atEdge = pointerAtEdge(p, m_targetScreen);
    const bool inside = pointerInside(p);
    // With the dock on every screen's edge, the pointer at another screen's
    // bottom edge counts as a change.
    bool otherEdge = false;
    const QList<QScreen*> allScreens = screens();
    if (m_preferences.display == DockDisplayPolicy::edge) {
        for (QScreen* screen : allScreens) {
            if (screen == m_targetScreen)
                continue;
            const QRectF frame = dockScreenFrame(screen);
            if (frame.contains(p) && p.y() >= frame.bottom() - otherEdgeBand) {
                otherEdge = true;
                break;
            }
        }
    }
    // Pointer motion is handled at most once per pointerThrottle unless
    // something it decides has changed.
    const double wall = m_environment.wallClock();
    const double elapsed = wall - m_lastMotion;
    if (!(otherEdge || force || atEdge != m_revealState.edgeSince.has_value() || inside != m_lastPointerInside
          || elapsed > pointerThrottle))
        return;
    m_lastMotion = wall;
    // The reveal dwell starts when the pointer reaches the edge, and only while
    // the window state is settled.
    if (atEdge && m_windowGate.ready() && !m_switching) {
        if (!m_revealState.edgeSince) {
            m_revealState.edgeSince = m_environment.now();
            ++m_revealState.generation;
        }
    } else {
        m_revealState.resetDwell();
    }
    if (m_switching)
        return;
    // The pointer at another screen's bottom edge moves the dock there.
    if (m_preferences.display == DockDisplayPolicy::edge) {
        for (QScreen* screen : allScreens) {
            const QRectF frame = dockScreenFrame(screen);
            if (!frame.contains(p))
                continue;
            if (p.y() >= frame.bottom() - otherEdgeBand && (!m_targetScreen || screen != m_targetScreen)) {
                if (m_rebuild)
                    m_rebuild(screen);
                return;
            }
            break;
        }
    }
    if (!m_windowGate.ready() || !m_targetScreen)
        return;
    // Leaving the dock is a moment to read the window state again.
    if (m_lastPointerInside && !inside)
        updateWindowState(m_targetScreen);
    m_lastPointerInside = inside;
    DockVisibilityIntent::Input input;
    input.blocked = blocked();
    input.manuallyHidden = m_manuallyHidden;
    input.windowStateReady = m_windowGate.ready();
    input.autoHide = m_preferences.autoHide;
    input.fullscreen = m_fullscreen;
    input.hideFullscreen = m_preferences.hideFullscreen;
    input.overlap = m_overlap;
    input.hideWhenOverlapped = m_preferences.hideWhenOverlapped;
    input.pointerInside = inside;
    input.pointerAtEdge = atEdge;
    input.interactionHold = interactionHold();
    input.visible = !m_hidden;
    input.fullscreenAuthorized = m_revealState.fullscreenAuthorized;
    input.remainingRevealDelay = DockVisibilityIntent::remainingRevealDelay(
        m_preferences.revealDelay, m_revealState.edgeSince, m_environment.now());
    const DockVisibilityIntent::Action action = DockVisibilityIntent::action(input);

    switch (action.kind) {
    case DockVisibilityIntent::Action::Kind::hideNow:
        cancelPending();
        if (!m_hidden)
            hide(false);
        return;
    case DockVisibilityIntent::Action::Kind::keep:
        if (inside)
            cancelMusicRevealHold();
        cancelPending();
        m_revealState.resetDwell();
        if (!m_hidden && presentationNeedsRecovery())
            show(false);
        return;
    case DockVisibilityIntent::Action::Kind::hideLater:
    case DockVisibilityIntent::Action::Kind::reveal:
        break;
    }
    if (!hidingApplies()) {
        if (m_hidden || presentationNeedsRecovery())
            show(true);
        return;
    }
    if (atEdge) {
        if (m_pending) {
            if (m_edgeEntered)
                return; // a reveal is already scheduled
            m_edgeEntered = true;
            m_pending.cancel();
        } else {
            m_edgeEntered = true;
        }
        if (!m_revealState.edgeSince) {
            m_revealState.edgeSince = m_environment.now();
            ++m_revealState.generation;
        }
        const double t0 = *m_revealState.edgeSince;
        const double delay = m_fullscreen ? m_preferences.revealDelay : 0;
        const double e = m_environment.now() - t0;
        const double wait = std::max(e >= 0 ? delay - e : delay, 0.0);
        const int gateGeneration = m_windowGate.generation;
        const int revealGeneration = m_revealState.generation;
        QPointer<QScreen> screen = m_targetScreen;
        const std::optional<quint64> space = m_currentSpaceID;
        m_pending = after(wait, [this, gateGeneration, revealGeneration, screen, space] {
            runReveal(gateGeneration, revealGeneration, screen, space);
        });
        return;
    }
    if (m_edgeEntered)
        cancel(m_pending);
    m_edgeEntered = false;
    m_revealState.resetDwell();
    if (hidingApplies() && !m_hidden && !m_pending) {
        const int gateGeneration = m_windowGate.generation;
        const int revealGeneration = m_revealState.generation;
        m_pending = after(m_preferences.hideDelay,
                          [this, gateGeneration, revealGeneration] { runHideLater(gateGeneration, revealGeneration); });
    }
}

void DockVisibilityController::runReveal(int gateGeneration, int revealGeneration, QPointer<QScreen> screen,
                                         std::optional<quint64> space)
{
    // A reveal scheduled for an earlier gate, dwell or screen is dropped.
    if (m_windowGate.generation != gateGeneration || m_revealState.generation != revealGeneration)
        return;
    if (screen.data() != m_targetScreen.data())
        return;
    m_pending = DockWorkItem();
    if (!m_edgeEntered || m_manuallyHidden || !m_targetScreen)
        return;
    // The space changed under the reveal: that is a space switch.
    const std::optional<DesktopSpace> current = readSpace(m_targetScreen);
    if (current && space && current->id != *space) {
        spaceChanged(true);
        return;
    }
    const double delay = m_fullscreen ? m_preferences.revealDelay : 0;
    const double now = m_environment.now();
    const bool atEdge = pointerAtEdge(m_environment.pointerLocation(), m_targetScreen);
    const bool blockedNow = static_cast<bool>(m_transitionProbe) || blocked();
    // Still at the edge after the dwell: the dock is revealed, allowed onto a
    // full-screen space if it is on one.
    if (m_revealState.generation == revealGeneration && atEdge) {
        if (!m_windowGate.ready())
            return;
        // A timer may fire a hair early; within a millisecond the dwell counts
        // as complete rather than scheduling a zero wait again and again.
        if (!blockedNow && m_revealState.edgeSince && delay <= now - *m_revealState.edgeSince + dwellTolerance) {
            m_revealState.fullscreenAuthorized = m_fullscreen;
            applySpacePolicy();
            show(true);
            return;
        }
    } else if (!m_windowGate.ready()) {
        return;
    }
    // Otherwise the pointer decides again.
    if (!m_switching && !m_transitionProbe)
        pointerChanged(true);
}

void DockVisibilityController::runHideLater(int gateGeneration, int revealGeneration)
{
    if (m_windowGate.generation != gateGeneration || m_revealState.generation != revealGeneration)
        return;
    m_pending = DockWorkItem();
    const bool inside = pointerInside(m_environment.pointerLocation());
    const bool hold = interactionHold();
    bool hideNow = false;
    if (m_preferences.autoHide || (m_preferences.hideFullscreen && m_fullscreen))
        hideNow = !inside && !hold;
    else
        hideNow = m_overlap && m_preferences.hideWhenOverlapped && !hold && !inside;
    if (hideNow)
        hide(true);
}

// ---- Show, hide, slide and layout ----

void DockVisibilityController::show(bool animated)
{
    if (m_stopped || m_manuallyHidden || blocked() || !m_windowGate.ready() || !m_panel)
        return;
    // The space changed under the dock: that is a space switch.
    if (const std::optional<DesktopSpace> current = readSpace(m_targetScreen)) {
        if ((m_currentSpaceID && *m_currentSpaceID != current->id) || current->fullscreen != m_fullscreen) {
            spaceChanged(true);
            return;
        }
    }
    if (m_fullscreen && m_preferences.hideFullscreen && !m_revealState.fullscreenAuthorized)
        return;
    cancel(m_pending);
    applySpacePolicy();
    recoverDesktopBackingIfNeeded();
    // A panel not yet exposed gets one exposure recovery; a panel not shown, or
    // not on the current space, is presented again.
    const bool staleExposure = !m_environment.panelExposed(m_panel) && !m_slideAnimator->isSliding()
        && !m_exposureRecoveryAttempted && panelVisible();
    std::optional<bool> onSpace;
    if (m_currentSpaceID)
        onSpace = m_environment.panelOnSpace(m_panel, *m_currentSpaceID);
    bool present = false;
    if (staleExposure) {
        m_exposureRecoveryAttempted = true;
        m_lastDetachRecovery = m_environment.now();
        trace(QStringLiteral("dock exposure recovery"));
        present = true;
    } else {
        present = !panelVisible() || !onSpace.value_or(true);
    }
    // An animated show of a panel that is not shown starts from its hidden
    // frame.
    QRectF startFrame = m_panel->geometry();
    if (present && !panelVisible() && animated && m_targetScreen) {
        m_slideAnimator->stop();
        startFrame = hiddenFrame();
    }
    m_hidden = false;
    updateEdgeTrigger();
    if (present) {
        m_exposureRecoveryAttempted = true;
        m_lastDetachRecovery = m_environment.now();
        // Through the active desktop, so a panel left on another desktop
        // (space policy "active" after a desktop switch) comes here.
        DockPanelPresence::present(m_panel, DockPanelPresence::behavior(m_preferences.space), startFrame,
                                   *m_environment.windowRole);
    }
    if (m_environment.panelExposed(m_panel))
        m_exposureRecoveryAttempted = false;
    animate(m_shownFrame, animated, false);
    reserveEdge();
    recoverPanelIfNeeded();
    // The content's visibility follows once the show has been handled.
    after(0, [this] {
        if (!m_hidden)
            synchronizeContentVisibility();
    });
}

void DockVisibilityController::hide(bool animated)
{
    // While something blocks the dock it is withdrawn instead of hidden.
    if (blocked()) {
        withdrawForTransition();
        return;
    }
    if (!m_panel)
        return;
    m_preservingFullscreenRecheck = false;
    cancelMusicRevealHold();
    m_revealState.drop();
    m_hidden = true;
    updateEdgeTrigger();
    reserveEdge();
    if (!animated) {
        setStoreVisible(false);
        m_slideAnimator->stop();
    }
    if (!m_targetScreen)
        return;
    if (animated) {
        animate(hiddenFrame(), true, false);
    } else {
        m_panel->hide();
        m_panel->setGeometry(hiddenFrame().toRect());
        applySpacePolicy();
    }
}

void DockVisibilityController::animate(const QRectF& frame, bool animated, bool liveResize)
{
    if (blocked()) {
        withdrawForTransition();
        return;
    }
    if (!m_panel)
        return;
    // The slide takes the whole animation time while hiding or in full
    // screen, half of it otherwise, and none when motion is reduced.
    double duration = 0;
    if (animated && !m_environment.reduceMotion())
        duration = m_preferences.animationDuration * ((m_hidden || m_fullscreen) ? 1.0 : 0.5);
    const QRectF current = m_panel->geometry();
    if (current != frame) {
        trace(QStringLiteral("slide hidden=%1 duration=%2 y=%3->%4")
                  .arg(m_hidden ? QStringLiteral("true") : QStringLiteral("false"))
                  .arg(QString::number(duration), QString::number(current.y()), QString::number(frame.y())));
    }
    // A hide ends with the panel ordered out once it is off the screen.
    m_panel->setWindowOpacity(1.0);
    QPointer<DockVisibilityController> self(this);
    const QRectF target = frame;
    m_slideAnimator->move(m_panel, target, duration, !m_hidden, liveResize, [self, target] {
        if (!self)
            return;
        if (self->m_hidden) {
            self->setStoreVisible(false);
            if (self->m_targetScreen && self->m_panel
                && dockScreenFrame(self->m_targetScreen).bottom() <= target.top())
                self->m_panel->hide();
            self->applySpacePolicy();
        } else {
            self->synchronizeContentVisibility();
        }
    });
}

void DockVisibilityController::layout(QScreen* screen, const QRectF& frame, bool animatedResize, bool liveResize)
{
    if (m_stopped)
        return;
    const bool sameScreen = m_targetScreen && m_targetScreen == screen;
    const bool frameUnchanged = m_shownFrame == frame;
    m_targetScreen = screen;
    m_shownFrame = frame;
    // A shown dock's edge follows its new frame and screen at once.
    reserveEdge();
    // Another screen starts the window state and the fullscreen-return recovery
    // over.
    if (!sameScreen) {
        cancelReturnChecks();
        m_fullscreenReturnRecovery.clearAll();
        invalidateWindowState(false, false);
    }
    // While something blocks the dock it stays withdrawn.
    if (blocked()) {
        if (m_hidden && !m_slideAnimator->isSliding() && !panelVisible())
            return;
        withdrawForTransition();
        return;
    }
    if (fulfillMusicReveal())
        return;
    // On the same screen: a panel that needs recovery is evaluated, a hidden
    // dock that no longer hides is shown, and a resize or a running slide moves
    // it to its new frame.
    if (sameScreen) {
        if (m_windowGate.ready() && presentationNeedsRecovery()) {
            evaluate();
            if (frameUnchanged || !panelVisible() || (m_panel && m_panel->windowOpacity() < 0.99))
                return;
        }
        if (m_hidden && m_windowGate.ready() && !m_manuallyHidden && !hidingApplies()) {
            show(animatedResize || m_slideAnimator->isSliding());
            return;
        }
        if ((animatedResize || liveResize) && m_windowGate.ready()) {
            if (m_manuallyHidden && !m_slideAnimator->isSliding()) {
                if (m_panel)
                    m_panel->hide();
                return;
            }
            const bool sliding = m_slideAnimator->isSliding();
            const bool animated = sliding ? true : (liveResize ? false : !m_hidden);
            animate(m_hidden ? hiddenFrame() : frame, animated, liveResize);
            return;
        }
        if (m_slideAnimator->isSliding()) {
            animate(m_hidden ? hiddenFrame() : frame, true, liveResize);
            return;
        }
    }
    if (!m_switching)
        updateWindowState(screen);
    // A dock hidden by hand stays hidden at its hidden frame.
    if (m_manuallyHidden) {
        if (m_panel) {
            m_panel->hide();
            m_panel->setGeometry(hiddenFrame().toRect());
        }
        m_hidden = true;
        setStoreVisible(false);
        return;
    }
    // The dock hides at once if it should be hidden now; otherwise it shows.
    if (!sameScreen || !m_hidden) {
        const QPointF p = m_environment.pointerLocation();
        const bool inside = pointerInside(p);
        bool notAtEdge = true;
        if (m_revealState.fullscreenAuthorized && m_targetScreen)
            notAtEdge = !pointerAtEdge(p, m_targetScreen);
        const bool hold = interactionHold();
        bool wantHide = (m_preferences.autoHide || (m_preferences.hideFullscreen && m_fullscreen))
            ? !inside
            : (m_overlap && m_preferences.hideWhenOverlapped && !inside);
        wantHide = wantHide && !hold && notAtEdge;
        if (m_switching || !m_windowGate.ready() || (hidingApplies() && !hold && (wantHide || m_hidden))) {
            hide(false);
            return;
        }
        show(animatedResize || m_slideAnimator->isSliding());
        return;
    }
    // A hidden dock on the same screen waits at its new hidden frame.
    if (!m_slideAnimator->isSliding() && m_panel)
        m_panel->setGeometry(hiddenFrame().toRect());
}

void DockVisibilityController::applySpacePolicy()
{
    updateEdgeTrigger();
    if (blocked())
        return;
    // A hide in progress keeps what it has until it ends.
    if (m_hidden && panelVisible() && m_slideAnimator->isSliding())
        return;
    // The desktops the panel joins follow the space preference; the
    // stacking above other windows belongs to the panel's window role.
    DockPanelPresence::keepBehavior(m_panel, DockPanelPresence::behavior(m_preferences.space),
                                    *m_environment.windowRole);
}

void DockVisibilityController::withdrawForTransition()
{
    if (!m_panel)
        return;
    cancel(m_converterPresentation);
    m_preservingFullscreenRecheck = false;
    cancelMusicRevealHold();
    m_revealState.drop();
    m_hidden = true;
    cancel(m_pending);
    m_edgeEntered = false;
    m_slideAnimator->stop();
    m_panel->hide();
    reserveEdge();
    setStoreVisible(false);
    applySpacePolicy();
}

void DockVisibilityController::reserveEdge()
{
    std::optional<QRect> wanted;
    if (!m_stopped && !m_hidden && !m_manuallyHidden && !blocked() && !m_preferences.autoHide
        && !(m_fullscreen && m_preferences.hideFullscreen) && m_targetScreen && !m_shownFrame.isEmpty())
        wanted = m_shownFrame.toRect();
    if (m_reservedEdge && *m_reservedEdge == wanted)
        return;
    if (DockPanelPresence::reserveEdge(m_panel, wanted, *m_environment.windowRole))
        m_reservedEdge = wanted;
}

void DockVisibilityController::setStoreVisible(bool visible)
{
    if (m_store.dockVisible() == visible)
        return;
    if (visible)
        m_store.refreshDefaultAppOrder(DefaultAppUsageProjection::Boundary::dockRevealed);
    m_store.setDockVisible(visible);
    if (!m_store.isPreview() && m_store.servicesRunning())
        m_store.syncServices();
}

void DockVisibilityController::synchronizeContentVisibility()
{
    if (!m_panel)
        return;
    std::optional<bool> onSpace;
    if (m_currentSpaceID)
        onSpace = m_environment.panelOnSpace(m_panel, *m_currentSpaceID);
    bool visible = !m_hidden && !m_manuallyHidden && !blocked() && panelVisible() && onSpace.value_or(true);
    if (m_fullscreen && m_preferences.hideFullscreen)
        visible = visible && m_revealState.fullscreenAuthorized;
    setStoreVisible(visible);
}

} // namespace pierlane
