/*
 * Turns clock ticks and pointer gestures into one shown position, from which the painting, the
 * times and the accessible value are derived. A tick stores its date in m_date and repaints;
 * displayedFraction then asks the item for its progress at that date, unless m_fraction holds a
 * position picked by the pointer. A gesture runs from press through moves to release: dragChanged
 * sets m_fraction and takes the hold, gestureEnded seeks and lets the hold go, and abandon lets it
 * go without seeking. Steps from assistive technology go through adjust and end in the same seek.
 */
#include "widgets/MusicScrubber.h"

#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane {

namespace {

constexpr int scrubberTickSeconds = 1;
constexpr double scrubberTrackOpacity = 0.18;
constexpr double scrubberPlayedOpacity = 0.85;
// The knob's offsets keep to the resting knob's size while it grows.
constexpr double scrubberKnobHalf = 2.5;

QFont scrubberTimesFont()
{
    // The system font's digits are of equal width, so the times do not
    // jitter as they count.
    QFont font = QApplication::font();
    font.setPixelSize(int(MusicScrubber::timesFontSize));
    return font;
}

double scrubberTimesRowHeight()
{
    return std::ceil(QFontMetricsF(scrubberTimesFont()).height());
}

// One adjustable element: the label, the position as its value, and the
// increase and decrease actions. Its parts are not exposed.
class MusicScrubberAccessible : public QAccessibleWidget {
public:
    explicit MusicScrubberAccessible(MusicScrubber* scrubber) : QAccessibleWidget(scrubber, QAccessible::Slider) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return MusicScrubber::accessibleLabel;
        case QAccessible::Value: return scrubber()->accessibleValue();
        default: return QAccessibleWidget::text(kind);
        }
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }

    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            scrubber()->increment();
        else if (name == decreaseAction())
            scrubber()->decrement();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    MusicScrubber* scrubber() const { return static_cast<MusicScrubber*>(widget()); }
};

QAccessibleInterface* musicScrubberAccessible(const QString& className, QObject* object)
{
    // Qt offers a factory the class names along an object's inheritance chain, so null must be the
    // answer for other classes. The name check is also what makes the static_cast valid, as the
    // cast itself verifies nothing.
    if (className == QLatin1String(MusicScrubber::staticMetaObject.className()) && object && object->isWidgetType())
        return new MusicScrubberAccessible(static_cast<MusicScrubber*>(object));
    return nullptr;
}

} // namespace

