/*
 * Shows the elapsed time held by the productivity service and passes clicks on the two buttons
 * back to it. The static functions turn seconds, size and flags into texts, layout and dial
 * position, and painting and placing build on them. The service's change signal, a new environment
 * and the widget being shown all lead to refresh(), which brings the buttons, the ticker and the
 * accessible text up to date and asks for a paint. In between, the ticker only asks for paints,
 * and each paint reads the time afresh.
 */
#include "widgets/StopwatchWidget.h"

#include "widgets/kit/CircularControl.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/personal/ProductivityService.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double stopwatchDialSide = 28;
constexpr double stopwatchControlSize = 26;
constexpr double stopwatchControlSpacing = 6;
// Two buttons and the gap between them: 2 * 26 + 6 = 58.
constexpr double stopwatchControlsWidth = 2 * stopwatchControlSize + stopwatchControlSpacing;
constexpr int stopwatchTickMs = 100;
constexpr int stopwatchReducedTickMs = 1000;

// Pads with a zero to two digits but cuts nothing: 5 gives "05", 125 gives "125".
QString stopwatchTwoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QFont stopwatchReadoutFont(double size)
{
    QFont font = QApplication::font();
    // QFont accepts only pixel sizes above zero, hence the floor of 1 after rounding.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Medium);
    // Asks for digits of equal width, so the readout does not shift sideways as they change.
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    return font;
}

} // namespace

// The height decides the dial, the state word and the compact readout; the width only tells the
// tall form from the wide one. For example, 200 x 80 is tall with a dial and size 22, 240 x 80 is
// wide with a dial and size 24, and 240 x 60 has no dial, keeps the word and uses a compact
// readout at 18. At 240 x 50 the word goes too.
StopwatchWidget::Layout StopwatchWidget::layout(double width, double height)
{
    Layout result;
    result.tall = width < 224 && height >= 70;
    result.dial = result.tall || (width >= 224 && height >= 70);
    result.stateWord = result.tall || height >= 54;
    result.compactReadout = height < 70;
    result.readoutSize = result.tall ? 22 : (height < 70 ? 18 : 24);
    return result;
}

QString StopwatchWidget::readoutText(double seconds, bool compact)
{
    // NaN, infinities and negative values read as zero; the conversion to an integer below is
    // undefined for a value that is not finite.
    const double x = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const qint64 n = qint64(std::trunc(x));
    // From one hour on the tenths are dropped, whether or not the readout is compact.
    if (n >= 3600)
        return QString::number(n / 3600) + QLatin1Char(':') + stopwatchTwoDigits((n / 60) % 60) + QLatin1Char(':')
            + stopwatchTwoDigits(n % 60);
    if (compact)
        return stopwatchTwoDigits(n / 60) + QLatin1Char(':') + stopwatchTwoDigits(n % 60);
    // Cut off, not rounded, so the tenths never run ahead of the seconds: 65.97 * 10 is 659.7, cut
    // to 659, and its last digit gives "01:05.9".
    const qint64 tenths = qint64(std::trunc(x * 10)) % 10;
    return stopwatchTwoDigits(n / 60) + QLatin1Char(':') + stopwatchTwoDigits(n % 60) + QLatin1Char('.')
        + QString::number(tenths);
}

double StopwatchWidget::readoutFontSize(double seconds, double size, double width, double height)
{
    // Written as a negation so that NaN, for which every comparison is false, keeps the normal
    // size, in line with readoutText() showing it as zero.
    if (!(seconds >= 3600))
        return size;
    // The hour form has more characters and gets a smaller font where room is short: 18 becomes 13
    // on a low face and 22 becomes 17 on a tall one, while a wide face keeps its 24.
    if (height < 70)
        return 13;
    if (width < 224)
        return 17;
    return size;
}

QString StopwatchWidget::accessibleValueText(double seconds)
{
    const double x = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const qint64 n = qint64(std::trunc(x));
    return QString::number(n / 60) + QStringLiteral(" minutes, ") + QString::number(n % 60)
        + QStringLiteral(" seconds");
}

