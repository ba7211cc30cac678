#pragma once

// The one clipboard history window of the process: an ordinary titled,
// resizable dark window whose whole content is the history view. It is made
// on the first show() and kept for the rest of the process, so the view keeps
// its search, category, highlight and open clip across closing; every show()
// brings it forward (restored when minimised) on the desktop the user sees.
// Closing it makes the service forget its selection; its becoming the active
// window is announced ("PierLane.ClipboardManager.becameKey", the window as
// the object), and the view answers by handing its selection back. The frame
// is kept in the user defaults. Registration with the capture-privacy
// registry records the window's sharing type for our own captures: X11 cannot
// keep it out of other programs' captures, and nothing here claims so.
// Main thread only.

#include "clipboard/views/ClipboardManagerView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace pierlane {

class UserDefaults;
class WindowActivation;

struct ClipboardManagerWindowEnvironment {
    // Where the frame is kept; none: not kept.
    UserDefaults* defaults = nullptr;
    // Whether presentation mode keeps our windows off the screen; empty: never.
    std::function<bool()> presentationMode;
    // The capture-privacy registry's registration; empty: none.
    std::function<void(QWidget* window)> registerWindow;
    // What brings the window back to the user on every show(); none: Qt's
    // own requests only.
    WindowActivation* activation = nullptr;
    // What the history view uses.
    ClipboardManagerViewEnvironment view;
};

class ClipboardManagerWindowController : public QObject {
    Q_OBJECT

public:
    static inline const QString frameKey = QStringLiteral("PierLane.ClipboardManager.Frame");
    static inline const QString identifier = QStringLiteral("PierLane.ClipboardManager");
    static inline const QString title = QStringLiteral("Clipboard");
    static constexpr int contentWidth = 1080;
    static constexpr int contentHeight = 580;
    static constexpr int minimumWidth = 520;
    static constexpr int minimumHeight = 460;

    // `service` outlives the controller.
    explicit ClipboardManagerWindowController(ClipboardManagerService& service,
                                              ClipboardManagerWindowEnvironment environment = {},
                                              QObject* parent = nullptr);
    ~ClipboardManagerWindowController() override;

    // Opens the window, or brings it forward; nothing in presentation mode.
    void show();

    // The window once made; none before the first show().
    QWidget* window() const { return m_window; }
    ClipboardManagerView* view() const { return m_view; }

    // The frame as the user defaults keep it: "x y width height".
    static QString frameText(const QRect& frame);
    static std::optional<QRect> frameFromText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void saveFrame() const;
    void windowWillClose();
    void windowDidBecomeKey();

    ClipboardManagerService& m_service;
    ClipboardManagerWindowEnvironment m_environment;
    QPointer<QWidget> m_window;
    ClipboardManagerView* m_view = nullptr;
};

} // namespace pierlane
