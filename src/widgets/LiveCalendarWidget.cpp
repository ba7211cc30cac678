/*
 * Shows the next calendar event, a status line or a lone date tile, creating and dropping child
 * widgets as the state changes. sync() is the hub: the constructor, the minute timer, service
 * changes and new environment or clock values all go through it. It reads the service, decides
 * which children exist, feeds them, and ends in layoutContent(), which does geometry only. The
 * glide animation and resizes call layoutContent() directly, since they move children without
 * changing which ones exist. Click handlers read the service again rather than rely on what the
 * last sync() saw.
 */
#include "widgets/LiveCalendarWidget.h"

#include "foundation/Animation.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/LaunchFolder.h"
#include "platform/WindowServerWorkspace.h"
#include "widgets/CalendarEventFace.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/CalendarService.h"

#include <QDesktopServices>
#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// The gap between tile and content, and again between content and join button. The join size
// serves both as the diameter given to the control and as the room that layoutContent() takes off
// the right edge.
constexpr double calendarRowSpacing = 8;
constexpr double calendarJoinSize = 30;

QFont calendarStatusFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

// The default calendar application, started from its desktop entry.
bool openDefaultCalendarApplication()
{
    // Each step can fail by itself: no default handler, a handler id without a desktop entry, or a
    // command that cannot be expanded. All of them answer false without starting a process.
    const QString id = defaultApplicationFor(QStringLiteral("text/calendar"));
    if (id.isEmpty())
        return false;
    const std::optional<DesktopEntry> entry = DesktopEntryIndex::scan().entryForId(id);
    if (!entry)
        return false;
    const std::optional<QStringList> arguments = expandExec(*entry);
    if (!arguments || arguments->isEmpty())
        return false;
    // The first expanded item is the program and the rest are its arguments, passed as a list so
    // that no shell splits them again. Detached, the calendar keeps running after this process
    // ends.
    return QProcess::startDetached(arguments->first(), arguments->mid(1), launchFolder(entry->workingDirectory));
}

} // namespace

// ---- CalendarDateTile ----

CalendarDateTile::CalendarDateTile(const QDate& date, bool tight, QWidget* parent)
    : QWidget(parent)
    , m_date(date)
    , m_tight(tight)
{
    setObjectName(QStringLiteral("CalendarDateTile"));
    // The tile sits inside a CalendarPlainButton. Letting mouse events through makes a press on
    // the paper reach that button, which owns the click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(tileSize(tight));
}

QSize CalendarDateTile::tileSize(bool tight) { return tight ? QSize(30, 30) : QSize(40, 46); }

void CalendarDateTile::setDate(const QDate& date)
{
    if (m_date == date)
        return;
    m_date = date;
    update();
}

void CalendarDateTile::setTight(bool tight)
{
    if (m_tight == tight)
        return;
    m_tight = tight;
    // The fixed size has to follow the flag, because paintEvent() draws to tileSize(m_tight) and
    // the enclosing button copies its size from this widget.
    setFixedSize(tileSize(tight));
    update();
}

QString CalendarDateTile::weekdayText() const
{
    return QLocale().dayName(m_date.dayOfWeek(), QLocale::ShortFormat).toUpper();
}

// Goes through QLocale instead of QString::number() so that locales with their own digits show
// them.
QString CalendarDateTile::dayText() const { return QLocale().toString(m_date.day()); }

void CalendarDateTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF frame(QPointF(0, 0), QSizeF(tileSize(m_tight)));
    const double radius = m_tight ? 5 : 7;
    QPainterPath paper;
    paper.addRoundedRect(frame, radius, radius);
    painter.fillPath(paper, QColor::fromRgb(242, 235, 223));

    QFont weekdayFont = QApplication::font();
    weekdayFont.setPixelSize(m_tight ? 7 : 8);
    weekdayFont.setWeight(QFont::Bold);
    weekdayFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QFontMetricsF weekdayMetrics(weekdayFont);
    const double weekdayTop = m_tight ? 3 : 5;
    painter.setFont(weekdayFont);
    painter.setPen(WidgetStyle::red());
    const QRectF weekdayRect(0, weekdayTop, frame.width(), weekdayMetrics.height());
    painter.drawText(weekdayRect, Qt::AlignHCenter | Qt::AlignTop, weekdayText());

    QFont dayFont = QApplication::font();
    dayFont.setPixelSize(m_tight ? 16 : 23);
    dayFont.setWeight(QFont::Medium);
    dayFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    painter.setFont(dayFont);
    painter.setPen(QColor::fromRgb(48, 42, 37));
    // The day number is centred in what the weekday line leaves, less 2 pixels at the bottom. The
    // weekday height comes from font metrics, so a tall font could use up the tile; the clamp then
    // gives an empty rectangle rather than a negative height.
    const double dayTop = weekdayRect.bottom() + 1;
    painter.drawText(QRectF(0, dayTop, frame.width(), std::max(0.0, frame.height() - dayTop - 2)), Qt::AlignCenter,
                     dayText());

    QColor hairline = QColor::fromRgb(196, 183, 166);
    hairline.setAlphaF(0.5);
    // A one-pixel line, inset 5 on both sides with 3 pixels of paper below it. On the 40 by 46
    // tile it runs from x 5 to 35 at y 42.
    painter.fillRect(QRectF(5, frame.height() - 3 - 1, frame.width() - 10, 1), hairline);
}