QString StopwatchWidget::stateWord(bool running, double seconds)
{
    // Running wins even at zero seconds; a stopped watch is "Paused" only once it has time on it.
    if (running)
        return QStringLiteral("Running");
    return seconds > 0 ? QStringLiteral("Paused") : QStringLiteral("Stopwatch");
}

std::optional<double> StopwatchWidget::dialProgress(double seconds, bool running, bool reduceMotion)
{
    // The hand is left out only while the watch runs; a paused one shows it under Reduce Motion as
    // well.
    if (reduceMotion && running)
        return std::nullopt;
    const double x = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    // Whole minutes fall away: 90 seconds leaves 30, which gives 0.5, a hand pointing straight
    // down.
    return std::fmod(x, 60.0) / 60.0;
}

void StopwatchWidget::paintDial(QPainter& painter, const QRectF& rect, std::optional<double> progress, bool running,
                                bool dark)
{
    // Saved and restored so that the dial's pen, brush and hints do not carry over into what the
    // caller draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect.center();
    // One point inside the rectangle, so the rim's stroke is not clipped: a side of 28 gives a
    // radius of 13.
    const double radius = std::min(rect.width(), rect.height()) / 2 - 1;
    const QColor secondary = WidgetStyle::secondary(dark);
    const QColor orange = WidgetStyle::orange();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(WidgetStyle::withOpacity(secondary, 0.25), 0.7));
    painter.drawEllipse(centre, radius, radius);

    QPen tickPen(WidgetStyle::withOpacity(secondary, 0.7), 0.8);
    painter.setPen(tickPen);
    for (int k = 0; k < 12; ++k) {
        // Angle 0 points right and y grows downwards, so taking off 90 degrees puts the first tick
        // at the top and runs the rest clockwise; k = 3 lands at the right.
        const double angle = (k * 30.0 - 90.0) * M_PI / 180.0;
        // Every third tick, at the quarters of the dial, is twice as long.
        const double length = (k % 3 == 0) ? 4 : 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * (radius - length), centre + direction * (radius - 0.5));
    }

    if (progress) {
        // Callers may pass any number: one that is not finite points the hand up, the others are
        // held within one turn.
        const double p = std::isfinite(*progress) ? std::clamp(*progress, 0.0, 1.0) : 0.0;
        const double angle = (p * 360.0 - 90.0) * M_PI / 180.0;
        const QPointF direction(std::cos(angle), std::sin(angle));
        QPen hand(orange, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        hand.setMiterLimit(10);
        painter.setPen(hand);
        // The hand starts 2 points behind the centre and ends where the longest ticks begin.
        painter.drawLine(centre - direction * 2, centre + direction * (radius - 4));
    }

    // Drawn last, so the hub covers the hand where it crosses the centre.
    painter.setPen(Qt::NoPen);
    painter.setBrush(running ? orange : secondary);
    painter.drawEllipse(centre, 1.5, 1.5);
    painter.restore();
}

StopwatchWidget::StopwatchWidget(ProductivityService& tools, double width, double height, QWidget* parent)
    : QWidget(parent)
    , m_tools(&tools)
    , m_width(width)
    , m_height(height)
{
    setObjectName(QStringLiteral("StopwatchWidget"));
    setAccessibleName(QStringLiteral("Elapsed time"));
    m_ticker = new QTimer(this);
    // update() has several overloads; qOverload picks the one without arguments to match the
    // timer's signal.
    connect(m_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_reset = new CircularControl(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Reset stopwatch"),
                                  WidgetStyle::primary(m_environment.darkAppearance), false, stopwatchControlSize,
                                  false, false, std::nullopt, [this] { reset(); }, this);
    rebuildToggle();
    connect(&tools, &ProductivityService::stopwatchChanged, this, &StopwatchWidget::refresh);
    // Rounded up so that a fractional size is not cut short. The layout still goes by the exact
    // width and height.
    resize(int(std::ceil(width)), int(std::ceil(height)));
    // Has to come last: refresh() uses the ticker and both buttons without checking for null.
    refresh();
}

StopwatchWidget::~StopwatchWidget() = default;

void StopwatchWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    m_reset->setEnvironment(environment);
    m_toggle->setEnvironment(environment);
    refresh();
}

