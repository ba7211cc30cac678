/*
 * Turns a reference day and an optional chosen slice into a row of clickable day marks, with a
 * header on taller faces. Painting, clicks and tooltips share shownSlice() and the rect methods,
 * so what is drawn and what reacts stay in step. A click on a day only asks the service to toggle
 * it; the new state comes back through habitDaysChanged to followHabitDays(), which starts a
 * cross-fade or jumps to the result. Separately, refresh() keeps a once-a-minute redraw running
 * while the face is live and visible, so the reference day moves on after midnight.
 */
#include "widgets/HabitWidget.h"

#include "foundation/DatePattern.h"

#include "widgets/kit/HabitDayMark.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/personal/ProductivityService.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QVariantAnimation>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double habitHeaderButtonSide = 24;
constexpr double habitHeaderHeight = 24;

// The chevron of a slice button, pointing left or right.
void paintHabitChevron(QPainter& painter, const QRectF& box, bool left, const QColor& ink)
{
    // The arrow is 3 wide and 6 high around the center. In a 24 x 24 box at the origin, the left
    // one runs from (13.5, 9) through its tip at (10.5, 12) to (13.5, 15).
    const QPointF c = box.center();
    const double half = 3;
    QPainterPath path;
    if (left) {
        path.moveTo(c.x() + half / 2, c.y() - half);
        path.lineTo(c.x() - half / 2, c.y());
        path.lineTo(c.x() + half / 2, c.y() + half);
    } else {
        path.moveTo(c.x() - half / 2, c.y() - half);
        path.lineTo(c.x() + half / 2, c.y());
        path.lineTo(c.x() - half / 2, c.y() + half);
    }
    painter.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// A small leaf: two arcs meeting at the tips, with its midrib.
void paintHabitLeaf(QPainter& painter, const QRectF& box, const QColor& ink)
{
    const QPointF bottom(box.left() + box.width() * 0.2, box.bottom() - box.height() * 0.15);
    const QPointF top(box.right() - box.width() * 0.1, box.top() + box.height() * 0.1);
    QPainterPath leaf;
    leaf.moveTo(bottom);
    leaf.cubicTo(QPointF(box.left(), box.top() + box.height() * 0.3), QPointF(box.center().x(), box.top()), top);
    leaf.cubicTo(QPointF(box.right(), box.center().y()), QPointF(box.center().x(), box.bottom()), bottom);
    painter.setPen(QPen(ink, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(leaf);
    painter.drawLine(bottom, box.center());
}

// The menu icon of a day: a filled circle with a check for a done day, an
// empty circle otherwise.
QIcon habitMenuIcon(bool done)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1.5, 1.5, 13, 13);
    if (done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(WidgetStyle::green());
        painter.drawEllipse(circle);
        SymbolCatalog::paint(painter, circle, QStringLiteral("checkmark"), 9, Qt::white);
    } else {
        painter.setPen(QPen(WidgetStyle::secondary(false), 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    return QIcon(pixmap);
}

QFont habitCountFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

// Counts from the first of the month for as many days as that month has, so leap years need no
// special case: February 2028 gives 29 dates. The position in the list is the day number minus
// one, which slice() relies on.
QList<QDate> HabitWidget::monthDates(const QDate& date)
{
    QList<QDate> result;
    if (!date.isValid())
        return result;
    const QDate first(date.year(), date.month(), 1);
    if (!first.isValid())
        return result;
    const int days = first.daysInMonth();
    for (int d = 1; d <= days; ++d) {
        const QDate day = first.addDays(d - 1);
        if (day.isValid())
            result.append(day);
    }
    return result;
}

HabitWidget::Slice HabitWidget::slice(const QDate& reference, std::optional<int> selectedWeek)
{
    Slice result;
    const QList<QDate> dates = monthDates(reference);
    const int n = int(dates.size());
    // A chosen slice wins over the reference day. Without one, day 17 gives (17 - 1) / 7 = 2, the
    // slice of days 15 to 21. Subtracting one keeps day 7 in the first slice.
    const int wanted = selectedWeek ? *selectedWeek : (reference.isValid() ? (reference.day() - 1) / sliceLength : 0);
    result.last = (n - 1) / sliceLength; // truncates toward zero: an empty month gives 0
    // The clamp matters when the month changes under a chosen slice: slice 4 picked in a 31-day
    // month becomes slice 3, days 22 to 28, in a 28-day February.
    result.shown = std::min(std::max(wanted, 0), result.last);
    const int from = result.shown * sliceLength;
    // The last slice may be short: in a 31-day month slice 4 runs from index 28 up to 31 and holds
    // three dates. An empty month gives an empty range.
    const int to = std::min(from + sliceLength, n);
    for (int i = from; i < to; ++i)
        result.dates.append(dates.at(i));
    result.backEnabled = result.shown > 0;
    result.forwardEnabled = result.shown < result.last;
    return result;
}

// The sizes are chosen so that header, gap and row fit: at a height of 54 they take 24 + 2 + 28 =
// 54, and at 70 they take 24 + 6 + 36 = 66. Below 54 the header goes and the row alone gets 30.
HabitWidget::Layout HabitWidget::layout(double width, double height)
{
    Layout result;
    result.header = height >= 54;
    result.leaf = width >= 170;
    result.rowHeight = height < 54 ? 30 : (height < 70 ? 28 : 36);
    result.spacing = height < 70 ? 2 : 6;
    return result;
}

QString HabitWidget::countText(const QList<QDate>& month, const ProductivityService& tools)
{
    const auto done = std::count_if(month.cbegin(), month.cend(),
                                    [&tools](const QDate& day) { return tools.isHabitDone(day); });
    return QString::number(done) + QLatin1Char('/') + QString::number(month.size());
}

// The standalone form is the one for a month name without a day beside it, which some languages
// spell differently. The caller has to rule out an invalid date first.
QString HabitWidget::monthText(const QDate& date)
{
    return QLocale().standaloneMonthName(date.month(), QLocale::ShortFormat);
}

QString HabitWidget::dateText(const QDate& date)
{
    using Name = DatePattern::Fields::Name;
    return DatePattern::text(date, QLocale(), {Name::none, Name::abbreviated, true, true});
}

QString HabitWidget::dayAccessibleLabel(const QDate& date, const QDate& reference)
{
    if (date == reference)
        return QStringLiteral("Today, ") + dateText(date);
    return dateText(date);
}

QString HabitWidget::dayHelpText(const QDate& date, bool done)
{
    return dateText(date) + QStringLiteral(" · ") + (done ? QStringLiteral("Complete") : QStringLiteral("Mark complete"));
}

// Needs a live service at construction but holds it through a QPointer, so later methods test for
// null. `width` and `height` stay fixed as the input to layout(), while cell positions follow the
// widget's current size.
HabitWidget::HabitWidget(ProductivityService& tools, double width, double height, QWidget* parent)
    : QWidget(parent)
    , m_tools(&tools)
    , m_width(width)
    , m_height(height)
{
    setObjectName(QStringLiteral("HabitWidget"));
    m_ticker = new QTimer(this);
    m_ticker->setTimerType(Qt::CoarseTimer);
    connect(m_ticker, &QTimer::timeout, this, &HabitWidget::refresh);
    m_markAnimation = new QVariantAnimation(this);
    m_markAnimation->setStartValue(0.0);
    m_markAnimation->setEndValue(1.0);
    m_markAnimation->setDuration(markAnimationMs);
    m_markAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_markAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_markProgress = value.toDouble();
        update();
    });
    // Records the starting days before listening for changes, so the first change fades from what
    // was really there. No fade runs until then, because m_markProgress starts at 1.
    m_shownDays = tools.habitDays();
    connect(&tools, &ProductivityService::habitDaysChanged, this, &HabitWidget::followHabitDays);
    // Rounds up so that a fractional size is not cut off: 170.2 becomes 171.
    resize(int(std::ceil(width)), int(std::ceil(height)));
    refresh();
}

HabitWidget::~HabitWidget() = default;

void HabitWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    refresh();
}

QDateTime HabitWidget::shownDate() const
{
    if (m_environment.widgetSnapshot)
        return WidgetSampleData::date();
    return m_tools ? m_tools->now() : QDateTime::currentDateTimeUtc();
}

// The conversion to local time decides which day is today; near midnight the UTC date can be a
// different one.
QDate HabitWidget::referenceDay() const
{
    return shownDate().toLocalTime().date();
}

HabitWidget::Slice HabitWidget::shownSlice() const
{
    return slice(referenceDay(), m_selectedWeek);
}

bool HabitWidget::ticking() const
{
    return m_ticker->isActive();
}

bool HabitWidget::marksAnimating() const
{
    return m_markAnimation->state() == QAbstractAnimation::Running;
}

// The days shown until now become the fade's starting point, so they must be saved before
// m_shownDays is replaced. A change in the middle of a fade stops it and begins a new one from the
// previous set of days. Snapshots, faces that are not live and Reduce Motion go straight to the
// end state.
void HabitWidget::followHabitDays()
{
    if (!m_tools)
        return;
    m_fromDays = m_shownDays;
    m_shownDays = m_tools->habitDays();
    m_markAnimation->stop();
    if (m_environment.widgetLive && !m_environment.widgetSnapshot && !m_environment.reduceMotion) {
        m_markProgress = 0;
        m_markAnimation->start();
    } else {
        m_markProgress = 1;
    }
    refresh();
}

// Centers the header, gap and row as one block and returns where the row begins. For a 60-high
// face the block is 24 + 2 + 28 = 54 and rect().center() is at the whole pixel 29, so the block
// starts at 2 and the row at 28.
double HabitWidget::rowTop() const
{
    const Layout shape = layout(m_width, m_height);
    const double content = shape.rowHeight + (shape.header ? habitHeaderHeight + shape.spacing : 0);
    const double top = rect().center().y() - content / 2;
    return shape.header ? top + habitHeaderHeight + shape.spacing : top;
}

// The width is split into seven equal cells whatever the slice holds, so a three-day slice keeps
// its marks at the usual size on the left. `index` counts within the shown slice, not within the
// month.
QRectF HabitWidget::cellRect(int index) const
{
    const Layout shape = layout(m_width, m_height);
    const double cellWidth = double(width()) / sliceLength;
    return QRectF(index * cellWidth, rowTop(), cellWidth, shape.rowHeight);
}

// The header is found by going up from rowTop(), so both move together. Without a header the
// result is a null rect, which contains no point, so the click and tooltip code needs no separate
// check.
QRectF HabitWidget::forwardRect() const
{
    if (!layout(m_width, m_height).header)
        return {};
    return QRectF(width() - habitHeaderButtonSide, rowTop() - layout(m_width, m_height).spacing - habitHeaderHeight,
                  habitHeaderButtonSide, habitHeaderButtonSide);
}

QRectF HabitWidget::backRect() const
{
    const QRectF forward = forwardRect();
    if (forward.isNull())
        return {};
    // One button side plus a gap of 3 to the left: on a 210-wide face the forward button starts at
    // 186 and this one at 159.
    return forward.translated(-(habitHeaderButtonSide + 3), 0);
}

// Hands over the local start of the day and changes nothing in the face itself. The repaint comes
// when the service signals changed habit days.
void HabitWidget::toggleDay(const QDate& date)
{
    if (m_tools && date.isValid())
        m_tools->toggleHabit(date.startOfDay());
}

void HabitWidget::stepBack()
{
    const Slice current = shownSlice();
    if (!current.backEnabled)
        return;
    // Steps from the clamped slice, not from the stored choice. If 4 is stored but the month ends
    // at slice 3, going back leads to 2 at once instead of seeming to do nothing.
    m_selectedWeek = current.shown - 1;
    refresh();
}

void HabitWidget::stepForward()
{
    const Slice current = shownSlice();
    if (!current.forwardEnabled)
        return;
    m_selectedWeek = current.shown + 1;
    refresh();
}

// Dropping the choice, rather than storing today's slice, lets the face follow the reference day
// again as the days pass.
void HabitWidget::showThisWeek()
{
    m_selectedWeek.reset();
    refresh();
}

QMenu* HabitWidget::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The menu's parent is the caller's choice, so the menu may outlive the face; the guarded
    // pointer turns its actions into no-ops then.
    QPointer<HabitWidget> self(this);
    menu->addAction(QStringLiteral("This week"), menu, [self] {
        if (self)
            self->showThisWeek();
    });
    menu->addSeparator();
    for (const QDate& day : monthDates(referenceDay())) {
        // The icon shows the state at the moment the menu is built. With the service gone, the
        // days are listed as not done.
        const bool done = m_tools && m_tools->isHabitDone(day);
        menu->addAction(habitMenuIcon(done), dateText(day), menu, [self, day] {
            if (self)
                self->toggleDay(day);
        });
    }
    return menu;
}

