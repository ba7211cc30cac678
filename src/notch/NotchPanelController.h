#pragma once

// The notch panel's owner: one CompanionNotchPanel at the top centre of the
// chosen display, whose content is a NotchHostingView with the drawn
// NotchSurface. It decides whether the panel is shown at all, where it sits,
// its size and outline in each state, when it rests and when it is open and
// which tab is in front; it publishes all of that into the NotchPresentation
// the views draw from, and into the store's notch state.
//
// The panel's window is sized to what the notch shows: the resting outline
// while closed, the open notch while open, and while the outline moves,
// everything on its way (it grows as a move starts and shrinks once it has
// ended). A compositor casts its shadow from the window's whole rectangle
// and clears it only beneath the window's shape, so a window larger than
// the outline would show a square box of shadow around it. The outline
// moves inside the window, following the frame animator; hover, dismissal
// and the drop zone are worked out from the display's geometry, never from
// the window's size. Clicks reach the panel only inside the drawn outline:
// the window's input shape and its shape follow the outline on every
// animation frame (the outline is drawn with a hard edge, so the shape
// takes every pixel it draws, with a compositor or without), and
// everything else passes through to the windows below. While the left
// button drags (a drag from another application may be under way) the drop
// zone around the resting outline joins the window and its shapes, so that
// the drag's own drop protocol tells the notch whether files approach; the
// drop target then widens the outline before the pointer touches it.
//
// The pointer is followed without polling while it rests: motion comes from
// the desktop's pointer monitor (no grab), presses from the keyboard
// monitor's button events. Only while the pointer is near the notch, the
// notch is open or a file drag is over it does a slow poll re-evaluate a
// pointer that stands still (a dismiss held back by a menu or a pressed
// button is taken up once the hold ends).
//
// Every timer (hover open, dismiss, poll, feedback, Space recovery) runs
// through a work queue and every time through a clock, both injectable, so
// that the hover and dismiss machine runs in tests on a scripted clock.
// Main thread only.

#include "widgets/WidgetServices.h"
#include "dock/model/NotchActivity.h"
#include "music/NotchHardware.h"
#include "music/PlayingItem.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchFrameAnimator.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchInteraction.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QWindow;

class QKeyEvent;

namespace pierlane {

class DetachedMusicPanelController;
class DockStore;
class KeyboardMonitor;
class WindowKeyboardFocus;
class NotchActionItemsController;
class NotchAudioFeedbackService;
class NotchHostingView;
class NotchPreferences;
class NotchPresentation;
class NotchSurface;
class OverlayPrivacyController;
class ScriptModelStore;
class TeleprompterModel;
class PointerMonitor;
class RecorderServices;
class ClipboardManagerService;
class WindowCompositing;
class WindowStacking;
class Workspace;
class FloatingPanelRole;
class MemoryWindowCompositing;
struct KeyboardMonitorEvent;
struct NotchAudioFeedback;

// Delayed work on the main thread. The controller schedules its hover,
// dismiss, poll, feedback and recovery work here; tests install a queue that
// runs on a scripted clock.
class NotchWorkQueue {
public:
    virtual ~NotchWorkQueue() = default;
    // Runs `work` once after `delay` seconds; answers a ticket (never 0).
    virtual quint64 schedule(double delay, std::function<void()> work) = 0;
    // Drops a pending ticket; a ticket that ran or is unknown is ignored.
    virtual void cancel(quint64 ticket) = 0;
};

// The queue of the running program: single-shot timers on the event loop.
std::unique_ptr<NotchWorkQueue> makeNotchTimerWorkQueue();

// What the controller reads of one display.
struct NotchDisplayReading {
    quint32 id = 0;      // the display's number (NotchPreferences::id)
    QRectF frame;        // global, device-independent pixels
    double scale = 1;    // device pixel ratio
    double safeTop = 0;  // top inset of the display's safe area
    // Width of the camera housing between the two top areas beside it; 0
    // without one (every display here).
    double cutoutWidth = 0;
    QScreen* screen = nullptr; // for the animator; may be none in tests
};

// The last good camera-housing measurement per display.
struct NotchDisplayMetrics {
    struct Measurement {
        QSizeF size;
        double scale = 1;
        double safeTop = 0;
        double cutoutWidth = 0;
        friend bool operator==(const Measurement&, const Measurement&) = default;
    };
    QHash<quint32, Measurement> displays;

