#pragma once

// Owns the on-screen state of the dock panel. From the pointer, the
// behaviour preferences, the front application's window state, desktop
// switches, sleep and the system Dock hand-off it decides whether the dock
// is shown or slid away below the screen, and moves the panel accordingly.
// Every delay is measured on the environment's monotonic clock and scheduled
// through its scheduler; every delayed piece of work carries a generation
// or a token and does nothing once it is stale. Main thread only.
//
// On X11 nothing is polled: pointer motion comes as raw input events, and a
// desktop switch, a new active window or a window entering full screen come
// from the window manager's property changes; the front application's
// windows being moved, resized, minimised or restored come as its window
// events, and each of these re-reads the window state (so an overlap is
// noticed while a window is dragged). There is no notice ahead of a
// desktop switch and no Mission Control here, so a switch settles from what
// the probe reads; those inputs stay for the in-memory backends. Any menu
// of the application holds the dock open while it is up, as do the dock's
// popovers and other visible windows of the panel.

#include "dock/visibility/DockBehaviorPreferences.h"
#include "dock/visibility/DockEdgeTrigger.h"
#include "dock/visibility/DockFullscreenReturnRecovery.h"
#include "dock/visibility/DockPointerMonitor.h"
#include "dock/visibility/DockRecoverySchedule.h"
#include "dock/visibility/DockRevealState.h"
#include "dock/visibility/DockSlideAnimator.h"
#include "dock/visibility/DockVisibilityEnvironment.h"
#include "dock/visibility/DockVisibilityIntent.h"
#include "dock/visibility/SpaceTransitionGate.h"
#include "dock/visibility/WindowStateGate.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class DockFullscreenMonitor;
class DockMenuTracker;
class DockStore;
class SpaceEventObserver;
class UserDefaults;
class WindowEventObserver;

// A scheduled piece of work: cancelling it keeps it from running.
class DockWorkItem {
public:
    DockWorkItem() = default;
    explicit DockWorkItem(std::shared_ptr<bool> live)
        : m_live(std::move(live))
    {
    }
    explicit operator bool() const { return m_live != nullptr; }
    void cancel()
    {
        if (m_live)
            *m_live = false;
    }

private:
    std::shared_ptr<bool> m_live;
};

class DockVisibilityController : public QObject {
    Q_OBJECT

public:
    static constexpr double edgeBand = 8;            // the bottom band that reveals the dock
    static constexpr double otherEdgeBand = 3;       // the band of another screen that moves the dock there
    static constexpr double insideMarginX = 8;       // the inside test grows the frame by these
    static constexpr double insideMarginY = 10;
    static constexpr double hiddenGap = 4;           // the hidden dock's top edge lies this far below the screen
    static constexpr double pointerThrottle = 0.05;  // pointer changes closer than this are dropped
    static constexpr double dwellTolerance = 0.001;  // a dwell this close to complete counts as complete
    static constexpr double probeInterval = 0.05;
    static constexpr double transitionWindow = 0.7;
    static constexpr double confirmSpaceDelay = 0.65;
    static constexpr double stateRetryDelay = 0.08;
    static constexpr double recheckDelay = 0.04;
    static constexpr double geometryDebounce = 0.06;
    static constexpr double musicHold = 3;
    static constexpr double converterSlack = 0.04;
    static constexpr double representInterval = 5;
    static constexpr double settleRecheckDelays[] = {0.4, 1.0, 2.0};

    // `rebuild` asks the owner to lay the panel out anew on a screen; the
    // owner answers with layout(). Unset readers of `environment` are filled
    // with the standard ones.
    DockVisibilityController(QWidget& panel, DockStore& store, DockBehaviorPreferences preferences,
                             DockVisibilityEnvironment environment, std::function<void(QScreen*)> rebuild,
                             QObject* parent = nullptr);
    ~DockVisibilityController() override;