void HabitWidget::refresh()
{
    if (m_environment.widgetLive && !m_environment.widgetSnapshot && isVisible()) {
        // A running timer is left alone: this method is also its timeout handler and runs on each
        // step or change, and a restart would keep pushing the next tick back.
        if (!m_ticker->isActive())
            m_ticker->start(redrawMs);
    } else {
        m_ticker->stop();
    }
    update();
}

// The refresh() in the constructor finds the face not yet visible and leaves the timer off, so the
// minute redraw has to be started here.
void HabitWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void HabitWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops the timer directly because refresh() tests isVisible(), which stays true when the
    // window system hides a window, for example by minimizing it.
    m_ticker->stop();
}

void HabitWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF at = event->position();
    const Slice current = shownSlice();
    // The buttons are tested before the days. A click on a dimmed button is still taken here, and
    // stepBack() or stepForward() then leaves the slice as it is.
    if (backRect().contains(at)) {
        stepBack();
    } else if (forwardRect().contains(at)) {
        stepForward();
    } else {
        for (int i = 0; i < int(current.dates.size()); ++i) {
            if (cellRect(i).contains(at)) {
                toggleDay(current.dates.at(i));
                // QRectF counts its edges as inside, so a point on the border of two cells lies in
                // both; stopping at the first match keeps one click from toggling two days.
                break;
            }
        }
    }
    event->accept();
}

void HabitWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so the menu cannot be deleted here; it frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

bool HabitWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPointF at = help->pos();
        QString text;
        if (backRect().contains(at)) {
            text = QStringLiteral("Previous seven days");
        } else if (forwardRect().contains(at)) {
            text = QStringLiteral("Next seven days");
        } else {
            const Slice current = shownSlice();
            for (int i = 0; i < int(current.dates.size()); ++i) {
                if (cellRect(i).contains(at) && m_tools)
                    text = dayHelpText(current.dates.at(i), m_tools->isHabitDone(current.dates.at(i)));
            }
        }
        // Places without a text, such as the gap between the buttons or blank cells after a short
        // slice, take down a tooltip still showing from elsewhere.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void HabitWidget::paintEvent(QPaintEvent*)
{
    if (!m_tools)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = m_environment.darkAppearance;
    const Layout shape = layout(m_width, m_height);
    const QDate reference = referenceDay();
    const Slice current = shownSlice();

    if (shape.header) {
        const QRectF back = backRect();
        const QRectF forward = forwardRect();
        const QRectF header(0, back.top(), width(), habitHeaderHeight);
        double x = 0;
        if (shape.leaf) {
            paintHabitLeaf(painter, QRectF(0, header.center().y() - 5, 10, 10), WidgetStyle::green());
            x += 10 + 3;
        }
        const QFont caption = NativeTypography::caption();
        painter.setFont(caption);
        painter.setPen(WidgetStyle::secondary(dark));
        const QString month = reference.isValid() ? monthText(reference) : QString();
        // Month and count share one strip, the month from the left and the count from the right,
        // ending 3 before the back button. On a 210-wide face with a leaf, the count's box runs
        // from 13 to 156.
        painter.drawText(QRectF(x, header.top(), back.left() - x, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         month);
        const QFont countFont = habitCountFont();
        const QString count = countText(monthDates(reference), *m_tools);
        painter.setFont(countFont);
        painter.setPen(WidgetStyle::green());
        painter.drawText(QRectF(x, header.top(), back.left() - 3 - x, header.height()), Qt::AlignRight | Qt::AlignVCenter,
                         count);
        const QColor ink = WidgetStyle::secondary(dark);
        painter.setOpacity(current.backEnabled ? 1.0 : 0.35);
        paintHabitChevron(painter, back, true, ink);
        painter.setOpacity(current.forwardEnabled ? 1.0 : 0.35);
        paintHabitChevron(painter, forward, false, ink);
        // Opacity stays set on the painter, so without this reset the day marks would take on the
        // dimming of the forward button.
        painter.setOpacity(1.0);
    }

    for (int i = 0; i < int(current.dates.size()); ++i) {
        const QDate day = current.dates.at(i);
        HabitDayMark mark;
        mark.day = day.day();
        mark.complete = m_tools->isHabitDone(day);
        mark.today = day == reference;
        mark.future = day > reference;
        // m_fromDays holds the service's day keys, so the date has to be turned into one for the
        // lookup.
        const bool before = m_fromDays.contains(ProductivityService::dayKey(day));
        // Only days whose state differs from before the change are drawn twice. At a progress of
        // 0.25 the old mark has an opacity of 0.75 and the new one 0.25. Once the progress is 1,
        // m_fromDays no longer affects the picture, however old it is.
        if (m_markProgress < 1 && before != mark.complete) {
            HabitDayMark previous = mark;
            previous.complete = before;
            painter.setOpacity(1 - m_markProgress);
            previous.paint(painter, cellRect(i), dark);
            painter.setOpacity(m_markProgress);
            mark.paint(painter, cellRect(i), dark);
            painter.setOpacity(1);
        } else {
            mark.paint(painter, cellRect(i), dark);
        }
    }
}

} // namespace pierlane
