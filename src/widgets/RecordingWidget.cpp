/*
 * Draws a recording face in one row: state and time painted at the left, level bars in the middle,
 * round controls at the right. The service's signals drive it. Recording, time and status changes
 * run refresh, which swaps the controls if needed, lays out the row and then feeds the strip;
 * level changes go straight to refreshLevels. A click just calls the service, and the face follows
 * when the service signals. Widths depend on one another: the state column and the controls are
 * measured first and the strip takes what lies between them.
 */
#include "widgets/RecordingWidget.h"

#include "widgets/kit/CircularControl.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/personal/ProductivityService.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr int recordingMeterEaseMs = 100;
constexpr double recordingGlyphSize = 5;
constexpr double recordingGlyphSpacing = 4;
constexpr double recordingShrinkFloor = 0.7;

QFont recordingTimeFont(double size)
{
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    return font;
}

// The state column: one accessibility element for the state and the time.
class RecordingStateColumn : public QWidget {
public:
    // Paints nothing: the face draws the text itself, and this child carries the accessible name
    // and description that refresh sets. Hover and clicks pass through to the face.
    explicit RecordingStateColumn(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("recording-state"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

} // namespace

// MARK: - Level strip

RecordingLevelStrip::RecordingLevelStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recording-level-strip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Runs a bare 0 to 1 progress. The heights are blended in shownHeights, so one animation
    // serves any number of bars.
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(recordingMeterEaseMs);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

int RecordingLevelStrip::barCount(double width)
{
    // Non-finite and non-positive widths still give one bar, so the count can be divided by. A
    // width of 50 gives 12 bars, 3 gives 1, and 100 stops at maxBars.
    if (!std::isfinite(width) || width <= 0)
        return 1;
    return std::clamp(int(std::floor(width * 0.25)), 1, maxBars);
}

double RecordingLevelStrip::barWidth(double width, int bars)
{
    bars = std::max(bars, 1);
    // There is one gap fewer than there are bars: 80 wide with 20 bars gives (80 - 38) / 20 = 2.1.
    return std::max(0.0, (width - barSpacing * (bars - 1)) / bars);
}

QList<double> RecordingLevelStrip::barHeights(const QList<double>& levels, bool capturing, double width, double height)
{
    const int n = barCount(width);
    QList<double> heights(n, 2.0);
    if (!capturing)
        return heights;
    // With 30 samples and 20 bars the first bar shows sample 10. With fewer samples than bars the
    // start is 0: the samples fill the leading bars and the rest stay at 2.
    const qsizetype first = std::max<qsizetype>(0, levels.size() - n);
    for (int index = 0; index < n; ++index) {
        const qsizetype at = first + index;
        double v = at < levels.size() ? levels.at(at) : 0.0;
        // The finite test is needed beside the clamp, which would pass NaN through unchanged.
        v = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
        // In a strip 34 high a sample of 1.0 gives 28 and 0.5 gives 14, while 0.05 gives 1.4 and
        // is raised to 2.
        heights[index] = std::max(2.0, v * (height - 6));
    }
    return heights;
}

void RecordingLevelStrip::setLevels(const QList<double>& levels, bool capturing, bool animated)
{
    // The face also calls this for time and status changes; returning on equal input keeps those
    // calls from restarting the ease.
    if (levels == m_levels && capturing == m_capturing)
        return;
    // Must be read before the new samples are stored, since shownHeights works from the current
    // ones. In mid-ease it yields the blended heights, so the next ease starts from what is on
    // screen without a jump.
    m_from = shownHeights();
    m_levels = levels;
    m_capturing = capturing;
    m_animation->stop();
    if (animated && m_from.size() == barCount(width())) {
        m_progress = 0;
        m_animation->start();
    } else {
        // Progress 1 makes shownHeights return the targets directly.
        m_progress = 1;
    }
    update();
}

void RecordingLevelStrip::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    update();
}

QList<double> RecordingLevelStrip::shownHeights() const
{
    const QList<double> target = barHeights(m_levels, m_capturing, width(), height());
    // A resize during an ease can change the number of bars. The old heights then no longer match
    // bar for bar, and the targets are shown at once.
    if (m_progress >= 1 || m_from.size() != target.size())
        return target;
    QList<double> heights = target;
    // The easing curve is already in the progress, so a linear blend is enough: from 2 to 14 at
    // 0.25 gives 5.
    for (qsizetype i = 0; i < heights.size(); ++i)
        heights[i] = m_from.at(i) + (target.at(i) - m_from.at(i)) * m_progress;
    return heights;
}

void RecordingLevelStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const QColor guide = WidgetStyle::withOpacity(WidgetStyle::secondary(m_dark), 0.16);
    painter.fillRect(QRectF(0, 0, w, 0.5), guide);
    painter.fillRect(QRectF(0, h - 0.5, w, 0.5), guide);