    // Step of the layout pass: a reading with no housing for a moment keeps
    // the remembered housing of the same display when its size and scale are
    // unchanged; any other reading replaces the remembered one. Answers the
    // measurement to use.
    Measurement measure(quint32 id, const Measurement& reading);
};

// An open request waiting for the next layout pass.
struct NotchPendingOpen {
    NotchActivity activity = NotchActivity::home;
    bool transferMusic = false;
};

// What the controller takes from the rest of the system. Every member may be
// left empty; the comment says what stands in.
struct NotchPanelEnvironment {
    PointerMonitor* pointer = nullptr;          // none: only the panel's own pointer events
    KeyboardMonitor* keyboard = nullptr;        // none: no presses elsewhere are seen
    WindowCompositing* compositing = nullptr;   // none: an in-memory one that reports a compositor
    FloatingPanelRole* floatingPanelRole = nullptr; // none: the floating player gets no window role
    Workspace* workspace = nullptr;             // none: no sleep and wake notices
    std::shared_ptr<NotchWorkQueue> workQueue;  // none: timers on the event loop
    std::function<double()> uptime;             // none: the monotonic clock, seconds
    std::function<std::optional<QPointF>()> pointerLocation; // none: the pointer monitor, else QCursor
    std::function<Qt::MouseButtons()> pressedMouseButtons;   // none: the keyboard monitor, else Qt's
    std::function<std::optional<NotchDisplayReading>()> display; // none: preferences' screen, no housing
    std::function<bool()> reduceMotion;         // none: motion is not reduced
    std::function<bool()> recordingBusy;        // none: no recording runs
    std::function<bool()> permissionPending;    // none: focus session or settings hand-off
    std::function<void(QWidget*)> registerWindow; // the capture-privacy registry; none: not registered
    WindowKeyboardFocus* keyboardFocus = nullptr; // none: Qt activates the panel and nothing is given back
    // Restacks the panel beneath our dialog or tool window that is active
    // where the open notch would cover it; none: the panel stays above it.
    WindowStacking* stacking = nullptr;
    std::function<void(const QString&)> trace;  // motion-trace lines; none: dropped
    // The application's script reader the script tab shows and whose running
    // holds the notch open, and the voice model store its tab shows; none:
    // the script tab has no reader.
    TeleprompterModel* scriptReader = nullptr;
    ScriptModelStore* scriptModels = nullptr;
    // The sound output, media keys, backlight and Bluetooth behind the
    // output notices; none: no notices and the keys stay with the desktop.
    NotchHardwareEnvironment hardware;
    // The other areas' services the notch's views show; an absent one: the
    // view that needs it shows its stand-in.
    WidgetServices services;
};

class NotchPanelController : public QObject {
    Q_OBJECT

public:
    // Constants of the pointer watch and the feedback.
    static constexpr double pointerEvaluationInterval = 1.0 / 60.0;
    static constexpr double hoverDelay = 0.085;
    static constexpr double dismissDelay = 0.2;
    static constexpr double pointerPollInterval = 0.15;
    static constexpr double eligibilitySide = 14;
    static constexpr double eligibilityBelow = 8;
    static constexpr double eligibilityAbove = 1;
    static constexpr double dropZoneSide = 44;
    static constexpr double dropZoneVertical = 24;
    static constexpr double hitTestProgressSpan = 196;
    static constexpr double feedbackDuration = 1.3;
    static constexpr double levelessAudioFeedbackDuration = 2.0;
    static constexpr double handoffDuration = 3.0;
    static constexpr double canvasMargin = 12;
    static constexpr double spaceRecoveryWindow = 1.2;
    static constexpr double spaceRecoveryTick = 0.16;
    static constexpr double spaceRecoverySpacing = 0.4;
    static constexpr double feedbackExtraWidth = 28;

