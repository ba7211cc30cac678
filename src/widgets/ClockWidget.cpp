#include "widgets/ClockWidget.h"

#include "foundation/DatePattern.h"

#include "widgets/kit/AlignedTimeline.h"

#include "foundation/ClockPattern.h"

#include "widgets/WidgetSampleData.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>

#include <cmath>
#include <numbers>

namespace pierlane {

namespace {

constexpr double clockPi = std::numbers::pi;
// The seconds hand's stroke and its length as a share of the dial's radius.
constexpr double secondsHandWidth = 0.8;
constexpr double secondsHandReach = 0.77;

// The short time pattern's pieces: whether it counts hours in a 12-hour
// cycle, and the pattern with the hour replaced by `hour` (quoted) and the
// day-period marker removed.
QString clockPatternWithHour(const QString& pattern, const QString& hour, bool* twelveHour)
{
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            *twelveHour = true;
    }
    QString result;
    quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            result += c;
            continue;
        }
        if (quoted) {
            result += c;
            continue;
        }
        if (c == u'h' || c == u'H') {
            while (i + 1 < pattern.size() && (pattern.at(i + 1) == u'h' || pattern.at(i + 1) == u'H'))
                ++i;
            result += u'\'' + hour + u'\'';
            continue;
        }
        if (c == u'a' || c == u'A') {
            while (i + 1 < pattern.size() && QStringLiteral("apAP").contains(pattern.at(i + 1)))
                ++i;
            // The space that set the marker apart goes with it.
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            while (i + 1 < pattern.size() && pattern.at(i + 1).isSpace())
                ++i;
            continue;
        }
        result += c;
    }
    return result.trimmed();
}

} // namespace

ClockWidget::Layout ClockWidget::layout(double width, double height)
{
    Layout result;
    result.dateLine = height >= dateHeight;
    if (width >= dialWidth) {
        result.timeSize = 22;
        result.dialSide = height < tallHeight ? 28 : 36;
        result.leading = true;
    } else {
        result.timeSize = height < tallHeight ? 19 : 26;
    }
    return result;
}

namespace {

QString clockTimeText(QTime time, const QLocale& locale)
{
    bool twelveHour = false;
    // The locale's short form without seconds (the C locale's has them).
    const QString pattern = ClockPattern::hourMinute(locale);
    clockPatternWithHour(pattern, QString(), &twelveHour);
    int hour = time.hour();
    if (twelveHour)
        hour = hour % 12 == 0 ? 12 : hour % 12;
    const QString digits = QStringLiteral("%1").arg(hour, 2, 10, QChar(u'0'));
    bool unused = false;
    return locale.toString(time, clockPatternWithHour(pattern, digits, &unused));
}

QString clockDateText(QDate day, double width, const QLocale& locale)
{
    using Name = DatePattern::Fields::Name;
    if (width < ClockWidget::monthWidth) {
        // The narrow line is the weekday and the day side by side ("Sat 26",
        // "Mi. 30."): the comma the locale puts after the weekday, which
        // stands before the month in the wider line, goes with the month.
        QString pattern = DatePattern::pattern(locale, {Name::abbreviated, Name::none, true, false});
        pattern.replace(QStringLiteral("ddd, d"), QStringLiteral("ddd d"));
        return locale.toString(day, pattern);
    }
    return DatePattern::text(day, locale, {Name::abbreviated, Name::abbreviated, true, false});
}

QString clockAccessibilityText(QDate day, QTime time, const QLocale& locale)
{
    return locale.toString(day, QLocale::LongFormat) + QStringLiteral(", ")
        + ClockPattern::hourMinuteText(time, locale);
}

// The floor of `msecs` to its minute, before the epoch too.
qint64 clockMinuteMsecs(qint64 msecs)
{
    return msecs - ((msecs % 60000) + 60000) % 60000;
}

} // namespace

QString ClockWidget::timeText(const QDateTime& date, const QLocale& locale)
{
    return clockTimeText(date.toLocalTime().time(), locale);
}

QString ClockWidget::dateText(const QDateTime& date, double width, const QLocale& locale)
{
    return clockDateText(date.toLocalTime().date(), width, locale);
}