    // ---- State ----
    const WindowStateGate& windowGate() const { return m_windowGate; }
    bool switching() const { return m_switching; }
    bool missionControl() const { return m_missionControl; }
    bool sleeping() const { return m_sleeping; }
    bool suspended() const { return m_suspended; }
    // Switching desktops, in Mission Control, asleep or suspended.
    bool blocked() const { return m_switching || m_missionControl || m_sleeping || m_suspended; }
    // The dock is meant to be away.
    bool hidden() const { return m_hidden; }
    bool manuallyHidden() const { return m_manuallyHidden; }
    bool fullscreen() const { return m_fullscreen; }
    bool overlap() const { return m_overlap; }
    std::optional<quint64> currentSpaceID() const { return m_currentSpaceID; }
    QScreen* targetScreen() const { return m_targetScreen; }
    // The frame the panel takes when shown; empty before the first layout.
    QRectF shownFrame() const { return m_shownFrame; }
    // Where the panel rests when hidden: just below the target screen.
    QRectF hiddenFrame() const;
    const DockRevealState& revealState() const { return m_revealState; }
    const SpaceTransitionGate& transitionGate() const { return m_transitionGate; }
    const DockFullscreenReturnRecovery& fullscreenReturnRecovery() const { return m_fullscreenReturnRecovery; }
    bool transitionProbeRunning() const { return static_cast<bool>(m_transitionProbe); }
    bool hasPendingWork() const { return static_cast<bool>(m_pending); }
    bool edgeEntered() const { return m_edgeEntered; }
    int menuDepth() const { return m_menuDepth; }
    DockSlideAnimator& slideAnimator() { return *m_slideAnimator; }
    const DockEdgeTrigger& edgeTrigger() const { return *m_edgeTrigger; }
    const DockPointerMonitor& pointerMonitor() const { return *m_pointerMonitor; }
    // The window events of the front application and the overview events of
    // the system Dock process.
    const WindowEventObserver& windowEvents() const { return *m_windowEvents; }
    const WindowEventObserver& missionEvents() const { return *m_missionEvents; }
    const DockFullscreenMonitor& fullscreenMonitor() const { return *m_fullscreenMonitor; }
    // The last value seen of the system Dock hand-off (true while the dock
    // replaces the system Dock).
    bool systemDockEnabled() const { return m_systemDockEnabled; }
    const DockBehaviorPreferences& preferences() const { return m_preferences; }
    const DockVisibilityEnvironment& environment() const { return m_environment; }
    // Something holds the dock open (a menu, a press in the dock, a view of
    // the dock, the system Dock preview with Shift, the music hand-off, a
    // child window).
    bool interactionHold() const;
    bool holdingMusicHandoff() const;
    bool isStopped() const { return m_stopped; }

    // ---- Called by the owner ----
    // Keeps the new preferences; the caller follows with updateMonitors() and
    // evaluate() (the status menu does).
    void setPreferences(const DockBehaviorPreferences& preferences) { m_preferences = preferences; }
    // Re-reads the preferences from `defaults` and, when they changed,
    // applies them.
    void reloadPreferences(UserDefaults& defaults);
    void layout(QScreen* screen, const QRectF& frame, bool animatedResize, bool liveResize);
    void toggleManually();
    void setSuspended(bool suspended);
    void setSystemDockEnabled(bool enabled);
    void stop();

    // ---- Inputs ----
    void updateMonitors();
    void updateEdgeTrigger();
    void evaluate();
    void handlePointer(DockPointerEvent event);
    void pointerChanged(bool force);
    // A desktop switch began (`hideImmediately` for an about-to-change notice).
    void spaceChanged(bool hideImmediately);
    void refreshNativeSpace();
    void missionChanged(const std::optional<QString>& name);
    void windowServerEvent(quint32 code);
    void willSleep();
    void didWake();
    // Re-validates the window state after the front application changed.
    void recheckLater();
    void menuBegan();
    void menuEnded();
    // The accessibility access of the permission snapshot changed (repeats of
    // the same value are dropped by the subscription). Losing it ends a
    // Mission Control state that can no longer be observed.
    void accessibilityChanged(bool access);
    // An application launched; the system Dock coming back (its identifier
    // is the system Dock's domain) ends any Mission Control state its old
    // process left behind.
    void applicationLaunched(const std::optional<QString>& bundleIdentifier);
    void windowGeometryChanged(const QString& name);
    // The window manager announced something a full-screen poll would find:
    // re-reads the Space, and the window state unless read too recently.
    void fullscreenAnnouncement();

private:
    // Show, hide, slide and the panel's presence.
    void show(bool animated);
    void hide(bool animated);
    void animate(const QRectF& frame, bool animated, bool liveResize);
    void applySpacePolicy();
    void withdrawForTransition();
    void synchronizeContentVisibility();
    void setStoreVisible(bool visible);
    // Keeps the screen edge beneath the shown frame while the dock stays
    // shown; gives it back when it hides, slides away on its own (auto-hide,
    // a full-screen window), is withdrawn or stops.
    void reserveEdge();
    // The pointer: when to reveal and when to hide.
    bool hidingApplies() const;
    bool pointerAtEdge(const QPointF& point, QScreen* screen) const;
    bool pointerInside(const QPointF& point) const;
    void runReveal(int gateGeneration, int revealGeneration, QPointer<QScreen> screen,
                   std::optional<quint64> space);
    void runHideLater(int gateGeneration, int revealGeneration);
    void cancelPending();
    // Space switches and the compositor's suspension.
    void publishCompositorSuspension();
    void finishCompositorTransition(bool preservingAcceptedWindowState);
    void probeTick(int generation);
    void stopProbe();
    void reconcile();
    void cancelSettleRechecks();
    void scheduleSettleRecheck(int index, int generation);
    // The window state: reading, gating and accepting it.
    void updateWindowState(QScreen* screen);
    void applyReading(int generation, QPointer<QScreen> screen, const WindowStateSnapshot& snapshot);
    void retryWindowState(QScreen* screen, int generation);
    void boundWindowState(QScreen* screen, int generation);
    void invalidateWindowState(bool returningFromFullscreen, bool preservingFullscreenReveal);
    void refreshWindowObservers();
    void acceptWindowState(bool fullscreen);
    bool matchesAuthorizedFullscreen(QScreen* screen, const std::optional<DesktopSpace>& current) const;
    std::optional<DesktopSpace> readSpace(QScreen* screen) const;
    // Panel recovery.
    bool presentationNeedsRecovery() const;
    void recoverPanelIfNeeded();
    bool recoveringDesktopExposure() const;
    void recoverDesktopBackingIfNeeded();
    void scheduleReturnCheck(int index, int generation);
    void runReturnCheck(int index, int generation);
    void rebuildReturnedBacking();
    void cancelReturnChecks();
    // Music and converter reveals.
    void requestMusicReveal();
    void requestConverterReveal();
    void musicModeChanged();
    bool fulfillMusicReveal();
    void cancelMusicRevealHold();
    // Subscriptions.
    void installSubscriptions();
    void interactionChanged();
    void nativeDockPreviewChanged();

