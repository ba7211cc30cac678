/*
 * Draws a 30-minute countdown beside a glass and turns clicks into calls on the productivity
 * service, which holds the deadline. The widget keeps no count of its own: refresh() and
 * paintEvent() each work it out anew through currentCountdown(), and the static functions turn it
 * into sizes, texts and the drawn glass. The ticker and the service's waterDeadlineChanged both
 * lead to refresh(), which updates the texts, starts or stops the ticker and asks for a repaint.
 * The service is held weakly, so its users check for null first.
 */
#include "widgets/WaterWidget.h"

#include "widgets/kit/NativeTypography.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/personal/ProductivityService.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr int waterCycleSeconds = 1800;
constexpr int waterTickMs = 1000;

QFont waterMainFont(double size)
{
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    return font;
}

// Draws `text` in `rect`, shrunk to at most `minimumScale` of the font's size
// when it does not fit.
void drawWaterFittedText(QPainter& painter, const QRectF& rect, QFont font, double minimumScale, const QString& text)
{
    // The font must have been set in pixels, because pixelSize() is -1 for one set in points.
    const double size = font.pixelSize();
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural > rect.width() && natural > 0) {
        // At a minimum scale of 0.8, a 22 pixel text 100 wide in a rect of 85 goes to floor(18.7)
        // = 18. In a rect of 60 the scale stops at 0.8, giving 17, and the elision below cuts what
        // still sticks out.
        const double scale = std::max(minimumScale, rect.width() / natural);
        font.setPixelSize(std::max(1, int(std::floor(size * scale))));
    }
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

// Both branches round the same way, so the count runs on evenly through the deadline: 0.3 seconds
// before it gives 1, the deadline itself and half a second after give 1800, one full second after
// gives 1799.
WaterWidget::Countdown WaterWidget::countdown(const std::optional<QDateTime>& deadline, const QDateTime& at)
{
    if (!deadline)
        return {};
    const double d = double(at.msecsTo(*deadline)) / 1000.0;
    Countdown result;
    result.inactive = false;
    if (d > 0) {
        result.secondsLeft = int(std::min(std::ceil(d), double(waterCycleSeconds)));
    } else {
        // 3610 seconds past the deadline leave 3610 % 1800 = 10, so 1790 are shown. The remainder
        // is at most 1799, so the result never reaches 0.
        const qint64 over = qint64(std::trunc(-d));
        result.secondsLeft = waterCycleSeconds - int(over % waterCycleSeconds);
    }
    return result;
}

// Height and width limits act separately. A face 110 by 60 gets the 16 by 36 glass, the 17 pixel
// text and the short caption; one 200 by 46 gets the 26 by 36 glass but no caption, since that
// needs a height of 48.
WaterWidget::Layout WaterWidget::layout(double width, double height)
{
    Layout result;
    const bool narrow = width < 120;
    result.spacing = narrow ? 5 : 9;
    result.glassWidth = narrow ? 16 : 26;
    result.glassHeight = height < 44 ? 26 : 36;
    result.mainSize = (narrow || height < 70) ? 17 : 22;
    result.caption = height >= 48;
    result.shortCaption = narrow;
    return result;
}