QDateTime StopwatchWidget::shownDate() const
{
    if (m_environment.widgetSnapshot)
        return WidgetSampleData::date();
    return m_tools ? m_tools->now() : QDateTime::currentDateTimeUtc();
}

double StopwatchWidget::reading() const
{
    if (!m_tools)
        return 0;
    // An elapsed time below zero, for a moment before the start, shows as zero.
    return std::max(0.0, m_tools->elapsed(shownDate()));
}

std::optional<int> StopwatchWidget::tickInterval() const
{
    // Without a tick interval the face is repainted only through refresh() or when Qt asks for it.
    if (!m_tools || !m_environment.widgetLive || m_environment.widgetSnapshot || !m_tools->stopwatchRunning())
        return std::nullopt;
    return m_environment.reduceMotion ? stopwatchReducedTickMs : stopwatchTickMs;
}

void StopwatchWidget::reset()
{
    if (!m_tools)
        return;
    m_tools->setStopwatchStart(std::nullopt);
    m_tools->setStopwatchElapsed(0);
}

void StopwatchWidget::toggle()
{
    if (m_tools)
        m_tools->toggleStopwatch();
}

// The symbol and label are given when the control is made, so a change between running and stopped
// replaces the whole button. A pointer from toggleControl() is good only until that change.
void StopwatchWidget::rebuildToggle()
{
    const bool running = m_tools && m_tools->stopwatchRunning();
    // Keeps the present button while the state is unchanged; the null check lets the constructor's
    // call build the first one.
    if (m_toggle && running == m_toggleShowsRunning)
        return;
    delete m_toggle;
    m_toggleShowsRunning = running;
    m_toggle = new CircularControl(running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                                   running ? QStringLiteral("Pause stopwatch") : QStringLiteral("Start stopwatch"),
                                   WidgetStyle::blue(), true, stopwatchControlSize, true, false, std::nullopt,
                                   [this] { toggle(); }, this);
    m_toggle->setEnvironment(m_environment);
    // A child created after its parent is on screen stays hidden until it is shown explicitly.
    m_toggle->show();
}

void StopwatchWidget::refresh()
{
    // Comes first because the toggle may be a new object, which then needs the enabled state and
    // the geometry set further down.
    rebuildToggle();
    const bool enabled = m_environment.widgetLive && !m_environment.widgetSnapshot;
    m_reset->setEnabled(enabled);
    m_toggle->setEnabled(enabled);
    setAccessibleDescription(accessibleValueText(reading()));
    const std::optional<int> interval = tickInterval();
    if (interval && isVisible()) {
        // Starting an active QTimer begins its interval again, so frequent refreshes could keep
        // putting off the next tick. It is restarted only when idle or when the interval changes.
        if (m_ticker->interval() != *interval || !m_ticker->isActive())
            m_ticker->start(*interval);
    } else {
        m_ticker->stop();
    }
    placeControls();
    update();
}

void StopwatchWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The widget already counts as visible here, so this is where a ticker that was held back
    // while hidden gets started.
    refresh();
}

void StopwatchWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_ticker->stop();
}

void StopwatchWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

QRectF StopwatchWidget::dialRect() const
{
    const Layout shape = layout(m_width, m_height);
    const QRectF bounds = rect();
    if (!shape.dial)
        return {};
    if (shape.tall) {
        // Dial, gap and buttons are centred as one block of 28 + 8 + 26 = 62. On a face 80 high
        // the dial starts at 40 - 31 = 9.
        const double top = bounds.center().y() - (stopwatchDialSide + 8 + stopwatchControlSize) / 2;
        return QRectF(0, top, stopwatchDialSide, stopwatchDialSide);
    }
    return QRectF(0, bounds.center().y() - stopwatchDialSide / 2, stopwatchDialSide, stopwatchDialSide);
}