QString ClockWidget::accessibilityText(const QDateTime& date, const QLocale& locale)
{
    const QDateTime local = date.toLocalTime();
    return clockAccessibilityText(local.date(), local.time(), locale);
}

ClockWidget::Hands ClockWidget::hands(const QDateTime& date)
{
    return hands(date.toLocalTime().time());
}

ClockWidget::Hands ClockWidget::hands(QTime time)
{
    const int hour = time.isValid() ? time.hour() : 0;
    const int minute = time.isValid() ? time.minute() : 0;
    const int second = time.isValid() ? time.second() : 0;
    Hands result;
    result.hour = (minute / 60.0 + hour % 12) * clockPi / 6;
    result.minute = minute * clockPi / 30;
    result.second = second * clockPi / 30;
    return result;
}

QPointF ClockWidget::dialPoint(const QPointF& centre, double radius, double angle)
{
    return {centre.x() + radius * std::cos(angle - clockPi / 2), centre.y() + radius * std::sin(angle - clockPi / 2)};
}

namespace {

QPen clockStroke(const QColor& colour, double width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

} // namespace

void ClockWidget::paintDialFace(QPainter& painter, const QRectF& square, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.topLeft());
    const double w = square.width();
    const double h = square.height();
    const double r = std::min(w, h) / 2 - 1;
    const QPointF centre(w / 2, h / 2);
    const QColor primary = WidgetStyle::primary(dark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::withOpacity(primary, 0.035));
    painter.drawEllipse(QRectF(1, 1, 2 * r, 2 * r));
    for (int i = 0; i < 12; ++i) {
        const bool major = i % 3 == 0;
        const double length = major ? 4 : 2.5;
        const double angle = i * clockPi / 6;
        painter.setPen(clockStroke(WidgetStyle::withOpacity(primary, major ? 0.6 : 0.22), 1));
        painter.drawLine(dialPoint(centre, r - length, angle), dialPoint(centre, r - 1, angle));
    }
    painter.restore();
}

void ClockWidget::paintDialHands(QPainter& painter, const QRectF& square, const QDateTime& date, bool showsSeconds,
                                 bool dark)
{
    paintDialHands(painter, square, hands(date), showsSeconds, dark);
}

void ClockWidget::paintDialHands(QPainter& painter, const QRectF& square, const Hands& angles, bool showsSeconds,
                                 bool dark)
{
    paintSlowHands(painter, square, angles, dark);
    paintSecondsHand(painter, square, angles, showsSeconds);
}

namespace {

// The hands are drawn from the dial's centre, in the dial's own points.
struct HandsOrigin {
    QPointF centre;
    double radius;
};

HandsOrigin beginHands(QPainter& painter, const QRectF& square)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.topLeft());
    const double w = square.width();
    const double h = square.height();
    return {QPointF(w / 2, h / 2), std::min(w, h) / 2 - 1};
}

} // namespace

void ClockWidget::paintSlowHands(QPainter& painter, const QRectF& square, const Hands& angles, bool dark)
{
    const auto [centre, r] = beginHands(painter, square);
    const QColor primary = WidgetStyle::primary(dark);
    painter.setPen(clockStroke(primary, 2));
    painter.drawLine(centre, dialPoint(centre, 0.45 * r, angles.hour));
    painter.setPen(clockStroke(primary, 1.4));
    painter.drawLine(centre, dialPoint(centre, 0.7 * r, angles.minute));
    painter.restore();
}

void ClockWidget::paintSecondsHand(QPainter& painter, const QRectF& square, const Hands& angles, bool showsSeconds)
{
    const auto [centre, r] = beginHands(painter, square);
    if (showsSeconds) {
        painter.setPen(clockStroke(WidgetStyle::orange(), secondsHandWidth));
        painter.drawLine(centre, dialPoint(centre, secondsHandReach * r, angles.second));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::orange());
    painter.drawEllipse(centre, 1.6, 1.6);
    painter.restore();
}

