/*
 * Shows one of three faces, or nothing, chosen by the static layout() from kind, size and
 * progress. The constructor calls rebuild(), which creates the single child view that the shape
 * needs, and place() positions it on each resize. paintEvent() adds the texts and trend line
 * beside that child, reading their position from the child's geometry, so place() must have run
 * first. Later progress changes update the existing ring instead of building a new one.
 */
#include "widgets/MetricWidget.h"

#include "widgets/kit/MetricRing.h"
#include "widgets/kit/Readout.h"
#include "widgets/kit/Sparkline.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double metricTextsSpacing = 4;

// Measuring and painting both go through here; a text must use the same size and weight in both,
// or the space reserved for it no longer fits.
QFont metricWidgetFont(const QFont& base, int size, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

} // namespace

// The function-local static lives until the program ends, so callers may hold the reference.
const std::vector<double>& MetricWidget::sampleHistory()
{
    static const std::vector<double> history{4, 6, 5, 15, 16, 14, 30, 27, 34, 18, 16, 6, 9, 7, 12, 11};
    return history;
}

const std::vector<double>& MetricWidget::trendLine()
{
    static const std::vector<double> trend{3, 5, 4, 9, 7, 8, 13, 12, 17, 18};
    return trend;
}

// An empty result also tells layout() that the kind has no resource face, so giving another kind a
// value here moves it to that shape.
std::optional<double> MetricWidget::sampleValue(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::battery:
        return 78;
    case WidgetKind::cpu:
        return 34;
    case WidgetKind::memory:
        return 61;
    default:
        return std::nullopt;
    }
}

std::optional<MetricWidget::Demo> MetricWidget::demo(WidgetKind kind)
{
    if (kind == WidgetKind::revenue)
        return Demo{QStringLiteral("$12,450"), QStringLiteral("net revenue · demo"), QStringLiteral("+12.8%")};
    if (kind == WidgetKind::visitors)
        return Demo{QStringLiteral("1.2M"), QStringLiteral("visitors · demo"), QStringLiteral("+8.4%")};
    return std::nullopt;
}

// Pure function of its arguments. The tests run in order, resource, activity, then demo, and a
// kind that matches none keeps Shape::empty. Each shape fills its own optional, which rebuild()
// relies on when it dereferences them.
MetricWidget::Layout MetricWidget::layout(WidgetKind kind, const WidgetMetrics& metrics, int progress)
{
    const double h = metrics.height;
    const double w = metrics.width;
    const bool compact = h < compactHeight;
    Layout result;
    if (const std::optional<double> value = sampleValue(kind)) {
        result.shape = Layout::Shape::resource;
        ResourceWidgetFace face;
        face.kind = kind;
        face.value = value;
        face.maximum = 100;
        face.history = sampleHistory();
        face.charging = false;
        face.sample = true;
        face.metrics = metrics;
        result.resource = face;
    } else if (kind == WidgetKind::activity) {
        result.shape = Layout::Shape::activity;
        result.ringValue = progress;
        result.ringText = QString::number(progress);
        // Height limits the ring on a compact face and width on a tall one: height 30 gives 26,
        // height 60 gives 34, and a tall face 60 wide gives 36. Below a height of 4 the result is
        // negative; rebuild() raises it to 0.
        result.ringDiameter = compact ? std::min(h - 4, 34.0) : std::min(w - 24, 50.0);
        // Needs both a tall face and a width of at least 115; otherwise the ring stands alone and
        // is centred by itself.
        result.activityTexts = h >= compactHeight && w >= activityTextsWidth;
    } else if (const std::optional<Demo> figures = demo(kind)) {
        result.shape = Layout::Shape::demo;
        result.demo = figures;
        result.readoutSize = compact ? 17 : 24;
        result.trend = h >= compactHeight;
    }
    return result;
}

MetricWidget::MetricWidget(WidgetKind kind, const WidgetMetrics& metrics, int progress,
                           AppNotifications& notifications, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_metrics(metrics)
    , m_progress(progress)
    , m_notifications(notifications)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt applies this to the children too, so clicks on the ring, readout or resource view go to
    // whatever lies beneath this widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    rebuild();
}

