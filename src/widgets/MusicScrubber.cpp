#include "widgets/MusicScrubber.h"

#include "music/NowPlayingService.h"
#include "widgets/NativeTypography.h"
#include "widgets/WidgetStyle.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pierlane {

namespace {

constexpr double scrubberLineHeight = 3;
constexpr double scrubberTimesWidth = 30;

} // namespace

MusicScrubber::MusicScrubber(NowPlayingService* service, bool showTimes, std::function<void(bool)> hold,
                             bool widgetLive, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_showTimes(showTimes)
    , m_hold(std::move(hold))
    , m_widgetLive(widgetLive)
{
    setObjectName(QStringLiteral("music-scrubber"));
    setAccessibleName(QStringLiteral("Playback position"));
    if (m_service)
        connect(m_service, &NowPlayingService::itemChanged, this, qOverload<>(&QWidget::update));
}

MusicScrubber::~MusicScrubber()
{
    setHolding(false);
}

QString MusicScrubber::timeText(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    return QString::number(whole / 60) + QLatin1Char(':') + QString::number(whole % 60).rightJustified(2, QLatin1Char('0'));
}

QSize MusicScrubber::sizeHint() const
{
    return QSize(80, m_showTimes ? 14 : 8);
}

void MusicScrubber::setHolding(bool holding)
{
    if (holding == m_holding)
        return;
    m_holding = holding;
    if (m_hold)
        m_hold(holding);
}

void MusicScrubber::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setHolding(true);
    event->accept();
}

void MusicScrubber::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setHolding(false);
    event->accept();
}

void MusicScrubber::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setHolding(false);
}

void MusicScrubber::paintEvent(QPaintEvent*)
{
    const std::optional<PlayingItem> item = m_service ? m_service->item() : std::nullopt;
    const double progress = item ? item->progress(QDateTime::currentDateTimeUtc()) : 0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF line(0, (height() - scrubberLineHeight) / 2, width(), scrubberLineHeight);
    if (m_showTimes && item) {
        const double duration = item->duration.value_or(0);
        painter.setFont(NativeTypography::caption());
        painter.setPen(WidgetStyle::secondary(true));
        painter.drawText(QRectF(0, 0, scrubberTimesWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         timeText(progress * duration));
        painter.drawText(QRectF(width() - scrubberTimesWidth, 0, scrubberTimesWidth, height()),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("-") + timeText(duration - progress * duration));
        line.adjust(scrubberTimesWidth + 4, 0, -scrubberTimesWidth - 4, 0);
    }
    const double radius = scrubberLineHeight / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::hover());
    painter.drawRoundedRect(line, radius, radius);
    painter.setBrush(WidgetStyle::withOpacity(WidgetStyle::secondary(true), 0.8));
    painter.drawRoundedRect(QRectF(line.topLeft(), QSizeF(line.width() * progress, line.height())), radius, radius);
}

} // namespace pierlane
