#pragma once

// The invisible button laid over each application icon of the dock. A plain
// click opens the application; a right click, a Ctrl+click or the
// accessibility action "show menu" pops up the application's menu. It tells
// its owner when a plain click is pressed and released (press feedback) and
// when its menu is open (to keep the dock revealed). It draws nothing: the
// icon underneath shows through.

#include <QAbstractButton>
#include <QMenu>
#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

class DockMotionTrace;

class AppIconButton : public QAbstractButton {
    Q_OBJECT
public:
    using OpenApp = std::function<void()>;
    // Builds the menu to show; called anew each time a menu is shown. The
    // button owns the menu until it has closed.
    using MakeMenu = std::function<std::unique_ptr<QMenu>()>;
    using Flag = std::function<void(bool)>;

    // `motionTrace`: where the presses are traced (none: not traced); it
    // must outlive the button.
    explicit AppIconButton(QWidget* parent = nullptr, const DockMotionTrace* motionTrace = nullptr);

    // Runs when the button is clicked.
    OpenApp openApp;
    MakeMenu makeMenu;
    // Told true just before a menu shows and false once it has closed.
    Flag menuVisibility;
    // Told true when a plain click starts and false when its tracking ends.
    Flag pressChanged;

    // Accessible name and tooltip.
    void setTitle(const QString& title);
    QString title() const { return m_title; }

    // The size hint is left open: the button takes the size it is given.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Pops the menu up at the bottom middle of the button; false (and nothing
    // shown) without makeMenu. Used by the accessibility action.
    bool accessibilityPerformShowMenu();

    // The button's size as the trace lines write it: "(44.0, 50.0)".
    static QString frameText(const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The menu opens on the right press itself; the context-menu request the
    // window system sends after that press ends here, so that the dock behind
    // the icon does not open a menu of its own as well.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void activateApp();
    void showMenu(const QPoint& globalPosition);
    void leftDown(QMouseEvent* event, int clickCount);
    void endPress();

    const DockMotionTrace* m_motionTrace;
    QString m_title;
    bool m_tracking = false;
    int m_clickCount = 0;
    quint64 m_lastClickTimestamp = 0;
};

// The title and the four actions of one icon's button, applied together on
// every update of the icon, so that a click always runs the latest actions.
struct NativeAppActionButton {
    QString title;
    AppIconButton::OpenApp open;
    AppIconButton::MakeMenu menu;
    AppIconButton::Flag menuVisibility;
    AppIconButton::Flag pressChanged;

    // A new button carrying these values, tracing its presses to
    // `motionTrace` (none: not traced).
    AppIconButton* make(QWidget* parent, const DockMotionTrace* motionTrace = nullptr) const;
    // Replaces the button's title and actions with these.
    void apply(AppIconButton& button) const;
};

} // namespace pierlane