void MetricWidget::setProgress(int progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    // Progress affects only ringValue and ringText, never the diameter or the choice of texts, so
    // no new placement is needed.
    m_layout = layout(m_kind, m_metrics, m_progress);
    if (m_ring) {
        m_ring->setValue(m_layout.ringValue, activityMaximum);
        m_ring->setText(m_layout.ringText);
    }
    setAccessibleDescription(m_layout.ringText);
    update();
}

void MetricWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    // At most one of the three children exists, the one for the current shape. The closing
    // update() is for the texts painted by this widget itself.
    if (m_resource)
        m_resource->setEnvironment(environment);
    if (m_ring)
        m_ring->setEnvironment(environment);
    if (m_readout)
        m_readout->setEnvironment(environment);
    update();
}

// Adds a child without removing an earlier one, so it is meant to run once, from the constructor.
void MetricWidget::rebuild()
{
    m_layout = layout(m_kind, m_metrics, m_progress);
    switch (m_layout.shape) {
    case Layout::Shape::resource:
        m_resource = new ResourceWidgetFaceView(*m_layout.resource, m_notifications, this);
        break;
    case Layout::Shape::activity:
        m_ring = new MetricRing(m_layout.ringValue, activityMaximum, m_layout.ringText, WidgetStyle::green(),
                                std::max(m_layout.ringDiameter, 0.0), std::nullopt, this);
        setAccessibleName(title(m_kind));
        setAccessibleDescription(m_layout.ringText);
        break;
    case Layout::Shape::demo:
        m_readout = new Readout(m_layout.demo->figure, m_layout.demo->caption, m_layout.readoutSize, this);
        setAccessibleName(m_layout.demo->caption);
        setAccessibleDescription(m_layout.demo->figure);
        break;
    case Layout::Shape::empty:
        break;
    }
    // Uses the size the widget has at this moment; resizeEvent() repeats it when the real size
    // arrives.
    place();
}

double MetricWidget::activityTextsWidthNeeded() const
{
    const double of = QFontMetricsF(metricWidgetFont(font(), 12, QFont::Medium)).horizontalAdvance(QStringLiteral("of 5"));
    const double today = QFontMetricsF(metricWidgetFont(font(), 10, QFont::Normal)).horizontalAdvance(QStringLiteral("Today"));
    // Takes the wider of the two texts and rounds up, so that neither is cut by a fraction of a
    // pixel.
    return std::ceil(std::max(of, today));
}

double MetricWidget::changeHeight() const { return QFontMetricsF(metricWidgetFont(font(), 10, QFont::Medium)).height(); }

QRectF MetricWidget::activityTextsRect() const
{
    if (!m_ring || !m_layout.activityTexts)
        return {};
    const double textsHeight = QFontMetricsF(metricWidgetFont(font(), 12, QFont::Medium)).height() + metricTextsSpacing +
                               QFontMetricsF(metricWidgetFont(font(), 10, QFont::Normal)).height();
    // QRect::right() is the last pixel inside, hence the + 1. A ring at x 20 and 50 wide has
    // right() 69, so the texts start at 70 + 10 = 80.
    return QRectF(m_ring->geometry().right() + 1 + activitySpacing, (height() - textsHeight) / 2,
                  activityTextsWidthNeeded(), textsHeight);
}

QRectF MetricWidget::trendRect() const
{
    if (!m_readout || !m_layout.trend)
        return {};
    // The stack is the change line, a gap of 7 and the 18 high trend; a change line of 12 makes
    // 37. It is measured upwards from the readout's bottom edge, so the two stay level at the
    // foot.
    const double stackHeight = changeHeight() + trendSpacing + trendHeight;
    const QRect readout = m_readout->geometry();
    return QRectF(readout.right() + 1 + demoSpacing, readout.bottom() + 1 - stackHeight, trendWidth, stackHeight);
}