    const QList<double> heights = shownHeights();
    const int n = int(heights.size());
    const double bar = barWidth(w, n);
    const QColor fill = m_capturing ? WidgetStyle::withOpacity(WidgetStyle::red(), 0.8)
                                    : WidgetStyle::withOpacity(WidgetStyle::secondary(m_dark), 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    for (int index = 0; index < n; ++index) {
        // In a strip lower than 2 points the minimum bar would otherwise be taller than the strip.
        const double barHeight = std::min(heights.at(index), h);
        const QRectF rect(index * (bar + barSpacing), (h - barHeight) / 2, bar, barHeight);
        // Half the shorter side rounds the ends fully: a bar 2.1 by 14 gets a radius of 1.05.
        const double radius = std::min(rect.width(), rect.height()) / 2;
        painter.drawRoundedRect(rect, radius, radius);
    }
}

// MARK: - Face

RecordingWidget::Layout RecordingWidget::layout(double height)
{
    Layout result;
    // The two thresholds make three cases: below 44 compact with state and time closed up, from 44
    // to below 70 compact with the gap, and from 70 full size.
    result.stateSpacing = height < 44 ? 0 : 3;
    const bool compact = height < 70;
    result.timeSize = compact ? 17 : 23;
    result.stripHeight = compact ? 22 : 34;
    result.recordSize = compact ? 26 : 30;
    return result;
}

QString RecordingWidget::stateLabel(bool recording, bool paused, double time)
{
    // The paused flag counts only during a recording. When idle, a time above 0 is what tells a
    // finished take from a fresh start.
    if (recording)
        return paused ? QStringLiteral("Paused") : QStringLiteral("Recording");
    return time > 0 ? QStringLiteral("Last take") : QStringLiteral("Ready");
}

QString RecordingWidget::timeText(double seconds)
{
    // Negative and non-finite times become 0 before the integer conversion, which is undefined for
    // NaN. Fractions are dropped, not rounded: 65.9 gives 65 and shows as 1:05.
    const double x = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const qint64 k = qint64(std::trunc(x));
    return QString::number(k / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(k % 60, 2, 10, QLatin1Char('0'));
}

QString RecordingWidget::meterValueText(const QList<double>& levels, bool active)
{
    if (!active)
        return {};
    // An active meter without samples reads 0 percent, unlike an inactive one, which gives an
    // empty text.
    double last = levels.isEmpty() ? 0.0 : levels.last();
    last = std::isfinite(last) ? std::clamp(last, 0.0, 1.0) : 0.0;
    return QString::number(int(std::trunc(last * 100))) + QStringLiteral(" percent");
}

QString RecordingWidget::helpText(const std::optional<QString>& status)
{
    if (status && !status->isEmpty())
        return *status;
    return QStringLiteral("Recordings save to Music/PierLane Recordings");
}

RecordingWidget::RecordingWidget(ProductivityService& tools, double width, double height, QWidget* parent)
    : QWidget(parent)
    , m_tools(&tools)
    , m_width(width)
    , m_height(height)
{
    setObjectName(QStringLiteral("RecordingWidget"));
    // Both children must exist before refresh runs, because it uses them without a null check.
    m_state = new RecordingStateColumn(this);
    m_strip = new RecordingLevelStrip(this);
    connect(&tools, &ProductivityService::recordingChanged, this, &RecordingWidget::refresh);
    connect(&tools, &ProductivityService::recordingTimeChanged, this, &RecordingWidget::refresh);
    connect(&tools, &ProductivityService::statusChanged, this, &RecordingWidget::refresh);
    connect(&tools, &ProductivityService::levelsChanged, this, &RecordingWidget::refreshLevels);
    resize(int(std::ceil(width)), int(std::ceil(height)));
    // The signals report changes, so the state at construction has to be read here.
    refresh();
}

RecordingWidget::~RecordingWidget() = default;

void RecordingWidget::setEnvironment(const WidgetEnvironment& environment)
{
    // Stored first, because refresh may build controls from m_environment and animatesMeter reads
    // it.
    m_environment = environment;
    for (CircularControl* control : {m_record, m_pause, m_stop})
        if (control)
            control->setEnvironment(environment);
    m_strip->setDark(environment.darkAppearance);
    refresh();
}

bool RecordingWidget::meteringActive() const
{
    return m_tools && m_tools->recording() && !m_tools->recordingPaused();
}

bool RecordingWidget::animatesMeter() const
{
    // Pausing makes this false, so the bars drop to their flat height at once instead of easing.
    return m_environment.widgetLive && !m_environment.widgetSnapshot && !m_environment.reduceMotion
        && meteringActive();
}

double RecordingWidget::controlsWidth() const
{
    // Two controls need 26 + 4 + 28 = 58 points; the single record button needs 26 or 30, by
    // height.
    if (m_tools && m_tools->recording())
        return pauseSize + controlSpacing + stopSize;
    return layout(m_height).recordSize;
}

double RecordingWidget::stateColumnWidth() const
{
    if (!m_tools)
        return stateMinWidth;
    const Layout shape = layout(m_height);
    // The width follows the texts and can change with the time, as when 9:59 becomes 10:00, which
    // is why refresh places the children on each call.
    const QString label = stateLabel(m_tools->recording(), m_tools->recordingPaused(), m_tools->recordingTime());
    const double labelWidth = recordingGlyphSize + recordingGlyphSpacing
        + QFontMetricsF(NativeTypography::caption()).horizontalAdvance(label);
    const double timeWidth =
        QFontMetricsF(recordingTimeFont(shape.timeSize)).horizontalAdvance(timeText(m_tools->recordingTime()));
    // The time may shrink to 0.7 of its size before the meter gives way.
    const double room = std::max(stateMinWidth, m_width - rowSpacing * 2 - stripMinWidth - controlsWidth());
    // A face 200 wide leaves 200 - 16 - 24 - 58 = 102 for the column while recording. At 130 wide
    // the remaining 32 is raised to stateMinWidth.
    return std::clamp(std::max(labelWidth, timeWidth), stateMinWidth, std::max(stateMinWidth, room));
}

QRectF RecordingWidget::stateColumnRect() const
{
    return QRectF(0, 0, stateColumnWidth(), m_height);
}

void RecordingWidget::rebuildControls()
{
    if (!m_tools)
        return;
    const bool recording = m_tools->recording();
    const bool paused = m_tools->recordingPaused();
    // The optionals start empty and equal neither true nor false, so the first call builds. While
    // idle the paused flag is ignored, as the record button does not depend on it.
    if (m_controlsShowRecording == recording && (!recording || m_controlsShowPaused == paused))
        return;
    m_controlsShowRecording = recording;
    m_controlsShowPaused = paused;
    delete m_record;
    delete m_pause;
    delete m_stop;
    // Null marks a control that does not exist, here and in placeChildren. Pointers handed out by
    // the accessors end with the deletes above, so callers must not keep them across a state
    // change.
    m_record = m_pause = m_stop = nullptr;
    const bool dark = m_environment.darkAppearance;
    // The click handlers hold a guarded copy, so a click after the service is destroyed does
    // nothing.
    QPointer<ProductivityService> tools = m_tools;
    if (!recording) {
        m_record = new CircularControl(QStringLiteral("record.circle"), QStringLiteral("Record audio"),
                                       WidgetStyle::red(), true, layout(m_height).recordSize, false, false,
                                       std::nullopt, [tools] { if (tools) tools->startRecording(); }, this);
    } else {
        m_pause = new CircularControl(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"),
                                      paused ? QStringLiteral("Resume recording") : QStringLiteral("Pause recording"),
                                      WidgetStyle::primary(dark), false, pauseSize, false, false, std::nullopt,
                                      [tools] { if (tools) tools->pauseRecording(); }, this);
        m_stop = new CircularControl(QStringLiteral("stop.fill"), QStringLiteral("Stop and save recording"),
                                     WidgetStyle::red(), true, stopSize, false, false, std::nullopt,
                                     [tools] { if (tools) tools->stopRecording(); }, this);
    }
    for (CircularControl* control : {m_record, m_pause, m_stop}) {
        if (control) {
            control->setEnvironment(m_environment);
            // Qt leaves a child hidden when it is added to a parent that is already visible.
            control->show();
        }
    }
}

void RecordingWidget::placeChildren()
{
    const double h = m_height;
    const Layout shape = layout(h);
    const double stateWidth = stateColumnWidth();
    m_state->setGeometry(QRectF(0, 0, stateWidth, h).toAlignedRect());
    const double controls = controlsWidth();
    const double controlsLeft = std::max(0.0, m_width - controls);
    const double stripLeft = stateWidth + rowSpacing;
    // With a face 200 wide while recording, the controls start at 142; a column of 60 puts the
    // strip at 68 with 142 - 8 - 68 = 66 points, room for 16 bars.
    const double stripWidth = std::max(stripMinWidth, controlsLeft - rowSpacing - stripLeft);
    m_strip->setGeometry(int(std::lround(stripLeft)), int(std::lround((h - shape.stripHeight) / 2)),
                         int(std::lround(stripWidth)), int(std::lround(shape.stripHeight)));
    double x = controlsLeft;
    for (CircularControl* control : {m_record, m_pause, m_stop}) {
        if (!control)
            continue;
        const double side = control->controlSize();
        control->setGeometry(int(std::lround(x)), int(std::lround((h - side) / 2)), int(std::lround(side)),
                             int(std::lround(side)));
        x += side + controlSpacing;
    }
}

void RecordingWidget::refresh()
{
    if (!m_tools)
        return;
    // The order matters: placement needs the current controls, and refreshLevels needs the strip's
    // new width, which sets its bar count.
    rebuildControls();
    setToolTip(helpText(m_tools->status()));
    const QString label = stateLabel(m_tools->recording(), m_tools->recordingPaused(), m_tools->recordingTime());
    m_state->setAccessibleName(label);
    m_state->setAccessibleDescription(timeText(m_tools->recordingTime()));
    placeChildren();
    refreshLevels();
    update();
}

void RecordingWidget::refreshLevels()
{
    if (!m_tools)
        return;
    // Also reached directly from levelsChanged, so a new sample costs no rebuild and no layout.
    const bool active = meteringActive();
    m_strip->setLevels(m_tools->levels(), active, animatesMeter());
    m_strip->setAccessibleName(active ? QStringLiteral("Microphone level") : QStringLiteral("Microphone meter inactive"));
    m_strip->setAccessibleDescription(meterValueText(m_tools->levels(), active));
}

void RecordingWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame gives the face its width less its own padding; the controls
    // at the trailing edge go by the width the face really has.
    m_width = width();
    // The height is not taken over: size class and vertical centring stay with the height given at
    // construction.
    placeChildren();
}

void RecordingWidget::paintEvent(QPaintEvent*)
{
    if (!m_tools)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = m_environment.darkAppearance;
    const Layout shape = layout(m_height);
    const bool recording = m_tools->recording();
    const bool paused = m_tools->recordingPaused();
    const QColor ink = (!recording || paused) ? WidgetStyle::secondary(dark) : WidgetStyle::red();

    const QFont caption = NativeTypography::caption();
    const double captionHeight = QFontMetricsF(caption).height();
    const QRectF column = stateColumnRect();
    QFont timeFont = recordingTimeFont(shape.timeSize);
    const QString time = timeText(m_tools->recordingTime());
    const double timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
    if (timeWidth > column.width() && timeWidth > 0) {
        // A time 60 wide in a column of 48 gives 0.8, so 23 becomes 18.4 and is set at 18 pixels.
        // Below the floor the font shrinks no further.
        const double scale = std::max(recordingShrinkFloor, column.width() / timeWidth);
        timeFont = recordingTimeFont(shape.timeSize * scale);
    }
    const double timeHeight = QFontMetricsF(timeFont).height();
    // Uses the height of the font after shrinking, so the two lines are centred as one block.
    const double top = (m_height - (captionHeight + shape.stateSpacing + timeHeight)) / 2;

    SymbolCatalog::paint(painter, QRectF(0, top + (captionHeight - recordingGlyphSize) / 2, recordingGlyphSize,
                                         recordingGlyphSize),
                         paused ? QStringLiteral("pause.fill") : QStringLiteral("circle.fill"), recordingGlyphSize, ink);
    painter.setFont(caption);
    painter.setPen(ink);
    const double labelLeft = recordingGlyphSize + recordingGlyphSpacing;
    painter.drawText(QRectF(labelLeft, top, column.width() - labelLeft, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     stateLabel(recording, paused, m_tools->recordingTime()));
    painter.setFont(timeFont);
    painter.setPen(WidgetStyle::primary(dark));
    painter.drawText(QRectF(0, top + captionHeight + shape.stateSpacing, column.width(), timeHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, time);
}

} // namespace pierlane
