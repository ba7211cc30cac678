#include "app/StatusButton.h"

#include "widgets/kit/PierLaneBrand.h"
#include "widgets/kit/PierLaneLogo.h"
#include "platform/StatusWindowRole.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace pierlane {

namespace {

// The share of the button's side the mark takes.
constexpr qreal statusButtonMarkShare = 0.68;

} // namespace

StatusButton::StatusButton(QMenu* menu, StatusWindowRole* role)
    : QAbstractButton(nullptr)
    , m_menu(menu)
    , m_role(role)
{
    // An ordinary managed window without a frame that never takes the focus
    // and is not activated when shown.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    const MenuBarImage image = PierLaneBrand::menuBarImage();
    setWindowTitle(image.accessibilityDescription);
    setAccessibleName(image.accessibilityDescription);
    setObjectName(QStringLiteral("status-item"));
    setFixedSize(sideLength, sideLength);
    connect(this, &QAbstractButton::clicked, this, &StatusButton::openMenu);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::primaryScreenChanged, this, &StatusButton::followPrimaryScreen);
    followPrimaryScreen();
}

StatusButton::~StatusButton() = default;

QRect StatusButton::frameIn(const QRect& available)
{
    return {available.x() + available.width() - edgeMargin - sideLength, available.y() + edgeMargin, sideLength,
            sideLength};
}

QSize StatusButton::sizeHint() const
{
    return {sideLength, sideLength};
}

void StatusButton::openMenu()
{
    if (!m_menu)
        return;
    const QSize menuSize = m_menu->sizeHint();
    const QPoint below = mapToGlobal(QPoint(width(), height()));
    m_menu->popup(QPoint(below.x() - menuSize.width(), below.y()));
}

void StatusButton::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        place();
        winId();
        if (m_role && windowHandle())
            m_role->apply(*windowHandle());
    }
    QAbstractButton::setVisible(visible);
}

void StatusButton::followPrimaryScreen()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_screenConnections))
        disconnect(connection);
    m_screenConnections.clear();
    m_screen = QGuiApplication::primaryScreen();
    if (m_screen) {
        m_screenConnections.append(
            connect(m_screen, &QScreen::availableGeometryChanged, this, &StatusButton::place));
        m_screenConnections.append(connect(m_screen, &QScreen::geometryChanged, this, &StatusButton::place));
    }
    place();
}

void StatusButton::place()
{
    if (!m_screen)
        return;
    const QRect frame = frameIn(m_screen->availableGeometry());
    if (geometry() != frame)
        setGeometry(frame);
}

void StatusButton::paintEvent(QPaintEvent*)
{
    // An opaque plate: without a compositor a translucent corner would show
    // as black.
    QPainter painter(this);
    QColor fill = palette().color(QPalette::Window);
    if (isDown())
        fill = fill.darker(118);
    else if (m_hovered)
        fill = fill.darker(106);
    painter.fillRect(rect(), fill);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const qreal side = sideLength * statusButtonMarkShare;
    const QRectF mark((width() - side) / 2, (height() - side) / 2, side, side);
    PierLaneLogo::paint(painter, mark, palette().color(QPalette::WindowText));
}

void StatusButton::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    openMenu();
}

void StatusButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StatusButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace pierlane