MusicScrubber::MusicScrubber(NowPlayingService* service, AppNotifications& notifications, bool showTimes,
                             std::function<void(bool)> hold, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_showTimes(showTimes)
    , m_hold(std::move(hold))
{
    // The static's initializer runs at the first construction, so the factory is installed once
    // however many sliders are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(musicScrubberAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setObjectName(QStringLiteral("music-scrubber"));
    setAccessibleName(accessibleLabel);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    m_timeline = new AlignedTimeline(this);
    m_timeline->setPeriod(scrubberTickSeconds);
    connect(m_timeline, &AlignedTimeline::ticked, this, &MusicScrubber::evaluate);
    // Gives the first paint a date to ask the item's progress at, since no tick has come yet.
    m_date = m_timeline->now();

    if (m_service) {
        // A new item can start or stop the clock, so that is settled first. The position is then
        // taken at the present time, because m_date may be old if the clock stood still.
        connect(m_service, &NowPlayingService::itemChanged, this, [this] {
            refreshClock();
            evaluate(m_timeline->now());
        });
        connect(m_service, &NowPlayingService::commandPendingChanged, this, qOverload<>(&QWidget::update));
    }
    // The dock leaves with the desktop: a drag cannot outlive that.
    connect(&notifications, &AppNotifications::posted, this, [this](const QString& name) {
        if (name == NotificationName::dockSpaceTransition)
            abandon();
    });
    refreshClock();
}

MusicScrubber::~MusicScrubber()
{
    // Torn down mid-drag (the face rebuilt around it): the dock must not
    // stay held for a slider that is gone.
    if (m_dragging && m_hold)
        m_hold(false);
}

void MusicScrubber::setEnvironment(const WidgetEnvironment& environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    refreshClock();
    update();
}

bool MusicScrubber::clockRunning() const
{
    return m_timeline->isRunning();
}

void MusicScrubber::refreshClock()
{
    // m_service is a QPointer and turns null when the service is destroyed, so it is tested before
    // the item is.
    const bool playing = m_service && m_service->item() && m_service->item()->isPlaying();
    m_timeline->setLive(m_environment.widgetLive && playing);
}

void MusicScrubber::evaluate(const QDateTime& date)
{
    m_date = date;
    update();
}

double MusicScrubber::displayedFraction() const
{
    // The picked position wins over the item's progress, so the knob stays under the pointer while
    // the track plays on.
    if (m_fraction)
        return *m_fraction;
    if (!m_service || !m_service->item())
        return 0;
    return m_service->item()->progress(m_date);
}

double MusicScrubber::duration() const
{
    if (!m_service || !m_service->item())
        return 0;
    return m_service->item()->duration.value_or(0);
}

QRectF MusicScrubber::trackArea() const
{
    return QRectF(0, 0, width(), trackAreaHeight);
}

// On a track 100 wide, x = 25 gives 0.25, x = 130 gives 1 and x = -10 gives 0. NaN is caught
// before the clamp, whose comparisons would let it through.
double MusicScrubber::dragFraction(double x, double width)
{
    const double f = width >= 1 ? x / width : x;
    if (std::isnan(f))
        return 0;
    return std::clamp(f, 0.0, 1.0);
}

// Centres the resting knob on the end of the played part but keeps it inside the track. With a
// width of 80, fraction 0.5 gives 37.5, 0 gives 0 instead of -2.5, and 1 gives 75 instead of 77.5.
// On a track narrower than the knob the outer max wins and the result is 0.
double MusicScrubber::knobOffset(double width, double fraction)
{
    return std::max(0.0, std::min(width * fraction - scrubberKnobHalf, width - 2 * scrubberKnobHalf));
}

// 65.9 seconds give "1:05" and 3725 seconds give "62:05".
QString MusicScrubber::timeText(double seconds)
{
    qint64 whole = 0;
    if (std::isfinite(seconds) && seconds > 0) {
        // Beyond what a 64-bit count holds the text stops growing instead
        // of overflowing.
        constexpr double largest = double(std::numeric_limits<qint64>::max());
        // As a double the largest qint64 rounds up to 2^63, which the cast could not represent, so
        // the comparison has to include equality.
        whole = seconds >= largest ? std::numeric_limits<qint64>::max() : qint64(std::trunc(seconds));
    }
    return QString::number(whole / 60) + QLatin1Char(':') +
           QString::number(whole % 60).rightJustified(2, QLatin1Char('0'));
}

QString MusicScrubber::remainingText(double seconds)
{
    return QChar(0x2212) + timeText(seconds);
}

QString MusicScrubber::accessibleValue() const
{
    const double p = displayedFraction();
    const double d = duration();
    return timeText(p * d) + QStringLiteral(" of ") + timeText(d);
}

QSize MusicScrubber::sizeHint() const
{
    const double height = trackAreaHeight + (m_showTimes ? scrubberTimesRowHeight() : 0);
    return QSize(80, int(std::ceil(height)));
}

// A width of 0 lets a layout squeeze the slider below its preferred 80, while the height stays
// fixed at what the track and the times need.
QSize MusicScrubber::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void MusicScrubber::seek(double fraction)
{
    if (!m_service)
        return;
    // Sent before the service is asked, so it reports a request and not that the seek was
    // accepted.
    emit seekRequested(fraction);
    m_service->seekTo(fraction);
}

void MusicScrubber::dragChanged(double x)
{
    // Written as a negation so that a NaN duration is refused along with 0.
    if (!(duration() > 0))
        return;
    // While a command is pending the pointer moves nothing, and a position already picked stays as
    // it was. The press is still remembered, so a later move can start the drag once the command
    // is done.
    if (m_service && m_service->commandPending())
        return;
    // Taking the hold is tied to the change of m_dragging, so it happens once per drag and not on
    // each move.
    if (!m_dragging) {
        m_dragging = true;
        if (m_hold)
            m_hold(true);
    }
    m_fraction = dragFraction(x, trackArea().width());
    update();
}

// Seeks before clearing m_fraction, which holds the target. After the reset the shown position
// comes from the item again.
void MusicScrubber::gestureEnded()
{
    // A command that became pending meanwhile does not cancel the drag's
    // seek; the service decides whether it can take it.
    if (m_dragging && m_fraction)
        seek(*m_fraction);
    m_dragging = false;
    m_fraction.reset();
    if (m_hold)
        m_hold(false);
    update();
}

void MusicScrubber::abandon()
{
    // With the press forgotten, further moves and the release of a button still held down are
    // ignored, so an abandoned drag neither resumes nor seeks.
    m_pressed = false;
    m_dragging = false;
    m_fraction.reset();
    // Hiding runs this without a gesture too, so the hold function can be told false with no true
    // before it.
    if (m_hold)
        m_hold(false);
    update();
}

void MusicScrubber::adjust(double direction)
{
    const double d = duration();
    if (!(d > 0))
        return;
    // With a duration of 200 seconds a step is 5 / 200 = 0.025, so 0.5 becomes 0.525 or 0.475.
    // Near the ends the clamp shortens the step.
    seek(std::clamp(displayedFraction() + direction * adjustmentStep / d, 0.0, 1.0));
}

void MusicScrubber::increment()
{
    adjust(1);
}

void MusicScrubber::decrement()
{
    adjust(-1);
}

void MusicScrubber::mousePressEvent(QMouseEvent* event)
{
    // An ignored press passes on to the parent widget, so a click on the times row or with another
    // button is left to it.
    if (event->button() != Qt::LeftButton || !trackArea().contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // The press itself picks a position, so a plain click without a move seeks on release.
    dragChanged(event->position().x());
    event->accept();
}

void MusicScrubber::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    dragChanged(event->position().x());
    event->accept();
}

void MusicScrubber::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    gestureEnded();
    event->accept();
}

