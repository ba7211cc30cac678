#pragma once

// The floating profile switcher attached just above the dock panel: a small
// frameless window that shows the starter profiles as a row of pills (the
// view is ProfileSwitcherView) in one of three stages, tucked behind the
// dock's top edge, peeking (faint, clicks pass through) or expanded.
//
// The controller decides the stage from the pointer's position relative to
// the dock and from the dock panel's state. The pointer is never grabbed: the
// pointer monitor announces its motion anywhere on the desktop, and only
// while the dock is shown; each announcement is an unforced evaluation that
// reads where the pointer is. A resting pointer costs nothing. Should the
// monitor be unable to follow the pointer, its position is polled every
// 1/30 s instead while the dock is shown. Events of the dock panel and of
// the program (moves, resizes, exposure, minimising, content changes,
// screens, menus, the store's interaction holds, the dock notifications)
// force an evaluation. The readers of window state, the pointer and the
// clock are injectable; the defaults read the pointer monitor and the
// desktop state the shell hands in.

#include "dock/view/ProfileSwitcherStages.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QWindow;

namespace pierlane {

class DesktopState;
class DockStore;
struct DeskToolsAccess;
class NowPlayingService;
class OverlayPrivacyController;
class PointerMonitor;
class ProfileSwitcherView;

// The stage the view draws from. Written only on a real change.
class ProfileSwitcherPresentation : public QObject {
    Q_OBJECT
    Q_PROPERTY(pierlane::ProfileSwitcherStage stage READ stage NOTIFY stageChanged)

public:
    using QObject::QObject;

    ProfileSwitcherStage stage() const { return m_stage; }
    void setStage(ProfileSwitcherStage stage);

signals:
    void stageChanged(pierlane::ProfileSwitcherStage stage);

private:
    ProfileSwitcherStage m_stage = ProfileSwitcherStage::tucked;
};

// The switcher's own window: frameless, never focused, transparent.
class ProfilePanel : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePanel(QWidget* parent = nullptr);
    bool canBecomeKeyWindow() const { return false; }
    bool canBecomeMainWindow() const { return false; }
};

class ProfileSwitcherPanel : public QObject {
    Q_OBJECT

public:
    using ParentVisibilityReader = std::function<ProfileSwitcherParentVisibility(QWidget& dock)>;
    using FullscreenReader = std::function<bool(QWidget& dock)>;
    using PointerReader = std::function<QPointF()>;
    using UptimeReader = std::function<double()>;

    // The window identifier (object name) of the switcher's window.
    static inline const QString identifier = QStringLiteral("PierLane.profileSwitcher");
    // The dock panel's stand-in for the "not on full-screen Spaces"
    // collection behaviour: a Bool dynamic property on the dock panel. Only
    // while it is true is the full-screen state of the dock's screen read.
    static constexpr const char* fullScreenNoneProperty = "pierlaneFullScreenNone";
    // Poll interval of the pointer position, used only when the pointer
    // monitor cannot follow the pointer.
    static constexpr int pointerPollMs = 33;

    // `dock` is the dock panel (held weakly); `store` the dock's store;
    // `nowPlaying` what plays, whose colours the switcher takes (none: no wash);
    // `deskTools` where the switcher's menu opens the shelf (none: nowhere);
    // `pointerMonitor` follows the pointer (it must outlive the controller);
    // `overlayPrivacy` is the registry the switcher's window joins and whose
    // presentation mode keeps it hidden; `desktop` tells whether the dock's screen shows a full-screen Space
    // (none: it never does). The rest replace the system for tests: `panel`
    // the window to use (default a new ProfilePanel, owned by the
    // controller), the readers of the dock panel's state and of the dock's
    // screen showing a full-screen Space, the pointer position (global,
    // default the monitor's, QCursor::pos when it has none) and the uptime in
    // seconds (default a monotonic clock).
    ProfileSwitcherPanel(QWidget& dock, DockStore& store, NowPlayingService* nowPlaying, DeskToolsAccess* deskTools,
                         PointerMonitor& pointerMonitor,
                         OverlayPrivacyController& overlayPrivacy, DesktopState* desktop = nullptr,
                         QWidget* panel = nullptr, ParentVisibilityReader parentVisibility = {},
                         FullscreenReader fullscreenSpace = {}, PointerReader pointer = {}, UptimeReader uptime = {},
                         QObject* parent = nullptr);
    ~ProfileSwitcherPanel() override;

