/*
 * Paints a battery with a charge fill, and animates it while charging or during a short rise after
 * a connection notice. Values, environment, visibility and notices all feed animationCondition()
 * and the rise's start time; from these moving() decides whether the frame timer runs. Each state
 * change must therefore end in syncTicking(), directly or through setStartedAt() or
 * conditionMayHaveChanged(). A frame only requests a repaint, and paintEvent() works out the fill
 * and wave from the clock, so late or lost frames do not slow the animation.
 */
#include "widgets/BatteryCell.h"

#include "platform/AppNotifications.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/BatteryChargeFill.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pierlane {

namespace {

double batteryCellSteadyUptime()
{
    using namespace std::chrono;
    // A monotonic clock keeps a change of the system time from stretching or cutting a rise.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

BatteryCell::BatteryCell(AppNotifications& notifications, double fill, const QColor& accent, bool charging,
                         bool hasReading, bool sample, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_accent(accent)
    , m_charging(charging)
    , m_hasReading(hasReading)
    , m_sample(sample)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
    m_frames = new QTimer(this);
    m_frames->setInterval(int(std::lround(1000 / framesPerSecond)));
    connect(m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_riseEnd = new QTimer(this);
    m_riseEnd->setSingleShot(true);
    // Coarse timers may be off by about 5%, which could end the rise before its last stretch is
    // drawn.
    m_riseEnd->setTimerType(Qt::PreciseTimer);
    connect(m_riseEnd, &QTimer::timeout, this, [this] {
        if (m_phase.startedAt)
            endRise(*m_phase.startedAt);
    });
    connect(&notifications, &AppNotifications::posted, this,
            [this](const QString& name, const QVariant& object) {
                if (name == NotificationName::batteryChargeConnectionChanged)
                    takeConnectionNotice(object);
            });
    // Gives conditionMayHaveChanged() its first value to compare with.
    m_lastCondition = animationCondition();
}

BatteryCell::~BatteryCell() = default;

void BatteryCell::setValues(double fill, const QColor& accent, bool charging, bool hasReading, bool sample)
{
    m_fill = fill;
    m_accent = accent;
    m_charging = charging;
    m_hasReading = hasReading;
    m_sample = sample;
    // Runs even if the condition stays the same, since fill and charging also decide whether
    // frames are needed.
    conditionMayHaveChanged();
    update();
}

void BatteryCell::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    conditionMayHaveChanged();
    update();
}

void BatteryCell::setClock(UptimeClock clock) { m_clock = std::move(clock); }

double BatteryCell::now() const { return m_clock ? m_clock() : batteryCellSteadyUptime(); }

bool BatteryCell::animationCondition() const
{
    return m_appeared && m_environment.widgetLive && !m_environment.widgetSnapshot && !m_sample && m_hasReading &&
           !m_environment.reduceMotion;
}

bool BatteryCell::moving() const
{
    // An empty or non-finite fill never moves, even while charging; a fill of 0.4 moves when the
    // condition holds and the cell is charging or rising.
    return animationCondition() && std::isfinite(m_fill) && m_fill > 0 && (m_charging || m_phase.startedAt);
}

bool BatteryCell::ticking() const { return m_frames->isActive(); }

double BatteryCell::drawnFill(double at) const { return m_phase.fill(m_fill, at, animationCondition()); }

std::optional<double> BatteryCell::waveTime(double at) const
{
    // Without motion no time is returned, which keeps the running clock out of the Look that
    // paintEvent() builds.
    if (!moving())
        return std::nullopt;
    return at;
}

void BatteryCell::takeConnectionNotice(const QVariant& object)
{
    // Checked first because value() would turn a foreign type into a default-constructed event.
    if (object.metaType() != QMetaType::fromType<BatteryChargeEvent>())
        return;
    const auto event = object.value<BatteryChargeEvent>();
    // Any other event, or a connection while animation is not allowed, cancels a rise under way.
    if (animationCondition() && event == BatteryChargeEvent::connected)
        setStartedAt(now());
    else
        setStartedAt(std::nullopt);
}

void BatteryCell::endRise(double startedAt)
{
    // The start time identifies the rise, so an end meant for an earlier one leaves a newer one
    // alone.
    if (m_phase.startedAt && *m_phase.startedAt == startedAt)
        setStartedAt(std::nullopt);
}

std::optional<int> BatteryCell::riseEndsIn() const
{
    if (!m_riseEnd->isActive())
        return std::nullopt;
    return m_riseEnd->remainingTime();
}

void BatteryCell::setStartedAt(std::optional<double> startedAt)
{
    if (m_phase.startedAt == startedAt)
        return;
    m_phase.startedAt = startedAt;
    // One pending end for the newest rise only: a new start replaces the
    // earlier one's, so it can never cut the newer rise short.
    m_riseEnd->stop();
    if (startedAt) {
        // A start at 100.0 handled at 100.25 leaves riseSeconds less 0.25 s; one already over
        // gives 0 and ends on the next timer pass. Rounding up to whole milliseconds avoids ending
        // early.
        const double left = std::max(*startedAt + BatteryChargePhase::riseSeconds - now(), 0.0);
        m_riseEnd->start(int(std::ceil(left * 1000)));
    }
    syncTicking();
    update();
}

void BatteryCell::conditionMayHaveChanged()
{
    const bool condition = animationCondition();
    if (condition != m_lastCondition) {
        m_lastCondition = condition;
        // Losing the condition drops the rise for good, so it does not resume halfway when the
        // condition returns.
        if (!condition)
            setStartedAt(std::nullopt);
    }
    syncTicking();
}

void BatteryCell::syncTicking()
{
    if (moving()) {
        // Calling start() on a running timer restarts its interval, so frequent updates would keep
        // postponing the next frame.
        if (!m_frames->isActive())
            m_frames->start();
    } else {
        m_frames->stop();
    }
}

void BatteryCell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_appeared = true;
    conditionMayHaveChanged();
}

void BatteryCell::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_appeared = false;
    setStartedAt(std::nullopt);
    conditionMayHaveChanged();
}

