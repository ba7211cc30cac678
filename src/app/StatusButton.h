#pragma once

// The status item where the desktop has no system tray: a small square
// window in the top-right corner of the primary screen's free area that
// shows the brand mark and opens the status menu when clicked (either
// button). It stays above the other windows on every desktop and out of
// taskbars and pagers (StatusWindowRole), never takes the input focus, and
// follows the primary screen as it moves or changes. Its accessible name is
// the brand's, its tooltip the status item's.

#include <QAbstractButton>
#include <QPointer>
#include <QRect>

class QMenu;
class QScreen;

namespace pierlane {

class StatusWindowRole;

class StatusButton : public QAbstractButton {
    Q_OBJECT
public:
    // Side of the square and its distance from the screen's edges, in points.
    static constexpr int sideLength = 28;
    static constexpr int edgeMargin = 4;

    // `role` gives the native window its window-manager role before each
    // show; none leaves it an ordinary window. `menu` is the menu it opens.
    StatusButton(QMenu* menu, StatusWindowRole* role);
    ~StatusButton() override;

    // Where the button sits in a screen's available area: its top-right corner.
    static QRect frameIn(const QRect& available);

    // Opens the menu just below the button, its right edge on the button's.
    void openMenu();

    QSize sizeHint() const override;
    // Gives the window its role again before each show (window managers
    // forget a withdrawn window's state) and moves it to its corner.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void followPrimaryScreen();
    void place();

    QPointer<QMenu> m_menu;
    StatusWindowRole* m_role = nullptr;
    QPointer<QScreen> m_screen;
    QList<QMetaObject::Connection> m_screenConnections;
    bool m_hovered = false;
};

} // namespace pierlane