QRectF ClockWidget::secondsHandBounds(const QRectF& square, int second)
{
    const double r = std::min(square.width(), square.height()) / 2 - 1;
    const QPointF centre = square.topLeft() + QPointF(square.width() / 2, square.height() / 2);
    const QPointF tip = dialPoint(centre, secondsHandReach * r, second * clockPi / 30);
    // Half the stroke for the round caps, and a pixel of antialiasing.
    const double margin = secondsHandWidth / 2 + 1;
    return QRectF(centre, tip).normalized().adjusted(-margin, -margin, margin, margin);
}

void ClockWidget::paintDial(QPainter& painter, const QRectF& square, const QDateTime& date, bool showsSeconds, bool dark)
{
    paintDialFace(painter, square, dark);
    paintDialHands(painter, square, date, showsSeconds, dark);
}

QRectF ClockWidget::dialSquare() const
{
    const Layout shape = layout(m_width, m_height);
    if (shape.dialSide <= 0)
        return {};
    // A face with a dial is always laid out from the leading edge.
    return QRectF(0, (height() - shape.dialSide) / 2, shape.dialSide, shape.dialSide);
}

QRect ClockWidget::dialUpdateRect() const
{
    const QRectF square = dialSquare();
    if (square.isEmpty())
        return {};
    // The antialiased edges and round caps may reach a pixel beyond.
    return square.toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
}

QRect ClockWidget::secondsHandUpdateRect(int fromSecond, int toSecond) const
{
    const QRectF square = dialSquare();
    if (square.isEmpty())
        return {};
    const QRectF reach = secondsHandBounds(square, fromSecond) | secondsHandBounds(square, toSecond);
    return reach.toAlignedRect() & dialUpdateRect();
}

QDateTime ClockWidget::minuteStart(const QDateTime& now)
{
    return QDateTime::fromMSecsSinceEpoch(clockMinuteMsecs(now.toMSecsSinceEpoch()), now.timeSpec());
}

QDateTime ClockWidget::nextTick(const QDateTime& now, int periodSeconds)
{
    const QDateTime start = minuteStart(now);
    const qint64 period = qint64(std::max(periodSeconds, 1)) * 1000;
    const qint64 elapsed = now.toMSecsSinceEpoch() - start.toMSecsSinceEpoch();
    const qint64 steps = (elapsed + period - 1) / period;
    return start.addMSecs(steps * period);
}

ClockWidget::ClockWidget(double width, double height, QWidget* parent)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
    , m_timeline(new AlignedTimeline(this))
{
    setObjectName(QStringLiteral("clock-face"));
    setAttribute(Qt::WA_TranslucentBackground);
    // A seconds hand moves on the second, not somewhere near it.
    m_timeline->setTimerType(Qt::PreciseTimer);
    // The time is read in UTC, which needs no look at the time zone: the
    // face turns it into local time itself, with one lookup a minute.
    m_timeline->setClock([] { return QDateTime::currentDateTimeUtc(); });
    connect(m_timeline, &AlignedTimeline::ticked, this, &ClockWidget::tick);
    refresh();
}

ClockWidget::~ClockWidget() = default;

void ClockWidget::setClock(std::function<QDateTime()> clock)
{
    if (!clock)
        clock = [] { return QDateTime::currentDateTimeUtc(); };
    m_timeline->setClock(std::move(clock));
    refresh();
}

QDateTime ClockWidget::currentTime() const
{
    return m_timeline->now();
}

void ClockWidget::setEnvironment(const WidgetEnvironment& environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    refresh();
}

bool ClockWidget::showsSecondsHand() const
{
    return layout(m_width, m_height).dialSide > 0 && !m_environment.reduceMotion;
}

bool ClockWidget::ticking() const
{
    return m_timeline->isRunning();
}

QDateTime ClockWidget::scheduledTick() const
{
    return m_timeline->scheduledTick();
}