QRectF BatteryCell::bodyRect(const QSizeF& size)
{
    // The nub and its gap are taken from the right; a cell narrower than both gets an empty body
    // instead of a negative width.
    return QRectF(0, 0, std::max(size.width() - spacing - nubWidth, 0.0), size.height());
}

QRectF BatteryCell::fillRect(const QSizeF& size)
{
    const QRectF body = bodyRect(size);
    return QRectF(fillInset, fillInset, std::max(body.width() - 2 * fillInset, 0.0),
                  std::max(body.height() - 2 * fillInset, 0.0));
}

QRectF BatteryCell::nubRect(const QSizeF& size)
{
    const QRectF body = bodyRect(size);
    // QRectF::right() is the true edge, x plus width, without QRect's off-by-one. The nub thus
    // ends at the cell's right edge whenever the body has any width.
    return QRectF(body.right() + spacing, (size.height() - nubHeight) / 2, nubWidth, nubHeight);
}

QPainterPath BatteryCell::boltPath(const QPointF& centre, double size)
{
    // A lightning bolt `size` high and about half as wide, centred.
    const double h = size;
    const double w = size * 0.56;
    const QPointF origin(centre.x() - w / 2, centre.y() - h / 2);
    // Corners are fractions of the bolt's box. For size 10 centred at (20, 10) the box is 5.6 wide
    // with its origin at (17.2, 5), so the first corner falls at (20.672, 5).
    const QPointF corners[] = {{0.62, 0.0}, {0.0, 0.58}, {0.44, 0.58}, {0.34, 1.0}, {1.0, 0.4}, {0.56, 0.4}};
    QPainterPath path;
    for (size_t i = 0; i < std::size(corners); ++i) {
        const QPointF point(origin.x() + corners[i].x() * w, origin.y() + corners[i].y() * h);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void BatteryCell::paint(QPainter& painter, const QSizeF& size, double fill, const QColor& accent, bool charging,
                        std::optional<double> waveTime, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is stroked inside the body's bounds.
    const QRectF body = bodyRect(size);
    const double half = outlineWidth / 2;
    painter.setPen(QPen(WidgetStyle::withOpacity(accent, 0.5), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so the rectangle moves in by half the outline; reducing the
    // radius by the same half keeps the outer edge at cornerRadius.
    painter.drawRoundedRect(body.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);

    const QRectF inner = fillRect(size);
    painter.save();
    // The fill painter receives only a size and draws from the origin; the inner save and restore
    // keep this shift away from the nub and bolt.
    painter.translate(inner.topLeft());
    BatteryChargeFill::paint(painter, inner.size(), fill, accent, waveTime, dark);
    painter.restore();

    const QRectF nub = nubRect(size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::withOpacity(accent, 0.5));
    painter.drawRoundedRect(nub, nub.width() / 2, nub.width() / 2);

    if (charging) {
        // The pen is still off from the nub, so the bolt has no outline. It is centred on the
        // whole cell, nub included, not on the body.
        painter.setBrush(WidgetStyle::primary(dark));
        painter.drawPath(boltPath(QPointF(size.width() / 2, size.height() / 2), boltSize));
    }
    painter.restore();
}

void BatteryCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // One clock reading serves both fill and wave, so they belong to the same instant.
    const double at = now();
    m_faceCache.paint(painter, QRectF(rect()),
                      Look{QSizeF(size()), drawnFill(at), m_accent, m_charging, waveTime(at), m_environment.darkAppearance},
                      [this](QPainter& face, const QRectF& area) {
                          // Everything drawn comes from the Look used as the key; a value read
                          // from a member here could change without the key changing.
                          const Look& shown = *m_faceCache.key();
                          face.translate(area.topLeft());
                          paint(face, shown.size, shown.fill, shown.accent, shown.charging, shown.waveTime, shown.dark);
                      });
}

} // namespace pierlane
