#pragma once

// The one registry of the application's floating windows for screen-capture
// privacy, and the presentation-mode switch that takes them all off screen.
//
// Each registered window gets a sharing type: none (left out of captures) or
// read-only (captured normally, every window's default). X11 has no way to
// keep a window out of other programs' captures, so the type is recorded on
// the window (the dynamic property "pierlaneSharingType") for our own
// captures to honour; it asks nothing of the window server.
//
// A window's child windows are the top-level widgets whose parent widget lies
// inside it, or, for a top-level widget without a parent widget, whose native
// window names its native window as transient parent. Each window thus has at
// most one parent window.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace pierlane {

class TeleprompterModel;
class UserDefaults;

enum class WindowSharingType {
    none,     // left out of captures
    readOnly, // captured normally
};

class OverlayPrivacyController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool presentationMode READ presentationMode NOTIFY presentationModeChanged)
    Q_PROPERTY(bool hideNotchFromCapture READ hideNotchFromCapture WRITE setHideNotchFromCapture NOTIFY hideNotchFromCaptureChanged)
    Q_PROPERTY(bool preferCaptureExclusion READ preferCaptureExclusion WRITE setPreferCaptureExclusion NOTIFY preferCaptureExclusionChanged)

public:
    static inline const QString overlayCaptureExclusionKey = QStringLiteral("overlayCaptureExclusion");
    static inline const QString notchCaptureExclusionKey = QStringLiteral("notchCaptureExclusion");
    // The dynamic property that carries a window's sharing type.
    static constexpr const char* sharingTypeProperty = "pierlaneSharingType";

    // Reads the two capture settings (a missing key reads false); touches no
    // window and writes nothing. `teleprompter` is the script reader that
    // presentation mode pauses (not owned); none: there is none to pause.
    explicit OverlayPrivacyController(UserDefaults& defaults, TeleprompterModel* teleprompter = nullptr,
                                      QObject* parent = nullptr);

    bool presentationMode() const { return m_presentationMode; }
    // Switching on pauses the script reader and orders every registered
    // window out; switching off shows nothing again (each owner decides).
    void setPresentationMode(bool on);

    // Both setters store the value on every write and re-apply the sharing
    // rule to every registered window, even when the value is unchanged.
    bool hideNotchFromCapture() const { return m_hideNotchFromCapture; }
    void setHideNotchFromCapture(bool on);
    bool preferCaptureExclusion() const { return m_preferCaptureExclusion; }
    void setPreferCaptureExclusion(bool on);

    // Registers a window (held weakly: it leaves the registry when freed),
    // sets its sharing type and that of its child windows, and orders it out
    // at once while presentation mode is on. A second registration adds
    // nothing, except that `notch` true marks an earlier plain registration
    // as a notch window.
    void registerWindow(QWidget* window, bool notch = false);
    // Registers a window that is left out of captures whatever the settings
    // (the recorder's floating controls, which a take must never show), as
    // registerWindow otherwise.
    void registerExcludedWindow(QWidget* window);

    bool isRegistered(const QWidget* window) const;
    bool isNotchWindow(const QWidget* window) const;
    // The registered windows still alive, in registration order.
    QList<QWidget*> windows() const;
    // The native ids of the registered windows and of their child windows
    // (at any depth) whose sharing type is none and that have a native
    // window: what our own captures leave out. Creates no native window.
    QList<quint32> sharingNoneNativeWindows() const;
    // The native ids of every registered window and of their child windows
    // that have a native window, whatever their sharing type: the
    // application's own floating windows, which text recognition leaves out
    // of what it reads. Creates no native window.
    QList<quint32> registeredNativeWindows() const;
    int registeredWindowCount() const;

    // The sharing type recorded on a window; read-only for a window the
    // registry never touched (or nullptr).
    static WindowSharingType sharingType(const QWidget* window);
    // The window's current child windows (see above).
    static QList<QWidget*> childWindows(const QWidget* window);
    // The window a child window belongs to, or nullptr.
    static QWidget* parentWindow(const QWidget* window);

signals:
    void presentationModeChanged(bool on);
    void hideNotchFromCaptureChanged(bool on);
    void preferCaptureExclusionChanged(bool on);

private:
    void applySharing(QWidget* window, bool inheritedExclusion, QList<const QWidget*>& ancestors);
    // A registered window inside another registered window is judged from the
    // outermost registered one, so that a child of an excluded window stays
    // excluded whatever the order of registration.
    QWidget* sharingRoot(QWidget* window) const;
    void applySharingToAll();
    void withdraw(QWidget* window, QList<const QWidget*>& ancestors);
    void prune();
    // The native ids of the registered windows and their child windows that
    // `wanted` accepts.
    QList<quint32> nativeWindows(bool (*wanted)(const QWidget*)) const;

    UserDefaults& m_defaults;
    TeleprompterModel* m_teleprompter = nullptr;
    bool m_presentationMode = false;
    bool m_hideNotchFromCapture = false;
    bool m_preferCaptureExclusion = false;
    QList<QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_notchWindows;
    QList<QPointer<QWidget>> m_excludedWindows;
};

} // namespace pierlane
