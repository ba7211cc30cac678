#pragma once

// Owns the on-screen state of the dock panel: where it is placed, whether it
// is shown, hidden by hand or withdrawn while the dock is suspended.
//
// So far the controller places the panel at the frame the owner lays out and
// shows it; it does not yet slide the dock away (auto-hide keeps the panel
// shown), follow the pointer, Spaces, full-screen windows, sleep or Mission
// Control. Those inputs exist (switching(), missionControl(), sleeping()) and
// stay false until the controller observes them.

#include "dock/visibility/DockBehaviorPreferences.h"
#include "dock/visibility/DockVisibilityEnvironment.h"
#include "dock/visibility/WindowStateGate.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QWidget>

#include <functional>

namespace pierlane {

class DockStore;

class DockVisibilityController : public QObject {
    Q_OBJECT

public:
    // `rebuild` asks the owner to lay the panel out anew on a screen; the
    // owner answers with layout().
    DockVisibilityController(QWidget& panel, DockStore& store, DockBehaviorPreferences preferences,
                             DockVisibilityEnvironment environment, std::function<void(QScreen*)> rebuild,
                             QObject* parent = nullptr);
    ~DockVisibilityController() override;

    // The window state of the dock's screen is known: true once a layout has
    // placed the panel on a screen, false again while suspended or stopped.
    const WindowStateGate& windowGate() const { return m_windowGate; }
    bool switching() const { return m_switching; }
    bool missionControl() const { return m_missionControl; }
    bool sleeping() const { return m_sleeping; }
    bool suspended() const { return m_suspended; }
    // Switching Spaces, in Mission Control, asleep or suspended.
    bool blocked() const { return m_switching || m_missionControl || m_sleeping || m_suspended; }

    // The dock is meant to be away (hidden by hand, withdrawn or never shown).
    bool hidden() const { return m_hidden; }
    bool manuallyHidden() const { return m_manuallyHidden; }
    QScreen* targetScreen() const { return m_targetScreen; }
    // The frame the panel takes when shown; empty before the first layout.
    QRectF shownFrame() const { return m_shownFrame; }
    // The last value seen of the system Dock manager's `enabled`.
    bool systemDockEnabled() const { return m_systemDockEnabled; }

    const DockBehaviorPreferences& preferences() const { return m_preferences; }
    // Keeps the new preferences; the caller follows with updateMonitors() and
    // evaluate().
    void setPreferences(const DockBehaviorPreferences& preferences) { m_preferences = preferences; }
    const DockVisibilityEnvironment& environment() const { return m_environment; }

    // Re-installs the pointer and edge monitors for the preferences. There
    // are no monitors yet, so there is nothing to re-install.
    void updateMonitors();
    // Re-decides whether the panel is shown: a dock that is not hidden by
    // hand, not blocked and placed on a screen is shown.
    void evaluate();

    // Places the panel at `frame` (global coordinates, each edge rounded to
    // the nearest whole point) on `screen` and shows it, unless the controller is suspended
    // (it then only remembers the frame) or the dock is hidden by hand (the
    // panel stays ordered out). The resize flags are kept for the slide,
    // which is not built: the panel moves at once.
    void layout(QScreen* screen, const QRectF& frame, bool animatedResize, bool liveResize);

    // Suspending withdraws the panel and posts the compositor suspension;
    // resuming shows it again at the last frame. Nothing when unchanged.
    void setSuspended(bool suspended);

    // Hides the panel by hand, or shows it again when it was hidden by hand.
    void toggleManually();

    // Ends the observations and invalidates the window state; the panel is
    // left where it is.
    void stop();
    bool isStopped() const { return m_stopped; }

private:
    void place();
    void showPanel();
    void hidePanel();
    // Tells the store whether the dock's content is on screen.
    void synchronizeContentVisibility(bool visible);
    void publishCompositorSuspension();

    QPointer<QWidget> m_panel;
    DockStore& m_store;
    DockBehaviorPreferences m_preferences;
    DockVisibilityEnvironment m_environment;
    std::function<void(QScreen*)> m_rebuild;

    WindowStateGate m_windowGate;
    QPointer<QScreen> m_targetScreen;
    QRectF m_shownFrame;
    bool m_hasFrame = false;
    bool m_hidden = true;
    bool m_manuallyHidden = false;
    bool m_switching = false;
    bool m_missionControl = false;
    bool m_sleeping = false;
    bool m_suspended = false;
    bool m_publishedSuspension = false;
    bool m_stopped = false;
    bool m_systemDockEnabled = false;
    QMetaObject::Connection m_systemDockObservation;
};

} // namespace pierlane