    DockWorkItem after(double seconds, std::function<void()> work);
    static void cancel(DockWorkItem& item)
    {
        item.cancel();
        item = DockWorkItem();
    }
    void trace(const QString& line) const;
    bool panelVisible() const;
    bool frameMatches(const QRectF& frame) const;
    QList<QScreen*> screens() const;

    QPointer<QWidget> m_panel;
    DockStore& m_store;
    std::function<void(QScreen*)> m_rebuild;
    DockVisibilityEnvironment m_environment;
    QList<QMetaObject::Connection> m_subscriptions;
    std::unique_ptr<DockPointerMonitor> m_pointerMonitor;
    std::unique_ptr<DockRecoverySchedule> m_recoverySchedule;
    DockWorkItem m_pending;
    DockWorkItem m_settle;
    QPointer<QScreen> m_targetScreen;
    QRectF m_shownFrame;
    // The edge last handed to the window role, once one was.
    std::optional<std::optional<QRect>> m_reservedEdge;
    bool m_hidden = false;
    bool m_fullscreen = false;
    bool m_switching = false;
    bool m_manuallyHidden = false;
    bool m_edgeEntered = false;
    double m_lastMotion = -1e300; // wall clock, seconds
    DockBehaviorPreferences m_preferences;
    bool m_overlap = false;
    int m_menuDepth = 0;
    bool m_lastPointerInside = false;
    bool m_pointerCapture = false;
    bool m_stateCheck = false;
    std::unique_ptr<DockSlideAnimator> m_slideAnimator;
    std::unique_ptr<DockEdgeTrigger> m_edgeTrigger;
    DockWorkItem m_confirmSpace;
    WindowStateGate m_windowGate;
    std::unique_ptr<SpaceEventObserver> m_spaceEvents;
    std::unique_ptr<WindowEventObserver> m_windowEvents;
    std::unique_ptr<WindowEventObserver> m_missionEvents;
    std::unique_ptr<DockFullscreenMonitor> m_fullscreenMonitor;
    std::unique_ptr<DockMenuTracker> m_menuTracker;
    DockWorkItem m_transitionProbe;
    double m_transitionDeadline = 0;
    int m_transitionGeneration = 0;
    DockWorkItem m_stateRetry;
    DockWorkItem m_stateDeadline;
    std::optional<quint64> m_currentSpaceID;
    SpaceTransitionGate m_transitionGate;
    bool m_missionControl = false;
    bool m_sleeping = false;
    bool m_suspended = false;
    struct PublishedSuspension {
        bool suspended = false;
        bool notchSuspended = false;
        bool spaceTransition = false;
        bool operator==(const PublishedSuspension&) const = default;
    } m_publishedCompositorSuspension;
    bool m_exposureRecoveryAttempted = false;
    DockFullscreenReturnRecovery m_fullscreenReturnRecovery;
    DockWorkItem m_returnCheck;
    int m_returnCheckGeneration = 0;
    DockWorkItem m_settleRecheck;
    int m_settleRecheckGeneration = 0;
    double m_lastDetachRecovery = -1e300;
    bool m_recoveringPanel = false;
    DockRevealState m_revealState;
    bool m_preservingFullscreenRecheck = false;
    bool m_musicRevealPending = false;
    bool m_converterRevealPending = false;
    DockWorkItem m_converterPresentation;
    std::optional<double> m_musicRevealHoldUntil;
    DockWorkItem m_musicRevealHold;
    int m_musicRevealGeneration = 0;
    DockWorkItem m_geometryDebounce;
    QString m_geometryName;
    bool m_systemDockEnabled = false;
    bool m_stopped = false;
    bool m_lastMusicMode = false;
    bool m_lastInteraction = false;
    bool m_lastPreview = false;
    std::optional<bool> m_lastAccessibility;
};

} // namespace pierlane