QString WaterWidget::mainText(const Countdown& countdown)
{
    if (countdown.inactive)
        return QStringLiteral("Water");
    return QString::number(countdown.secondsLeft / 60) + QLatin1Char(':')
        + QStringLiteral("%1").arg(countdown.secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

QString WaterWidget::captionText(const Countdown& countdown, bool shortCaption)
{
    if (countdown.inactive)
        return shortCaption ? QStringLiteral("Start") : QStringLiteral("Start · 30 min");
    return shortCaption ? QStringLiteral("30 min") : QStringLiteral("Every 30 min");
}

QString WaterWidget::accessibleLabel(const Countdown& countdown)
{
    return countdown.inactive ? QStringLiteral("Start water reminders every 30 minutes")
                              : QStringLiteral("Restart water reminder");
}

QString WaterWidget::accessibleValue(const Countdown& countdown)
{
    if (countdown.inactive)
        return QStringLiteral("Off");
    return QString::number(countdown.secondsLeft / 60) + QStringLiteral(" minutes, ")
        + QString::number(countdown.secondsLeft % 60) + QStringLiteral(" seconds until next reminder");
}

QString WaterWidget::helpText(bool pending)
{
    return pending ? QStringLiteral("Click to restart the 30-minute timer. Right-click to stop reminders.")
                   : QStringLiteral("Start a water reminder every 30 minutes");
}

void WaterWidget::paintVessel(QPainter& painter, const QRectF& rect, double fraction, bool active, bool dark)
{
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = rect.width();
    const double h = rect.height();
    const QColor cyan = WidgetStyle::cyan();

    QPainterPath outline;
    outline.moveTo(0.12 * w, 2);
    outline.lineTo(0.22 * w, h - 5);
    outline.quadTo(0.23 * w, h - 2, 0.34 * w, h - 2);
    outline.lineTo(0.66 * w, h - 2);
    outline.quadTo(0.77 * w, h - 2, 0.78 * w, h - 5);
    outline.lineTo(0.88 * w, 2);
    outline.closeSubpath();

    painter.fillPath(outline, WidgetStyle::withOpacity(cyan, 0.06));

    if (active) {
        // The water is drawn across the full width, so the clip to the tapering outline keeps it
        // inside the glass. The inner save and restore end the clip before the outline is stroked,
        // which would otherwise lose its outer half.
        painter.save();
        painter.setClipPath(outline);
        // clamp passes NaN through, so a fraction that is not finite is first taken as empty.
        const double p = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
        // In a glass 36 high the surface lies at 33 for 0, 18.5 for 0.5 and 4 for 1, short of the
        // rim at 2.
        const double waterLine = h - 3 - (h - 7) * p;
        const double amplitude = std::min(0.025 * h, 1.0);
        QPainterPath wave;
        wave.moveTo(0, waterLine);
        for (int i = 1; i <= 24; ++i)
            wave.lineTo(i * w / 24, waterLine + amplitude * std::sin(2 * M_PI * i / 24));
        painter.setPen(QPen(WidgetStyle::withOpacity(cyan, 0.85), 0.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(wave);
        QPainterPath body = wave;
        body.lineTo(w, h);
        body.lineTo(0, h);
        body.closeSubpath();
        QLinearGradient gradient(QPointF(0, waterLine), QPointF(0, h));
        gradient.setColorAt(0, WidgetStyle::withOpacity(cyan, 0.28));
        gradient.setColorAt(1, WidgetStyle::withOpacity(cyan, 0.6));
        painter.fillPath(body, gradient);
        painter.restore();
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(WidgetStyle::withOpacity(cyan, active ? 0.7 : 0.4), 1));
    painter.drawPath(outline);

    painter.setPen(QPen(WidgetStyle::withOpacity(WidgetStyle::primary(dark), 0.6), 0.8));
    for (double level : {0.36, 0.54, 0.72})
        painter.drawLine(QPointF(0.62 * w, level * h), QPointF(0.75 * w, level * h));
    painter.restore();
}

WaterWidget::WaterWidget(ProductivityService& tools, double width, double height, QWidget* parent)
    : QWidget(parent)
    , m_tools(&tools)
    , m_width(width)
    , m_height(height)
{
    setObjectName(QStringLiteral("WaterWidget"));
    setCursor(Qt::PointingHandCursor);
    m_ticker = new QTimer(this);
    connect(m_ticker, &QTimer::timeout, this, &WaterWidget::refresh);
    connect(&tools, &ProductivityService::waterDeadlineChanged, this, &WaterWidget::refresh);
    resize(int(std::ceil(width)), int(std::ceil(height)));
    // Before the first show this sets the texts only; the ticker waits for showEvent(), as the
    // widget is not visible yet.
    refresh();
}

WaterWidget::~WaterWidget() = default;

void WaterWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    refresh();
}

QDateTime WaterWidget::shownDate() const
{
    // A snapshot uses the sample date. Otherwise the service's own clock is read, so that the
    // deadline and the time compared with it come from one source.
    if (m_environment.widgetSnapshot)
        return WidgetSampleData::date();
    return m_tools ? m_tools->now() : QDateTime::currentDateTimeUtc();
}

WaterWidget::Countdown WaterWidget::currentCountdown() const
{
    if (!m_tools)
        return {};
    return countdown(m_tools->waterDeadline(), shownDate());
}

std::optional<int> WaterWidget::tickInterval() const
{
    if (!m_tools || !m_environment.widgetLive || m_environment.widgetSnapshot || !m_tools->waterDeadline())
        return std::nullopt;
    return waterTickMs;
}

void WaterWidget::activate()
{
    if (m_tools)
        m_tools->remindWater();
}

void WaterWidget::stopReminders()
{
    if (m_tools)
        m_tools->cancelWater();
}

QMenu* WaterWidget::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The menu may have another parent and outlive this widget, so the action holds a weak
    // pointer. With the menu as context, the connection ends when the menu is destroyed.
    QPointer<WaterWidget> self(this);
    menu->addAction(QStringLiteral("Stop reminders"), menu, [self] {
        if (self)
            self->stopReminders();
    });
    return menu;
}

void WaterWidget::refresh()
{
    const Countdown shown = currentCountdown();
    setToolTip(helpText(m_tools && m_tools->waterDeadline()));
    setAccessibleName(accessibleLabel(shown));
    setAccessibleDescription(accessibleValue(shown));
    if (tickInterval() && isVisible()) {
        // refresh() is the ticker's own slot, and start() on a running timer begins its interval
        // again, so a timer that already runs is left alone.
        if (!m_ticker->isActive())
            m_ticker->start(waterTickMs);
    } else {
        m_ticker->stop();
    }
    update();
}

void WaterWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void WaterWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stopped directly rather than through refresh(), because a minimized window still counts as
    // visible to isVisible().
    m_ticker->stop();
}

void WaterWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void WaterWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once, so the menu has to live on the heap; WA_DeleteOnClose frees it when
    // it closes.
    QMenu* menu = makeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void WaterWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = m_environment.darkAppearance;
    const Countdown shown = currentCountdown();
    // The shape comes from the size given at construction, while the centring below uses the
    // widget's current rect.
    const Layout shape = layout(m_width, m_height);
    const QRectF bounds = rect();

    const QRectF glass(0, bounds.center().y() - shape.glassHeight / 2, shape.glassWidth, shape.glassHeight);
    // The double divisor matters: 900 seconds give 0.5, where an integer division would give 0 for
    // all but 1800.
    paintVessel(painter, glass, shown.inactive ? 0.0 : shown.secondsLeft / double(waterCycleSeconds), !shown.inactive,
                dark);

    const double left = glass.right() + shape.spacing;
    const double width = std::max(0.0, bounds.width() - left);
    const QFont mainFont = waterMainFont(shape.mainSize);
    const QFont captionFont = NativeTypography::caption();
    const double mainHeight = QFontMetricsF(mainFont).height();
    const double captionHeight = shape.caption ? QFontMetricsF(captionFont).height() : 0;
    // The 3 is the gap between the lines. It is counted here and again in the caption's rect, and
    // the two must match for the column to stay centred.
    const double columnHeight = mainHeight + (shape.caption ? 3 + captionHeight : 0);
    const double top = bounds.center().y() - columnHeight / 2;
    painter.setPen(WidgetStyle::primary(dark));
    drawWaterFittedText(painter, QRectF(left, top, width, mainHeight), mainFont, 0.8, mainText(shown));
    if (shape.caption) {
        painter.setPen(WidgetStyle::secondary(dark));
        drawWaterFittedText(painter, QRectF(left, top + mainHeight + 3, width, captionHeight), captionFont, 0.8,
                            captionText(shown, shape.shortCaption));
    }
}

} // namespace pierlane