void StopwatchWidget::placeControls()
{
    if (!m_reset || !m_toggle)
        return;
    const Layout shape = layout(m_width, m_height);
    const QRectF bounds = rect();
    const double right = bounds.width();
    double top = bounds.center().y() - stopwatchControlSize / 2;
    // The lower row of the same block: at a height of 80, 40 + 31 - 26 = 45, which is 8 below the
    // dial's bottom at 37. This sum must stay in step with dialRect().
    if (shape.tall)
        top = bounds.center().y() + (stopwatchDialSide + 8 + stopwatchControlSize) / 2 - stopwatchControlSize;
    const int side = int(stopwatchControlSize);
    // Both buttons are placed from the right edge: on a face 200 wide the reset starts at 142 and
    // the toggle at 174, leaving 6 between them.
    m_reset->setGeometry(int(std::lround(right - stopwatchControlsWidth)), int(std::lround(top)), side, side);
    m_toggle->setGeometry(int(std::lround(right - stopwatchControlSize)), int(std::lround(top)), side, side);
}

void StopwatchWidget::paintEvent(QPaintEvent*)
{
    if (!m_tools)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = m_environment.darkAppearance;
    const bool running = m_tools->stopwatchRunning();
    // Read once per paint, so that the hand, the readout and the state word agree on the same
    // moment.
    const double x = reading();
    const Layout shape = layout(m_width, m_height);
    const QRectF bounds = rect();

    if (shape.dial)
        paintDial(painter, dialRect(), dialProgress(x, running, m_environment.reduceMotion), running, dark);

    const QFont readoutFont = stopwatchReadoutFont(readoutFontSize(x, shape.readoutSize, m_width, m_height));
    const QString readout = readoutText(x, shape.compactReadout);
    const QFont captionFont = NativeTypography::caption();
    const QString word = stateWord(running, x);
    const QColor wordColour = running ? WidgetStyle::orange() : WidgetStyle::secondary(dark);

    if (shape.tall) {
        const QRectF dial = dialRect();
        const QRectF readoutRect(dial.right() + 9, dial.top(), bounds.width() - dial.right() - 9, dial.height());
        painter.setFont(readoutFont);
        painter.setPen(WidgetStyle::primary(dark));
        painter.drawText(readoutRect, Qt::AlignLeft | Qt::AlignVCenter, readout);
        // The word shares the buttons' row and ends 4 points before the reset button.
        const QRectF wordRect(0, m_reset->geometry().top(), bounds.width() - stopwatchControlsWidth - 4,
                              stopwatchControlSize);
        painter.setFont(captionFont);
        painter.setPen(wordColour);
        painter.drawText(wordRect, Qt::AlignLeft | Qt::AlignVCenter, word);
        return;
    }

    const double left = shape.dial ? stopwatchDialSide + 8 : 0;
    // What remains between the dial and the buttons: 224 - 36 - 58 - 8 = 122 on a face 224 wide
    // with a dial. A face too narrow for it gets zero, not a negative width.
    const double columnWidth = std::max(0.0, bounds.width() - left - stopwatchControlsWidth - 8);
    const double readoutHeight = QFontMetricsF(readoutFont).height();
    const double wordHeight = shape.stateWord ? QFontMetricsF(captionFont).height() : 0;
    // The gap of 4 counts only when there is a word, so a readout on its own is centred by its own
    // height.
    const double columnHeight = readoutHeight + (shape.stateWord ? 4 + wordHeight : 0);
    const double top = bounds.center().y() - columnHeight / 2;
    painter.setFont(readoutFont);
    painter.setPen(WidgetStyle::primary(dark));
    painter.drawText(QRectF(left, top, columnWidth, readoutHeight), Qt::AlignLeft | Qt::AlignVCenter, readout);
    if (shape.stateWord) {
        painter.setFont(captionFont);
        painter.setPen(wordColour);
        painter.drawText(QRectF(left, top + readoutHeight + 4, columnWidth, wordHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, word);
    }
}

} // namespace pierlane
