#pragma once

// Shows the settings window or the customizer only when the screen under the
// pointer shows an ordinary desktop. A request waits while that screen is
// taken by a full-screen window and is checked again when the desktop, the
// active window, its full-screen state or the screens change; a permission
// request that begins meanwhile discards it. Which check may act is decided by
// revision numbers: every request and every cancellation moves the revision
// on, and each check replaces the one before it.
//
// The screen's state is read off the main thread and handed back; showing and
// telling the user that the window will open later are the owner's two
// actions. The static prepare() places such a window inside a screen's
// available area, clear of the dock along the bottom edge.

#include "foundation/RawValue.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QTimer;
class QWidget;

namespace pierlane {

class AppNotifications;
class DesktopState;
class PermissionSettingsHandoff;
class SerialWorker;

enum class DesktopWindowTarget { settings, customizer };

QString rawValue(DesktopWindowTarget target);
template <> std::optional<DesktopWindowTarget> fromRawValue<DesktopWindowTarget>(const QString& raw);
template <> const std::vector<DesktopWindowTarget>& allCases<DesktopWindowTarget>();

struct DesktopPresentationRequest {
    // The window still to be shown; none when nothing is pending.
    std::optional<DesktopWindowTarget> target;
    qint64 revision = 0;

    bool operator==(const DesktopPresentationRequest&) const = default;
};

// One screen a window can be shown on.
struct DesktopScreen {
    // The screen itself (tests may leave it null).
    QScreen* screen = nullptr;
    // Its geometry in Qt's global coordinates: where the pointer is tested.
    QRect frame;
    // Its frame in the window manager's coordinates: what the probe reads.
    QRect displayFrame;

    bool operator==(const DesktopScreen&) const = default;
};

// What the probe is asked, off the main thread.
struct DesktopProbe {
    QRect screen;
    std::optional<qint64> frontPID;
    // The display for the Space probe; none when unknown.
    std::optional<QRect> display;
};

// The system readers of a presentation; the defaults read the live system.
struct DesktopPresentationEnvironment {
    // The attached screens, the primary one first.
    std::function<QList<DesktopScreen>()> screens;
    // The screen used when the pointer is on none: the one with the focus
    // window, else the primary one.
    std::function<std::optional<DesktopScreen>()> mainScreen;
    std::function<QPoint()> pointer;
    std::function<std::optional<qint64>()> frontmostProcess;
    // Whether a full-screen window takes the screen. Runs off the main
    // thread.
    std::function<bool(const DesktopProbe&)> probe;
    // Announces desktop and active-window changes; not owned. When null no
    // desktop is read: no switch is announced and no window is active.
    DesktopState* desktop = nullptr;
    // Where permission requests are announced (each cancels a pending
    // presentation); not owned. When null no announcement is heard.
    AppNotifications* notifications = nullptr;
    // The trip to the desktop's settings, and the permission focus sessions
    // open on it, during which requests are ignored; not owned. When null
    // nothing holds requests back.
    PermissionSettingsHandoff* permissionHandoff = nullptr;
};

class DesktopWindowPresentation : public QObject {
    Q_OBJECT
public:
    using Show = std::function<void(DesktopWindowTarget target, const DesktopScreen& screen)>;
    using Deferred = std::function<void()>;

    // The second look after a desktop change, once the switch has settled.
    static constexpr int transitionRecheckMs = 600;
    // prepare(): the margin inside the available area, the band above the
    // bottom edge in which a frame counts as the dock, and the least height
    // the area keeps when it is raised above the dock.
    static constexpr int screenInset = 16;
    static constexpr int dockBand = 24;
    static constexpr int minimumAreaHeight = 100;

    // Missing readers of `environment` are filled with the live ones.
    DesktopWindowPresentation(Show show, Deferred deferred, DesktopPresentationEnvironment environment = {},
                              QObject* parent = nullptr);
    ~DesktopWindowPresentation() override;

    // Asks for a window. Ignored during a permission request; otherwise
    // replaces any pending request and checks at once.
    void present(DesktopWindowTarget target);

    const DesktopPresentationRequest& request() const { return m_request; }

    // A permission focus session is open on the permission settings hand-off
    // or the hand-off is under way.
    bool permissionTripInProgress() const;

    // Places `window` on `screen`'s available area, avoiding `avoiding` (the
    // dock panel's frame) when it lies along the bottom edge. A hidden window
    // is shrunk to the area and centred in it; a visible one keeps its place,
    // shrunk and moved only as far as needed to lie inside the area, and is
    // left alone when it already does.
    static void prepare(QWidget* window, QScreen* screen, const std::optional<QRect>& avoiding);
    static void prepare(QWidget* window, const QRect& availableGeometry, const std::optional<QRect>& avoiding);
    // The area a window may take on a screen of that available geometry.
    static QRect allowedArea(const QRect& availableGeometry, const std::optional<QRect>& avoiding);
    // The frame a window with `frame` gets in `area`; none when a visible
    // window stays as it is.
    static std::optional<QRect> placement(const QRect& frame, bool visible, const QRect& area);

    // The live readers; `desktop` must outlive their use.
    static DesktopPresentationEnvironment systemEnvironment(DesktopState& desktop);

private:
    void check();
    void recheckAfterTransition();
    void cancel();
    void watchScreen(QScreen* screen);

    Show m_show;
    Deferred m_deferred;
    DesktopPresentationRequest m_request;
    std::unique_ptr<DesktopState> m_ownDesktop;
    DesktopPresentationEnvironment m_environment;
    QTimer* m_retry = nullptr;
    // Last: destroyed first, so no result arrives during destruction.
    std::unique_ptr<SerialWorker> m_work;
};

} // namespace pierlane