    // `privacy`: the capture-privacy registry whose presentation mode the
    // notch and its companion panels obey. `panel`: a panel of its own, or
    // none for a new CompanionNotchPanel. `recorder`: the recording the
    // notch shows and follows, and `clipboard`: the history its clipboard
    // tab shows; both outlive the controller.
    NotchPanelController(DockStore& store, RecorderServices& recorder, ClipboardManagerService& clipboard, QWidget& dock, NotchPreferences& preferences,
                         OverlayPrivacyController& privacy, QWidget* panel, NotchFrameAnimator frameAnimator,
                         QObject* parent = nullptr);
    NotchPanelController(DockStore& store, RecorderServices& recorder, ClipboardManagerService& clipboard, QWidget& dock, NotchPreferences& preferences,
                         OverlayPrivacyController& privacy, QWidget* panel, NotchFrameAnimator frameAnimator,
                         NotchPanelEnvironment environment, QObject* parent = nullptr);
    ~NotchPanelController() override;

    DockStore& store() const { return m_store; }
    RecorderServices& recorder() const { return m_recorder; }
    ClipboardManagerService& clipboard() const { return m_clipboard; }
    QWidget* dock() const { return m_dock; }
    NotchPreferences& preferences() const { return m_preferences; }
    OverlayPrivacyController& privacy() const { return m_privacy; }
    CompanionNotchPanel* panel() const { return m_panel; }
    NotchHostingView* hostingView() const { return m_hostingView; }
    NotchSurface* surface() const { return m_surface; }
    NotchPresentation& presentation() const { return *m_presentation; }
    const NotchFrameAnimator& frameAnimator() const { return m_frameAnimator; }
    NotchFrameAnimator& frameAnimator() { return m_frameAnimator; }

    // Asks the notch to open on the activity, taking the music over from the
    // dock when `transferMusic` is set. Answers whether the panel is shown
    // afterwards or the open is still pending.
    bool requestOpen(NotchActivity activity, bool transferMusic);
    // Opens the panel; `selectCurrentActivity` chooses the tab by the
    // opening rules, otherwise the tab in front is kept.
    void expand(bool selectCurrentActivity);
    // Back to rest; the keyboard goes back to the window that had it.
    void collapse();
    // A tab's text field asks for the keyboard: the open notch takes it
    // (nothing while the panel may not become the focused window), with the
    // time of the user's last click or key in the notch, so that the window
    // manager sees the user's own action in it.
    void takeKeyboard();
    // The layout pass: idempotent; run after every change of state.
    void sync();
    // Shuts the controller down (quit): hidden, the store's open handler
    // dropped, every subscription ended.
    void close();
    bool isClosed() const { return m_closed; }

    // Brief feedback in the resting notch.
    void showCopied(const QString& title, const QString& symbol, double duration,
                    const std::optional<NotchAudioFeedback>& audio);
    void showAudioFeedback(const NotchAudioFeedback& feedback);
    // An output notice may show: the notch can show and rests visible on the
    // active desktop, nothing holds it, notices are switched on and no
    // permission request is under way.
    bool audioFeedbackPresentable() const;
    // Hands the music over to the floating player, anchored at the notch,
    // and rests the notch. Answers whether the player is shown.
    bool detachMusic();
    // The floating player, once the music was first handed over.
    DetachedMusicPanelController* detachedMusic() const { return m_detachedMusic.get(); }
    // The notch's state for the script reader's self-test.
    QVariantMap readerDiagnostic() const;
    // The one publisher of volume, output, brightness and Bluetooth notices,
    // on while the notch's monitors are installed and its setting is on
    // (never for a preview store).
    NotchAudioFeedbackService& audioFeedback() const { return *m_audioFeedback; }

    // ---- State, read by tests and the diagnostics ----
    bool canShow() const;
    bool sleeping() const { return m_sleeping; }
    bool transitionBlocked() const { return m_transitionBlocked; }
    const NotchInteraction& interaction() const { return m_interaction; }
    std::optional<double> handoffDeadline() const { return m_handoffDeadline; }
    const std::optional<NotchPendingOpen>& pendingOpen() const { return m_pendingOpen; }
    const std::optional<NotchGeometry>& geometry() const { return m_geometry; }
    const std::optional<NotchGeometry>& restingGeometry() const { return m_restingGeometry; }
    const std::optional<NotchGeometry>& expandedGeometry() const { return m_expandedGeometry; }
    const NotchDisplayMetrics& displayMetrics() const { return m_displayMetrics; }
    bool hoverPending() const { return m_hoverWork != 0; }
    bool dismissPending() const { return m_dismissWork != 0; }
    bool pollRunning() const { return m_pointerPoll != 0; }
    bool monitorsInstalled() const { return m_monitorsInstalled; }
    int menuDepth() const { return m_menuDepth; }
    // The side action items beside the resting notch.
    NotchActionItemsController& actionItems() const { return *m_actionItems; }
    bool quickActionsOpen() const { return m_quickActionsOpen; }
    // The input region last given to the panel's window (window coordinates,
    // device-independent pixels); none: the whole window.
    const std::optional<QRegion>& appliedInputShape() const { return m_appliedInputShape; }

