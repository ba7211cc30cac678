#pragma once

// The window of everything that floats at the top of the display in the
// notch's style: the notch itself, its side action items and the detached
// music player. It is frameless, transparent, kept above other windows and
// on every desktop, and never placed by the window manager: the window is
// override-redirect, so its frame stays exactly where the owner puts it, even
// over the top edge where panels would push an ordinary window down.
//
// It never takes the keyboard focus on its own. It becomes the focused window
// only when its owner allows keyboard input (`acceptsKeyboard`), presentation
// mode is off and no permission request or trip to the desktop's settings is
// under way, so the user's application keeps the keyboard meanwhile. While
// presentation mode is on, the panel refuses every request to come to the
// front; ordering it out always works, so the mode can always take it off
// screen. The panel holds no content logic; its owners set its content and
// frame.

#include <QWidget>

#include <functional>

namespace pierlane {

class PermissionSettingsHandoff;

class CompanionNotchPanel : public QWidget {
    Q_OBJECT

public:
    enum class Ordering { above, below, out };

    // `handoff` is the trip to the desktop's settings that counts as a
    // pending permission request when permissionPending is not set.
    explicit CompanionNotchPanel(PermissionSettingsHandoff& handoff, QWidget* parent = nullptr);

    // The owner allows the panel to take the keyboard focus (the notch sets
    // it while expanded).
    bool acceptsKeyboard() const { return m_acceptsKeyboard; }
    void setAcceptsKeyboard(bool accepts) { m_acceptsKeyboard = accepts; }

    // Whether the panel may become the focused window now.
    bool canBecomeKey() const;
    // Never the application's main window.
    bool canBecomeMain() const { return false; }
    // The frame is never moved to keep it below a panel or the top edge.
    QRect constrainFrameRect(const QRect& frame) const { return frame; }

    // Shows the panel in front of other windows without activating the
    // application; ignored while presentation mode is on.
    void orderFrontRegardless();
    void orderFront();
    // As orderFront(), then takes the keyboard focus when canBecomeKey().
    void makeKeyAndOrderFront();
    // Out always passes; above and below are ignored while presentation mode
    // is on.
    void order(Ordering ordering);
    void orderOut() { order(Ordering::out); }
    // Gives the keyboard focus back when the panel holds it.
    void resignKey();
    bool isKeyWindow() const;

    // Readers of the application state the rules above depend on; the owner
    // installs them. Unset: presentation mode is off; a permission request is
    // pending while a permission focus session is open or the settings
    // hand-off is under way.
    std::function<bool()> presentationMode;
    std::function<bool()> permissionPending;

    bool presentationModeOn() const { return presentationMode && presentationMode(); }
    bool permissionRequestPending() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    PermissionSettingsHandoff& m_handoff;
    bool m_acceptsKeyboard = false;
};

} // namespace pierlane