void MetricWidget::place()
{
    const double w = width();
    const double h = height();
    if (m_resource)
        m_resource->setGeometry(rect());
    if (m_ring) {
        const QSize ring = m_ring->sizeHint();
        // Ring and texts are centred as one group: in a width of 160, a ring of 50 with texts 30
        // wide totals 90 and starts at x 35.
        const double texts = m_layout.activityTexts ? activitySpacing + activityTextsWidthNeeded() : 0;
        const double total = ring.width() + texts;
        m_ring->setGeometry(int(std::lround((w - total) / 2)), int(std::lround((h - ring.height()) / 2)), ring.width(),
                            ring.height());
    }
    if (m_readout) {
        const QSize readout = m_readout->sizeHint();
        const double trend = m_layout.trend ? demoSpacing + trendWidth : 0;
        // The taller of readout and trend stack is what gets centred vertically, so neither pushes
        // the other off centre.
        const double stackHeight = m_layout.trend ? std::max<double>(readout.height(), changeHeight() + trendSpacing + trendHeight)
                                                  : readout.height();
        // The readout gives way (its texts elide) when the face is too narrow
        // for both.
        const int readoutWidth = std::max(0, std::min(readout.width(), int(std::floor(w - trend))));
        const double total = readoutWidth + trend;
        // Bottom-aligned with the trend stack.
        const double bottom = (h + stackHeight) / 2;
        // With height 80 and a stack of 40 the bottom is 60, so a readout 34 high starts at 26.
        // The lower limit of 0 matters when even the trend's 60 does not fit: at width 50 the
        // readout shrinks to 0 and the left edge would otherwise be -5.
        m_readout->setGeometry(int(std::lround(std::max((w - total) / 2, 0.0))),
                               int(std::lround(bottom - readout.height())), readoutWidth, readout.height());
    }
}

void MetricWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MetricWidget::paintEvent(QPaintEvent*)
{
    // The resource face is drawn wholly by its child, and the empty shape has nothing to draw.
    if (m_layout.shape != Layout::Shape::activity && m_layout.shape != Layout::Shape::demo)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_environment.darkAppearance;
    if (m_layout.activityTexts) {
        const QRectF texts = activityTextsRect();
        const QFont of = metricWidgetFont(font(), 12, QFont::Medium);
        const QFont today = metricWidgetFont(font(), 10, QFont::Normal);
        const double ofHeight = QFontMetricsF(of).height();
        painter.setFont(of);
        painter.setPen(WidgetStyle::primary(dark));
        painter.drawText(QRectF(texts.left(), texts.top(), texts.width(), ofHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("of 5"));
        painter.setFont(today);
        painter.setPen(WidgetStyle::secondary(dark));
        // What remains of the rectangle after the first line and the gap is exactly the height
        // activityTextsRect() added for this font.
        painter.drawText(QRectF(texts.left(), texts.top() + ofHeight + metricTextsSpacing, texts.width(),
                                texts.height() - ofHeight - metricTextsSpacing),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Today"));
    }
    if (m_layout.trend && m_layout.demo) {
        const QRectF stack = trendRect();
        const QFont change = metricWidgetFont(font(), 10, QFont::Medium);
        const double changeLine = changeHeight();
        painter.setFont(change);
        painter.setPen(WidgetStyle::green());
        // The box is twice the trend's width and reaches to the left, ending at the same right
        // edge. A change text wider than 48 therefore grows leftwards instead of being cut.
        painter.drawText(QRectF(stack.left() - trendWidth, stack.top(), 2 * trendWidth, changeLine),
                         Qt::AlignRight | Qt::AlignVCenter, m_layout.demo->change);
        QPen pen(WidgetStyle::withOpacity(WidgetStyle::green(), 0.8), trendLineWidth);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // drawPath() also fills with the current brush, so none is set and the trend stays a bare
        // line.
        painter.setBrush(Qt::NoBrush);
        // Only the lowest 18 of the stack go to the line; the gap and the change text take the
        // rest above it.
        painter.drawPath(Sparkline{trendLine()}.path(
            QRectF(stack.left(), stack.bottom() - trendHeight, trendWidth, trendHeight)));
    }
}

} // namespace pierlane