void MusicScrubber::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    abandon();
}

void MusicScrubber::paintEvent(QPaintEvent*)
{
    // Read once, so that the bar, the knob and both times show the same position.
    const double p = displayedFraction();
    const double d = duration();
    const bool dark = m_environment.darkAppearance;
    const QColor ink = WidgetStyle::primary(dark);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QRectF area = trackArea();
    const double w = area.width();
    const double middle = area.center().y();
    const double radius = lineHeight / 2;
    painter.setBrush(WidgetStyle::withOpacity(ink, scrubberTrackOpacity));
    painter.drawRoundedRect(QRectF(0, middle - radius, w, lineHeight), radius, radius);
    if (w * p > 0) {
        painter.setBrush(WidgetStyle::withOpacity(ink, scrubberPlayedOpacity));
        painter.drawRoundedRect(QRectF(0, middle - radius, w * p, lineHeight), radius, radius);
    }
    const double knob = m_dragging ? draggingKnobSize : knobSize;
    painter.setBrush(ink);
    painter.drawEllipse(QRectF(knobOffset(w, p), middle - knob / 2, knob, knob));

    if (!m_showTimes)
        return;
    const QRectF row(0, area.bottom(), width(), height() - area.bottom());
    painter.setFont(scrubberTimesFont());
    painter.setPen(WidgetStyle::secondary(dark));
    // Both times are cut to whole seconds separately, so their sum can fall a second short. With
    // 50.5 of 200 seconds played they read 0:50 and 2:29.
    const QString elapsed = timeText(p * d);
    const QString remaining = remainingText((1 - p) * d);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, elapsed);
    // The remaining time keeps at least the minimum gap after the elapsed
    // one on a very narrow slider.
    const QFontMetricsF metrics(painter.font());
    // Right-aligns the text by working out its left edge. In a row 80 wide, with texts 20 and 26
    // wide, it starts at 54; in a row 40 wide, 14 would overlap the elapsed time, so it starts at
    // 22.
    const double remainingLeft =
        std::max(row.right() - metrics.horizontalAdvance(remaining), metrics.horizontalAdvance(elapsed) + timesMinimumGap);
    painter.drawText(QRectF(remainingLeft, row.top(), std::max(0.0, row.right() - remainingLeft), row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, remaining);
}

} // namespace pierlane
