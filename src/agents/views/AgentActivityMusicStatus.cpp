#include "agents/views/AgentActivityMusicStatus.h"

#include "agents/AgentActivityService.h"

#include <QPainter>

namespace pierlane {

AgentActivityMusicStatus::AgentActivityMusicStatus(AgentActivityService* service, std::function<void()> open,
                                                   QWidget* parent)
    : QAbstractButton(parent)
    , m_service(service)
    , m_open(std::move(open))
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_open();
    });
}

AgentActivityService* AgentActivityMusicStatus::service() const { return m_service; }

QSize AgentActivityMusicStatus::sizeHint() const { return QSize(102, 26); }

void AgentActivityMusicStatus::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14f), 1));
    painter.setBrush(QColor::fromRgbF(1, 1, 1, isDown() ? 0.14f : (underMouse() ? 0.1f : 0.06f)));
    painter.drawRoundedRect(capsule, radius, radius);
}

} // namespace pierlane