// ---- CalendarStatusButton ----

CalendarStatusButton::CalendarStatusButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("CalendarStatusButton"));
    setCursor(Qt::PointingHandCursor);
    setFont(calendarStatusFont());
}

void CalendarStatusButton::setMaxLines(int lines)
{
    m_maxLines = lines;
    update();
}

void CalendarStatusButton::setDark(bool dark)
{
    m_dark = dark;
    update();
}

// Breaks the text with QTextLayout, which paintEvent() then draws line by line. Empty text or a
// width of zero or less gives no lines, so nothing is painted.
QStringList CalendarStatusButton::lines(double width) const
{
    QStringList result;
    const QString content = text();
    if (content.isEmpty() || width <= 0)
        return result;
    const QFontMetricsF metrics(font());
    QTextLayout layout(content, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a limit of 2 this holds once one line is stored; with a limit of 1 it holds at
        // once. The rest of the text is taken from this line's start, not just the part that fits,
        // so elidedText() can tell that something is cut. A limit of 0 skips the branch.
        if (m_maxLines > 0 && result.size() == m_maxLines - 1) {
            // The last allowed line takes the rest, cut with an ellipsis.
            result.append(metrics.elidedText(content.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        result.append(content.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

void CalendarStatusButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(WidgetStyle::secondary(m_dark));
    const QStringList shown = lines(width());
    const double lineHeight = QFontMetricsF(font()).height();
    // Centres the block as a whole: two lines of 14 in a height of 60 start at 16. If the lines
    // are taller than the button, top turns negative and the overflow is shared between both
    // edges.
    double top = (height() - lineHeight * shown.size()) / 2;
    for (const QString& line : shown) {
        painter.drawText(QRectF(0, top, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += lineHeight;
    }
}

// ---- LiveCalendarWidget ----

LiveCalendarWidget::LiveCalendarWidget(CalendarService* service, WidgetMetrics metrics, bool preview,
                                       QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_metrics(metrics)
    , m_preview(preview)
{
    setObjectName(QStringLiteral("LiveCalendarWidget"));
    if (m_preview)
        setAccessibleName(QStringLiteral("Sample calendar"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_tick.setInterval(tickMs);
    m_tick.setTimerType(Qt::CoarseTimer);
    // The tick runs the full sync(), so it moves the event face's "now" and also picks up a new
    // day for the tile.
    connect(&m_tick, &QTimer::timeout, this, &LiveCalendarWidget::sync);
    m_dateOnlyTransition.setStartValue(0.0);
    m_dateOnlyTransition.setEndValue(1.0);
    m_dateOnlyTransition.setDuration(dateOnlyTransitionMs);
    connect(&m_dateOnlyTransition, &QVariantAnimation::valueChanged, this, &LiveCalendarWidget::layoutContent);
    connect(&m_dateOnlyTransition, &QAbstractAnimation::finished, this, &LiveCalendarWidget::layoutContent);

    m_tileButton = new CalendarPlainButton(this);
    m_tileButton->setObjectName(QStringLiteral("CalendarDateTileButton"));
    m_tileButton->setCursor(Qt::PointingHandCursor);
    // The tile is a child of the button, so moving the button in layoutContent() carries the tile
    // along. The button takes the tile's size here and again in each sync().
    m_tile = new CalendarDateTile(QDate::currentDate(), metrics.height < tightHeight, m_tileButton);
    m_tileButton->setFixedSize(m_tile->size());
    connect(m_tileButton, &QAbstractButton::clicked, this, &LiveCalendarWidget::activateTile);

    // A preview never listens to the service, even when it is given one; sync() likewise takes the
    // sample branch first.
    if (m_service && !m_preview)
        connect(m_service, &CalendarService::changed, this, &LiveCalendarWidget::sync);
    // This first pass sets m_dateOnlyKnown, so whatever state it finds is laid out in place
    // without a glide.
    sync();
}

void LiveCalendarWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    sync();
}

void LiveCalendarWidget::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    sync();
}

QDateTime LiveCalendarWidget::now() const
{
    if (m_preview)
        return WidgetSampleData::date();
    return wallClock();
}

QDateTime LiveCalendarWidget::wallClock() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

std::optional<QUrl> LiveCalendarWidget::joinableLink(const std::optional<QUrl>& link)
{
    if (!link || !link->isValid())
        return std::nullopt;
    // The scheme is compared in lower case, and a link without a host is turned down even when the
    // scheme fits.
    const QString scheme = link->scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || link->host().isEmpty())
        return std::nullopt;
    return link;
}

bool LiveCalendarWidget::fullAccess() const
{
    // m_service is a QPointer and turns null if the service is destroyed first, so this then
    // answers false instead of reaching a dead object.
    return m_service && m_service->calendarAccess() == CalendarService::Access::full;
}

QString LiveCalendarWidget::tileHelp() const
{
    if (m_preview || fullAccess())
        return openCalendarText;
    return m_service ? m_service->calendarStatus() : QString();
}

double LiveCalendarWidget::spacing() const { return m_dateOnly ? 0 : calendarRowSpacing; }

// Uses the same height limit as the join button: a widget 69 high gets one status line, one 70
// high gets two.
int LiveCalendarWidget::statusLines() const { return m_metrics.height < joinHeight ? 1 : 2; }

// Brings every child in line with the current state and can be called at any time. Existing
// children are updated in place, so a minute tick does not recreate the event face.
void LiveCalendarWidget::sync()
{
    std::optional<CalendarEventSnapshot> next;
    bool dateOnly = false;
    std::optional<QUrl> meeting;
    if (m_preview) {
        next = WidgetSampleData::event();
    } else if (m_service) {
        next = m_service->next();
        dateOnly = m_service->dateOnly();
        meeting = joinableLink(m_service->meetingURL());
    }
    // Only a change glides, never the first layout; Reduce Motion (also
    // when it comes on mid-way) puts the tile at its place at once.
    if (m_dateOnlyKnown && dateOnly != m_dateOnly && !m_environment.reduceMotion) {
        // The glide starts from where the tile is now, so a change that comes halfway through an
        // earlier glide turns it round without a jump.
        m_tileFromLeft = m_tileButton->x();
        // start() does nothing on a running animation, so it has to be stopped first for the glide
        // to begin again at 0.
        m_dateOnlyTransition.stop();
        m_dateOnlyTransition.start();
    } else if (m_environment.reduceMotion) {
        // stop() does not emit finished, so no layout follows from it. The layoutContent() call at
        // the end of sync() puts the tile at its final place.
        m_dateOnlyTransition.stop();
    }
    // Stored only after the comparison above, and before layoutContent(), which reads it through
    // spacing().
    m_dateOnly = dateOnly;
    m_dateOnlyKnown = true;
    const QDateTime at = now();

    // Time moves only for a live face on screen; a still picture keeps its instant.
    const bool ticks = !m_preview && m_environment.widgetLive && !m_environment.widgetSnapshot;
    // Touches the timer only on a change. Calling start() on a running QTimer restarts its
    // interval, so frequent service updates could otherwise keep pushing the tick back.
    if (ticks != m_tick.isActive())
        ticks ? m_tick.start() : m_tick.stop();

    m_tile->setTight(m_metrics.height < tightHeight);
    m_tileButton->setFixedSize(m_tile->size());
    // A preview's tile shows today, or the sample day in a still picture;
    // its event face keeps to the sample moment either way.
    const QDateTime tileDate = m_preview ? (m_environment.widgetSnapshot ? at : wallClock()).toLocalTime()
                               : next    ? next->startDate.toLocalTime()
                                         : at.toLocalTime();
    // With an event the tile carries the event's start day, not today: an event that begins
    // tomorrow shows tomorrow's date. Local time is taken first, since a start late in the evening
    // in UTC may fall on another local day.
    m_tile->setDate(tileDate.date());
    const QString help = tileHelp();
    m_tileButton->setToolTip(help);
    m_tileButton->setAccessibleName(help + QStringLiteral(", ")
                                    + QLocale().toString(tileDate.date(), QLocale::LongFormat));

    if (next) {
        dropStatus();
        if (!m_face) {
            m_face = new CalendarEventFace(*next, at, m_metrics, m_preview, this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            // The join and status buttons need the same call.
            m_face->show();
        } else {
            m_face->setEvent(*next);
            m_face->setNow(at);
        }
        m_face->setDarkAppearance(m_environment.darkAppearance);
        // Needs a usable link and enough room in both directions: 220 by 70 gets the button, 219
        // by 70 does not. The test uses the widget metrics, not the current size of the QWidget.
        const bool join = meeting && m_metrics.height >= joinHeight && m_metrics.width >= joinWidth;
        if (join && !m_join) {
            m_join = new CircularControl(QStringLiteral("video.fill"), joinLabel, WidgetStyle::blue(), true,
                                         calendarJoinSize, true, false, std::nullopt, [this] { joinMeeting(); }, this);
            m_join->show();
        } else if (!join && m_join) {
            delete m_join;
            m_join = nullptr;
        }
    } else {
        // The pointers are cleared along with the objects, because layoutContent() takes a
        // non-null pointer as a child to place, and the next event creates them anew. Deleting
        // null is harmless.
        delete m_face;
        m_face = nullptr;
        delete m_join;
        m_join = nullptr;
        if (!dateOnly) {
            if (!m_status) {
                auto* status = new CalendarStatusButton(this);
                connect(status, &QAbstractButton::clicked, this, &LiveCalendarWidget::activateStatus);
                status->show();
                m_status = status;
            }
            // The cast relies on m_status being assigned only a few lines up, with a
            // CalendarStatusButton.
            auto* status = static_cast<CalendarStatusButton*>(m_status);
            status->setText(m_service ? m_service->calendarStatus() : QString());
            status->setAccessibleName(status->text());
            status->setMaxLines(statusLines());
            status->setDark(m_environment.darkAppearance);
        } else {
            dropStatus();
        }
    }
    layoutContent();
    update();
}

void LiveCalendarWidget::settleDateOnlyTransition()
{
    m_dateOnlyTransition.stop();
    layoutContent();
}

void LiveCalendarWidget::dropStatus()
{
    // The status button may be the sender of the click that led here.
    if (!m_status)
        return;
    // Hidden at once, because deleteLater() frees it only when control returns to the event loop.
    // Clearing the pointer lets layoutContent() and a later sync() treat it as gone already.
    m_status->hide();
    m_status->deleteLater();
    m_status = nullptr;
}

void LiveCalendarWidget::layoutContent()
{
    const QSize tileSize = m_tileButton->size();
    // Taken from the children that exist, so sync() must have created or dropped them before it
    // calls this. A 40 wide tile alone in a width of 300 goes to x 130; with company it goes to 0.
    const bool alone = !m_face && !m_status;
    double tileLeft = alone ? std::max(0.0, (width() - tileSize.width()) / 2.0) : 0.0;
    if (dateOnlyTransitionRunning()) {
        // The standard ease-in-out curve, cubic-bezier(0.42, 0, 0.58, 1).
        const double progress =
            cubicBezierProgress(0.42, 0, 0.58, 1, m_dateOnlyTransition.currentValue().toDouble());
        // The target is worked out afresh for each frame, so a resize during the glide bends it
        // towards the new place. From 0 to 130, half way in progress gives 65.
        tileLeft = m_tileFromLeft + (tileLeft - m_tileFromLeft) * progress;
    }
    m_tileButton->move(int(std::lround(tileLeft)), int(std::lround((height() - tileSize.height()) / 2.0)));
    // Content is laid out from the tile's resting place, not its gliding one, so the face or
    // status stands still while the tile moves. In a width of 300 with a 40 wide tile it starts at
    // 48; a join button takes 270 to 300 and the content ends at 262.
    const double contentLeft = tileSize.width() + spacing();
    double contentRight = width();
    if (m_join) {
        contentRight -= calendarJoinSize;
        m_join->setGeometry(int(std::lround(contentRight)), int(std::lround((height() - calendarJoinSize) / 2)),
                            int(calendarJoinSize), int(calendarJoinSize));
        contentRight -= calendarRowSpacing;
    }
    const QRect content(int(std::lround(contentLeft)), 0, std::max(0, int(std::lround(contentRight - contentLeft))),
                        height());
    if (m_face)
        m_face->setGeometry(content);
    if (m_status)
        m_status->setGeometry(content);
}

void LiveCalendarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void LiveCalendarWidget::joinMeeting()
{
    if (m_preview || !m_service)
        return;
    // Checked again at the moment of the click: the published link may have
    // changed since the button was made.
    const std::optional<QUrl> link = joinableLink(m_service->meetingURL());
    if (!link)
        return;
    if (m_actions.openUrl)
        m_actions.openUrl(*link);
    else
        QDesktopServices::openUrl(*link);
}

void LiveCalendarWidget::activateTile()
{
    if (m_preview || !m_service)
        return;
    // Access is read at the click, so a tile made before access was granted opens the calendar
    // afterwards. An injected action takes the place of the desktop launch, and the success flag
    // of either is not used.
    if (fullAccess()) {
        if (m_actions.openCalendarApp)
            m_actions.openCalendarApp();
        else
            openDefaultCalendarApplication();
    } else {
        m_service->connectCalendar();
    }
}

void LiveCalendarWidget::activateStatus()
{
    if (m_preview || !m_service)
        return;
    // With access the status means there is no event to show, so a click asks again; without it,
    // the click starts the connection.
    if (fullAccess())
        m_service->refresh();
    else
        m_service->connectCalendar();
}

} // namespace pierlane
