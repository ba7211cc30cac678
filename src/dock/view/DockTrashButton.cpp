/*
 * Paints the themed trash icon centred in whatever size the widget gets, and hints a size with
 * room around it.
 */
#include "dock/view/DockTrashButton.h"

#include <QIcon>
#include <QPainter>

#include <cmath>

namespace pierlane {

DockTrashButton::DockTrashButton(UtilityKit* utilities, double iconSize, QWidget* parent)
    : QWidget(parent)
    , m_utilities(utilities)
    , m_iconSize(iconSize)
{
    setObjectName(QStringLiteral("dock-trash"));
    setAccessibleName(QStringLiteral("Trash"));
}

QSize DockTrashButton::sizeHint() const
{
    // Rounded up so the hint never falls short: 20.5 gives a side of 21 and a hint of 34 by 27.
    const int side = int(std::ceil(m_iconSize));
    return QSize(std::max(side + 10, 34), side + 6);
}

void DockTrashButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int side = int(std::round(m_iconSize));
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    QIcon::fromTheme(QStringLiteral("user-trash")).paint(&painter, target);
}

} // namespace pierlane