    QWidget* dock() const { return m_dock; }
    DockStore& store() const { return m_store; }
    QWidget* panel() const { return m_panel; }
    ProfileSwitcherView* view() const { return m_view; }
    ProfileSwitcherPresentation& presentation() { return m_presentation; }
    ProfileSwitcherStage stage() const { return m_presentation.stage(); }
    const ProfileSwitcherPresence& presence() const { return m_presence; }
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    // How many menus of the program are open; a hide forgets them all (a
    // menu still open then no longer counts).
    int menuDepth() const { return int(m_openMenus.size()); }
    bool transitionBlocked() const { return m_transitionBlocked; }
    bool compositorSuspended() const { return m_compositorSuspended; }
    bool tuckPending() const { return m_tuck.isActive(); }
    bool lingerPending() const { return m_linger.isActive(); }
    std::optional<double> scheduledDeadline() const { return m_scheduledDeadline; }
    // How many evaluations got past the throttle and read the pointer.
    int pointerChecks() const { return m_pointerChecks; }
    // The pointer is being followed: through the monitor, or by polling
    // when the monitor cannot.
    bool followsPointer() const;
    bool pollsPointer() const { return m_pointerPoll.isActive(); }

    // Permanent teardown: stops watching, hides the switcher for good.
    void close();
    bool isClosed() const { return m_closed; }

    // Forces one evaluation; the shell calls it after each ordering of the
    // dock panel.
    void refresh() { pointerMoved(true); }

    // One evaluation; an unforced one is dropped when it comes within 1/30 s
    // of the last one that read the pointer.
    void pointerMoved(bool force);

    // The real readers.
    static ProfileSwitcherParentVisibility readParentVisibility(QWidget& dock);
    static bool readFullscreenSpace(QWidget& dock, const DesktopState* desktop);
    // The dock panel's content: its first shown child widget that is not a
    // window; the first hidden one when none is shown.
    static QWidget* contentWidget(const QWidget& dock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hideImmediately();
    void observeContent();
    void observeDockWindow();
    void attachToDock();
    void detachFromDock();
    void setIgnoresMouseEvents(bool ignore);
    void onNotification(const QString& name, const QVariant& object, const QVariantMap& userInfo);
    void menuOpened(QObject* menu);
    void menuClosed(QObject* menu);
    void forgetOpenMenus();
    void pollPointer();
    void updatePointerFollowing();
    void queueForcedEvaluation();
    OverlayPrivacyController& privacy() const { return m_privacy; }

    QPointer<QWidget> m_dock;
    OverlayPrivacyController& m_privacy;
    DockStore& m_store;
    PointerMonitor& m_pointerMonitor;
    DesktopState* m_desktop = nullptr;
    QPointer<QWidget> m_panel;
    bool m_ownsPanel = false;
    ProfileSwitcherView* m_view = nullptr;
    ProfileSwitcherPresentation m_presentation;
    ProfileSwitcherPresence m_presence;
    QTimer m_linger{this};
    std::optional<double> m_scheduledDeadline;
    bool m_transitionBlocked = false;
    bool m_compositorSuspended = false;
    bool m_closed = false;
    bool m_updating = false;
    double m_lastPointerCheck = 0;
    // The open menus, each with its destruction watch: a menu deleted while
    // open must not keep the switcher expanded.
    QHash<QObject*, QMetaObject::Connection> m_openMenus;
    QTimer m_tuck{this};
    QList<QMetaObject::Connection> m_subscriptions;
    QPointer<QWidget> m_observedContent;
    QPointer<QWindow> m_observedWindow;
    ParentVisibilityReader m_parentVisibility;
    FullscreenReader m_fullscreenReader;
    std::optional<bool> m_fullscreenSpace;
    PointerReader m_pointer;
    UptimeReader m_uptime;
    bool m_ignoresMouseEvents = true;
    int m_pointerChecks = 0;
    QTimer m_pointerPoll{this};
    bool m_monitorRefused = false;
    std::optional<QPointF> m_lastPolledPointer;
};

} // namespace pierlane