void ClockWidget::refresh()
{
    if (m_environment.widgetSnapshot)
        m_date = WidgetSampleData::date();
    else
        m_date = currentTime();
    readLocalTime(true);
    // The whole face is drawn again, and kept again as it is.
    m_underHand.forget();
    // Only a live face on screen ticks, aligned to the minute's start: every
    // second while a seconds hand is drawn, otherwise every minute (the
    // digits show no seconds, so a face without the dial, or one under
    // reduce motion, would redraw the same picture 59 times a minute).
    m_timeline->setPeriod(showsSecondsHand() ? 1 : 60);
    m_timeline->setLive(m_environment.widgetLive && !m_environment.widgetSnapshot && isVisible());
    update();
}

void ClockWidget::readLocalTime(bool fresh)
{
    if (!m_date.isValid()) {
        m_minuteKnown = false;
        m_minuteWall = {};
        m_localTime = {};
        m_timeText = m_dateText = QString();
        setAccessibleName(QString());
        return;
    }
    const qint64 msecs = m_date.toMSecsSinceEpoch();
    const qint64 minute = clockMinuteMsecs(msecs);
    if (fresh || !m_minuteKnown || minute != m_minuteMsecs) {
        // The one lookup of the zone this minute: an offset changes only on
        // a minute's boundary (daylight saving time, another zone chosen),
        // so the seconds within it need none.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(minute, Qt::LocalTime);
        m_minuteMsecs = minute;
        m_minuteKnown = true;
        m_minuteWall = QDateTime(local.date(), local.time(), Qt::UTC);
        const QLocale locale;
        m_timeText = clockTimeText(local.time(), locale);
        m_dateText = clockDateText(local.date(), m_width, locale);
        setAccessibleName(clockAccessibilityText(local.date(), local.time(), locale));
    }
    m_localTime = m_minuteWall.addMSecs(msecs - minute).time();
}

void ClockWidget::tick(const QDateTime& date)
{
    const bool known = m_minuteKnown;
    const qint64 shownMinute = m_minuteMsecs;
    const int shownSecond = m_localTime.isValid() ? m_localTime.second() : 0;
    m_date = date;
    readLocalTime(false);
    // Within the minute only the seconds hand moves: the face redraws where
    // it was and where it goes, not the digits, the rest of the dial and the
    // dock behind the whole face.
    const bool sameMinute = known && m_minuteKnown && shownMinute == m_minuteMsecs;
    const QRect dial = dialUpdateRect();
    if (sameMinute && !dial.isEmpty()) {
        if (showsSecondsHand()) {
            const QRect area = secondsHandUpdateRect(shownSecond, m_localTime.second());
            if (!drawTickInPlace(area))
                update(area);
        } else {
            update(dial);
        }
    } else {
        // The hour and minute hands move: what lies under the seconds hand
        // is composed again.
        m_underHand.forget();
        update();
    }
}

void ClockWidget::setDrawsTicksInPlace(bool inPlace)
{
    m_drawsTicksInPlace = inPlace;
    m_underHand = KeptBeneath();
}

void ClockWidget::keepComposed(const QRegion& region)
{
    QPoint redirection;
    const QPaintDevice* device = redirected(&redirection);
    m_underHand.keep(*this, device, redirection, region, dialUpdateRect());
}

bool ClockWidget::drawTickInPlace(const QRect& area)
{
    if (!m_drawsTicksInPlace || m_underHand.area() != dialUpdateRect() || !m_underHand.holds(*this, area))
        return false;
    QImage* picture = m_underHand.begin(*this, area);
    if (!picture)
        return false; // the repaint asked for draws what the begun paint cleared
    {
        QPainter painter(picture);
        painter.translate(m_underHand.at());
        painter.setRenderHint(QPainter::Antialiasing);
        paintSecondsHand(painter, dialSquare(), hands(m_localTime), true);
    }
    m_underHand.send(*this, area);
    ++m_ticksDrawnInPlace;
    return true;
}

void ClockWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The minute's texts are made in the locale of their minute.
    if (event->type() == QEvent::LocaleChange)
        refresh();
}

void ClockWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void ClockWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timeline->setLive(false);
}

void ClockWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The kept picture is everything that holds still for a minute: the
    // dial's disc and marks and the digits. Only the hands are drawn over it
    // on each tick, so a second's redraw is a copy and three strokes, and the
    // disc's antialiased fill (which the raster engine spreads over its
    // worker threads) is not made again every second.
    const Look look{size(),
                    m_width,
                    m_height,
                    font(),
                    m_environment.darkAppearance,
                    !m_environment.reduceMotion,
                    m_minuteKnown ? QDateTime::fromMSecsSinceEpoch(m_minuteMsecs, Qt::UTC) : QDateTime(),
                    m_timeText,
                    m_dateText,
                    m_minuteWall.time()};
    m_faceCache.paint(painter, QRectF(rect()), look, [this](QPainter& face, const QRectF& area) {
        face.translate(area.topLeft());
        paintPicture(face);
    });
    const QRectF dial = dialSquare();
    if (!dial.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        const Hands angles = hands(m_localTime);
        paintSlowHands(painter, dial, angles, m_environment.darkAppearance);
        // Everything under the seconds hand is in the store now.
        if (m_drawsTicksInPlace)
            keepComposed(event->region());
        paintSecondsHand(painter, dial, angles, showsSecondsHand());
    }
}

void ClockWidget::paintPicture(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = m_environment.darkAppearance;
    const Layout shape = layout(m_width, m_height);

    // Sizes in device-independent pixels, as every length of the face.
    QFont timeFont = font();
    timeFont.setPixelSize(int(std::lround(shape.timeSize)));
    timeFont.setWeight(QFont::Medium);
    timeFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    timeFont.setStyleHint(QFont::Monospace);
    QFont dateFont = font();
    dateFont.setPixelSize(10);
    dateFont.setWeight(QFont::Medium);

    const QString& time = m_timeText;
    const QString date = shape.dateLine ? m_dateText : QString();
    // Shrink the digits to fit, never below 0.72 of their size.
    const double room = width() - (shape.dialSide > 0 ? shape.dialSide + 10 : 0);
    const int largest = int(std::lround(shape.timeSize));
    const int smallest = int(std::ceil(shape.timeSize * 0.72));
    for (int pixels = largest; pixels >= smallest; --pixels) {
        timeFont.setPixelSize(pixels);
        if (QFontMetricsF(timeFont).horizontalAdvance(time) <= room)
            break;
    }
    const QFontMetricsF timeMetrics(timeFont);
    const QFontMetricsF dateMetrics(dateFont);
    const double columnHeight = timeMetrics.height() + (shape.dateLine ? 4 + dateMetrics.height() : 0);
    const double columnWidth =
        std::min(room, std::max(timeMetrics.horizontalAdvance(time), shape.dateLine ? dateMetrics.horizontalAdvance(date) : 0.0));
    const double rowWidth = columnWidth + (shape.dialSide > 0 ? shape.dialSide + 10 : 0);
    double x = shape.leading ? 0 : (width() - rowWidth) / 2;
    if (shape.dialSide > 0) {
        const QRectF dial = dialSquare();
        // The hands are drawn over the kept picture, on every paint. The
        // disc and marks are kept apart from the digits: the disc's
        // antialiased fill is spread by the raster engine over its worker
        // threads, which a dock at rest would otherwise start again each
        // minute, after they ended from idleness. Drawn first onto the clear
        // picture, at the same place within a device pixel, the kept disc
        // gives the pixels of one drawn straight, up to rounding.
        const QTransform world = painter.transform();
        if (world.type() <= QTransform::TxTranslate) {
            painter.save();
            painter.resetTransform();
            m_dialCache.paint(painter, world.mapRect(dial), dark, [dark](QPainter& face, const QRectF& area) {
                paintDialFace(face, area, dark);
            });
            painter.restore();
        } else {
            paintDialFace(painter, dial, dark);
        }
        x += shape.dialSide + 10;
    }
    const double top = (height() - columnHeight) / 2;
    painter.setFont(timeFont);
    painter.setPen(WidgetStyle::primary(dark));
    painter.drawText(QRectF(x, top, room, timeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, time);
    if (shape.dateLine) {
        painter.setFont(dateFont);
        painter.setPen(WidgetStyle::secondary(dark));
        painter.drawText(QRectF(x, top + timeMetrics.height() + 4, room, dateMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, date);
    }
}

} // namespace pierlane