    // Whether a global point belongs to the notch now (the outline, or the
    // drop zone of the resting notch while a drag may be under way or a file
    // drag is over it).
    bool acceptsPoint(const QPointF& point) const;
    // Whether the pointer is at the notch.
    bool pointerEligible() const;
    // The hover and dismiss machine, for one pointer evaluation.
    void pointerChanged(bool clicked);

    // Menus of the notch begin and end tracking (nested menus count).
    void menuBeganTracking();
    void menuEndedTracking();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class PointerEvent { mouseMoved, leftMouseDown, leftMouseUp, leftMouseDragged };

    void construct(QWidget* panel);
    void subscribe();
    void giveKeyboardBack();
    // Whether a clip drag that began in the notch's own window runs now.
    bool ownClipDragRunning() const;
    // Whether the panel's focused widget takes Escape itself.
    bool escapeClaimed(const QKeyEvent& escape) const;
    // The focus moved to `window` (none: to another application): beneath a
    // dialog or tool window of ours that the open notch would cover the
    // panel steps back, and comes to the front again once the focus leaves
    // it or it moves out from under the notch.
    void focusWindowChanged(QWindow* window);
    void updateStacking();
    void hide();
    NotchActivity availableActivity(NotchActivity activity) const;
    double uptime() const;
    std::optional<QPointF> pointerLocation() const;
    Qt::MouseButtons pressedMouseButtons() const;
    std::optional<NotchDisplayReading> displayReading() const;
    bool permissionPending() const;
    bool presentationMode() const;
    bool recordingBusy() const;
    bool compactAgents() const;
    std::optional<PlayingItem> nowPlaying() const;
    bool panelVisible() const;
    bool panelOnActiveSpace() const;
    bool keepsScriptOpen() const;
    bool hasOpenPopover() const;
    // Whether `widget` sits in a pop-up the notch opened (its menus).
    bool inNotchPopup(const QWidget* widget) const;
    void notchPopupEvent(QWidget* popup, QEvent* event);
    // The pointer has not moved since the notch's last menu closed.
    bool heldWhereMenuClosed() const;
    void trace(const QString& text) const;

    quint64 schedule(double delay, std::function<void()> work);
    void cancelWork(quint64& ticket);
    void cancelHoverAndDismiss();

    void applyFrame(const QRectF& frame, double headerHeight, double cutoutWidth);
    // The window's rectangle for what it holds now (m_windowHolds, and the
    // drop zone while it takes part), and the window placed there.
    QRect windowRect() const;
    void placeWindow();
    void applyInputShape();
    void updateMouseAcceptance();
    void updateDragTarget();
    bool dropZoneOpen() const;
    void setLeftButtonDragging(bool dragging);
    void installMonitors();
    void removeMonitors();
    void schedulePoll();
    bool pollWanted() const;
    void pollTick();
    void handlePointer(PointerEvent event);
    void keyboardEvent(const KeyboardMonitorEvent& event);
    bool filesDropped(const QList<QUrl>& urls);
    void clearAudioFeedback();
    void syncActionItems();
    void syncSideAccessibility();
    void compositorSuspensionChanged(const QVariant& object, const QVariantMap& userInfo);
    void notificationPosted(const QString& name, const QVariant& object, const QVariantMap& userInfo);
    void scheduleSpaceRecovery();
    void cancelSpaceRecovery();
    void recoverSpaceIfNeeded();
    void requestSync();
    void updateAudioFeedbackActive();

    DockStore& m_store;
    RecorderServices& m_recorder;
    ClipboardManagerService& m_clipboard;
    QPointer<QWidget> m_dock;
    NotchPreferences& m_preferences;
    OverlayPrivacyController& m_privacy;
    NotchPanelEnvironment m_environment;
    // Stands in when the environment hands in no compositing.
    std::unique_ptr<MemoryWindowCompositing> m_ownCompositing;
    std::shared_ptr<NotchWorkQueue> m_workQueue;
    QPointer<CompanionNotchPanel> m_panel;
    // The panel's address, only ever compared, never followed.
    const QObject* m_panelIdentity = nullptr;
    QPointer<QObject> m_watchedWindow;
    // The window of ours the panel stands beneath; none while it is in front.
    QPointer<QWindow> m_steppedBackFor;
    // Our dialog or tool window that has the focus, and the watch on its
    // place and visibility.
    QPointer<QWindow> m_focusedOwnWindow;
    QList<QMetaObject::Connection> m_focusedWatch;
    bool m_ownsPanel = false;
    std::unique_ptr<NotchPresentation> m_presentation;
    NotchHostingView* m_hostingView = nullptr;
    NotchSurface* m_surface = nullptr;
    NotchFrameAnimator m_frameAnimator;
    std::unique_ptr<NotchActionItemsController> m_actionItems;
    std::unique_ptr<DetachedMusicPanelController> m_detachedMusic;
    std::unique_ptr<NotchAudioFeedbackService> m_audioFeedback;
    // Side views left out of what screen readers see while the notch is open.
    QList<QPointer<QWidget>> m_accessibilityHidden;
    QList<QMetaObject::Connection> m_subscriptions;

    bool m_closed = false;
    bool m_sleeping = false;
    bool m_transitionBlocked = false;
    bool m_spaceRestorePending = false;
    std::optional<double> m_spaceRecoveryDeadline;
    int m_spaceRecoveryAttempts = 0;
    double m_spaceRecoveryNextAttempt = 0;
    quint64 m_spaceRecoveryTimer = 0;
    double m_lastPointerCheck = -1e9;
    quint64 m_pointerPoll = 0;
    std::optional<QPointF> m_lastPointerLocation;
    bool m_monitorsInstalled = false;
    QMetaObject::Connection m_pointerConnection;
    QMetaObject::Connection m_keyboardConnection;
    quint64 m_hoverWork = 0;
    quint64 m_dismissWork = 0;
    quint64 m_copiedWork = 0;
    int m_menuDepth = 0;
    // Watches the application for presses in, and the closing of, the
    // notch's own menus.
    std::unique_ptr<QObject> m_popupWatch;
    // Server times (milliseconds) of the latest presses inside the notch's
    // menus: the desktop's button watch reports the same presses, perhaps
    // only once the menu has closed, and they are no clicks outside.
    QList<quint64> m_menuPressTimes;
    // Where the pointer stood when the notch's last menu closed.
    std::optional<QPointF> m_menuClosedPointer;
    // Server time (milliseconds) of the last click or key the panel's window
    // was given; 0: none yet.
    quint32 m_lastInputTime = 0;
    bool m_quickActionsOpen = false;
    NotchInteraction m_interaction;
    std::optional<double> m_handoffDeadline;
    std::optional<NotchPendingOpen> m_pendingOpen;
    std::optional<NotchGeometry> m_geometry;
    std::optional<NotchGeometry> m_restingGeometry;
    std::optional<NotchGeometry> m_expandedGeometry;
    bool m_nativeDragTargeted = false;
    bool m_approachedFileDrag = false;
    // The left button is held and the pointer moved: a drag may be under way.
    bool m_leftButtonDragging = false;
    NotchDisplayMetrics m_displayMetrics;
    std::optional<NotchDisplayReading> m_display;
    // The room of the open notch on its display, last laid out: when it
    // changes (another display, size or adjustment) the outline jumps.
    std::optional<QRect> m_canvas;
    // The frames (global) the window holds: the one shown at rest, and
    // while the outline moves everything from where it started to where it
    // heads.
    std::optional<QRectF> m_windowHolds;
    std::optional<QRegion> m_appliedInputShape;
    bool m_ignoresMouse = false;
    bool m_syncQueued = false;
    bool m_lastPlayingTitled = false;
    bool m_lastShelfIndicator = false;
    bool m_lastCompactAgents = false;
};

} // namespace pierlane
