/*
 * Shows a focus session as a dial or a plain symbol with the time and a status line, and toggles
 * it on a click. The session lives in FocusService: clicks and menu items act on the service, and
 * its sessionChanged signal leads back to refresh(), which updates the timer, the controls and the
 * texts. A one-second timer only asks for repaints; paintEvent() works out the time afresh from
 * shownDate(). layout() picks the parts that fit, and place() turns them into rectangles and
 * fonts.
 */
#include "widgets/FocusWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/NotchActivity.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/FocusService.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

// Width decides whether there is a dial and controls, height how large the dial is and whether a
// second line fits. On a narrow face dialSide keeps its default; place() takes a side above 0 to
// mean that there is a dial.
FocusWidget::Layout FocusWidget::layout(double width, double metricsHeight)
{
    Layout result;
    if (width >= dialWidth)
        result.dialSide = metricsHeight < 58 ? 28 : 40;
    result.timeSize = width < wideTimeWidth ? 19 : 23;
    result.secondLine = metricsHeight >= 48;
    result.controls = width >= controlsWidth;
    return result;
}

// The order of the tests matters. Completion wins over the rest, and only a session that is not
// running can read as paused: with 600 of 1500 remaining it is "Paused", with all 1500 it has not
// begun and is "Time to focus".
QString FocusWidget::statusWord(const FocusSession& session)
{
    if (session.completed)
        return QStringLiteral("Well spent");
    if (session.running())
        return QStringLiteral("In the flow");
    if (session.remaining < session.duration)
        return QStringLiteral("Paused");
    return QStringLiteral("Time to focus");
}

QString FocusWidget::actionTitle(const FocusSession& session)
{
    if (session.completed)
        return QStringLiteral("Start another focus session");
    return session.running() ? QStringLiteral("Pause focus") : QStringLiteral("Start focus");
}

QString FocusWidget::symbol(const FocusSession& session)
{
    if (session.completed)
        return QStringLiteral("checkmark");
    return session.running() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QColor FocusWidget::accent(const FocusSession& session)
{
    return session.completed ? WidgetStyle::green() : WidgetStyle::orange();
}

QString FocusWidget::secondLineText(const FocusSession& session, double width)
{
    // Narrow faces have room for one word, so paused and completed sessions both read "Focus"
    // there.
    if (width < wideTimeWidth)
        return session.running() ? QStringLiteral("Focusing") : QStringLiteral("Focus");
    return statusWord(session);
}

QColor FocusWidget::secondLineColour(const FocusSession& session, bool dark)
{
    if (session.completed)
        return WidgetStyle::green();
    if (session.running())
        return WidgetStyle::orange();
    return WidgetStyle::secondary(dark);
}

FocusWidget::FocusWidget(DockStore& store, FocusService& focus, double metricsHeight, double width, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_focus(&focus)
    , m_metricsHeight(metricsHeight)
    , m_width(width)
{
    setObjectName(QStringLiteral("focus-face"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_ticker = new QTimer(this);
    m_ticker->setInterval(1000);
    m_ticker->setTimerType(Qt::CoarseTimer);
    // A tick repaints and counts nothing, so a late or missed tick of the coarse timer leaves no
    // lasting error. update() is overloaded, hence qOverload to pick the one without arguments.
    connect(m_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // Decided once, from the width given here. The two controls are made together, so either both
    // pointers are set or neither is.
    if (layout(m_width, m_metricsHeight).controls) {
        const QColor primary = WidgetStyle::primary(m_environment.darkAppearance);
        m_reset = new CircularControl(QStringLiteral("arrow.counterclockwise"), resetTitle, primary, false, 24, false,
                                      false, std::nullopt, [this] { resetSession(); }, this);
        m_openNotch = new CircularControl(QStringLiteral("rectangle.topthird.inset.filled"), openNotchTitle, primary,
                                          false, 24, false, false, std::nullopt, [this] { openNotch(); }, this);
        m_openNotch->setObjectName(openNotchIdentifier);
        m_openNotch->setToolTip(openNotchTitle);
    }
    if (m_focus)
        connect(m_focus, &FocusService::sessionChanged, this, &FocusWidget::refresh);
    refresh();
}

FocusWidget::~FocusWidget() = default;

void FocusWidget::setEnvironment(const WidgetEnvironment& environment)
{
    // An equal environment changes nothing. A different one ends in refresh(), since the live and
    // snapshot flags also decide on ticking and on opening the notch.
    if (environment == m_environment)
        return;
    m_environment = environment;
    if (m_reset)
        m_reset->setEnvironment(environment);
    if (m_openNotch)
        m_openNotch->setEnvironment(environment);
    refresh();
}

QDateTime FocusWidget::shownDate() const
{
    // Snapshots use a fixed sample moment, so the picture does not depend on when it is taken.
    // Otherwise the service's clock is used, the one its session is measured by.
    if (m_environment.widgetSnapshot)
        return WidgetSampleData::date();
    return m_focus ? m_focus->now() : QDateTime::currentDateTimeUtc();
}

bool FocusWidget::canOpenNotch() const
{
    return m_environment.widgetLive && !m_environment.widgetSnapshot && m_store.canUseCompanion();
}

bool FocusWidget::ticking() const
{
    return m_ticker->isActive();
}

void FocusWidget::activate()
{
    if (m_focus)
        m_focus->toggle(); // the current moment, not the shown one
}

void FocusWidget::resetSession()
{
    if (m_focus)
        m_focus->reset();
}

void FocusWidget::openNotch()
{
    // Checked again here although the control and the menu item are disabled by the same test, as
    // the state can change after they were last updated.
    if (!canOpenNotch() || !m_store.companionOpenHandler)
        return;
    m_store.companionOpenHandler(NotchActivity::focus, false);
}

QString FocusWidget::accessibleValue() const
{
    if (!m_focus)
        return {};
    return m_focus->text(shownDate()) + QStringLiteral(" remaining. ") + statusWord(m_focus->session());
}

// Brings all that depends on the session, the environment or visibility up to date. It must run
// after a change to any of them, which is why setEnvironment(), showEvent() and sessionChanged all
// lead here.
void FocusWidget::refresh()
{
    const bool running = m_focus && m_focus->running();
    // Ticks only when there is something that changes each second.
    const bool tick = running && m_environment.widgetLive && !m_environment.widgetSnapshot && isVisible();
    // Started only when idle: start() on a running timer begins its interval anew, so frequent
    // refreshes could keep pushing the next tick away.
    if (tick && !m_ticker->isActive())
        m_ticker->start();
    else if (!tick)
        m_ticker->stop();
    if (m_openNotch)
        m_openNotch->setEnabled(canOpenNotch());
    if (m_focus) {
        const QString action = actionTitle(m_focus->session());
        setAccessibleName(action);
        setAccessibleDescription(accessibleValue());
        setToolTip(action + QStringLiteral(" · right-click for Focus controls and notch"));
    }
    update();
}

// The area whose click toggles the session. With controls it gives up 2 * 24 + 2 * 8 = 64 on the
// right, so a face 260 wide keeps 0 to 196; the buttons in placeControls() then span 204 to 228
// and 236 to 260. Change the numbers in both places together.
QRectF FocusWidget::mainButtonRect() const
{
    const double controls = layout(m_width, m_metricsHeight).controls ? 2 * 24 + 2 * 8 : 0;
    return QRectF(0, 0, std::max(0.0, width() - controls), height());
}

void FocusWidget::placeControls()
{
    if (!m_reset || !m_openNotch)
        return;
    const int y = (height() - 24) / 2;
    m_openNotch->setGeometry(width() - 24, y, 24, 24);
    m_reset->setGeometry(width() - 24 - 8 - 24, y, 24, 24);
}

void FocusWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void FocusWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeControls();
    // The timer needs a visible face, so the refresh in the constructor could not start it. This
    // one does if the session is running.
    refresh();
}

void FocusWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // No repaints are needed while hidden; showEvent() starts the ticks again.
    m_ticker->stop();
}

void FocusWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release over the main area toggles. One in the 8-pixel gap beside the controls,
    // or from another button, goes to the base class.
    if (event->button() == Qt::LeftButton && mainButtonRect().contains(event->position())) {
        activate();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FocusWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // The menu is drawn in the desktop's palette, whatever the dock's look.
    QAction* open = menu.addAction(SymbolCatalog::menuIcon(QStringLiteral("rectangle.topthird.inset.filled"),
                                                           menu.palette()),
                                   openNotchTitle, this, &FocusWidget::openNotch);
    open->setEnabled(canOpenNotch());
    menu.addSeparator();
    menu.addAction(resetTitle, this, &FocusWidget::resetSession);
    // exec() runs an event loop of its own, so other code of the program runs before it returns.
    // The menu is on the stack with this face as its parent, so deleting the face meanwhile would
    // also delete the menu. The hold lasts from here to the end of the function.
    const ViewRelease::NestedLoopHold hold(this);
    menu.exec(event->globalPos());
}

void FocusWidget::paintDial(QPainter& painter, const QRectF& square, double progress, const QColor& tint,
                            const QString& glyph, bool running) const
{
    painter.save();
    const QPointF centre = square.center();
    const double side = square.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::withOpacity(tint, running ? 0.1 : 0.045));
    painter.drawEllipse(square);
    // Twelve marks, 30 degrees apart, each drawn at the top and turned into place. Every third one
    // is longer and stronger: those at 12, 3, 6 and 9 o'clock. The inner save and restore keep the
    // rotations from adding up.
    for (int i = 0; i < 12; ++i) {
        const bool major = i % 3 == 0;
        const double length = major ? 4 : 2;
        painter.save();
        painter.translate(centre);
        painter.rotate(i * 30);
        painter.setBrush(WidgetStyle::withOpacity(tint, major ? 0.6 : 0.22));
        painter.drawRoundedRect(QRectF(-0.5, -side / 2, 1, length), 0.5, 0.5);
        painter.restore();
    }
    // Clamped, so progress outside 0 to 1 draws neither a backward arc nor more than a full turn.
    const double fraction = std::clamp(progress, 0.0, 1.0);
    if (fraction > 0) {
        QPen arc(tint, 2, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from 3 o'clock. The start of 90
        // * 16 is therefore 12 o'clock, and the negative span runs clockwise: a fraction of 0.25
        // gives -1440, a quarter turn to 3 o'clock. Inset by 5 with a pen 2 wide, the arc covers 4
        // to 6 from the edge and so clears the marks, at most 4 long.
        painter.drawArc(square.adjusted(5, 5, -5, -5), 90 * 16, -int(std::lround(fraction * 360 * 16)));
    }
    // The play triangle looks off centre when its box is centred, so it moves 1 to the right.
    const double nudge = glyph == QLatin1String("play.fill") ? 1 : 0;
    SymbolCatalog::paint(painter, QRectF(centre.x() - 7 + nudge, centre.y() - 7, 14, 14), glyph, 11, tint);
    painter.restore();
}

// Computes the geometry without painting. In a button 196 wide, a dial of 40 puts the text at x 50
// with room for 146; without a dial the text starts at 0, and the symbol with its gap takes 30 on
// the right, leaving 166. Just one of dial and symbol is set, and the other stays empty, which
// paintEvent() tests.
FocusWidget::Placement FocusWidget::place(const Layout& shape, const QRectF& button, const QFont& base,
                                          const QString& time, const QString& line)
{
    Placement where;
    double x = button.left();
    if (shape.dialSide > 0) {
        where.dial = QRectF(x, button.center().y() - shape.dialSide / 2, shape.dialSide, shape.dialSide);
        x += shape.dialSide + 10;
    } else {
        where.symbol = QRectF(button.right() - 20, button.center().y() - 14, 20, 28);
    }
    const double symbolRoom = shape.dialSide > 0 ? 0 : 20 + 10;
    const double room = std::max(0.0, button.right() - x - symbolRoom);

    where.timeFont = NativeTypography::sized(base, shape.timeSize, QFont::Medium);
    where.timeFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.7);
    where.timeFont.setStyleHint(QFont::Monospace);
    // One line, shrinking to at most three quarters of its size to fit.
    const int largest = int(std::lround(shape.timeSize));
    // A size of 23 gives 17.25, rounded up to 18, and 19 gives 15, so rounding never goes below
    // three quarters.
    const int smallest = int(std::ceil(shape.timeSize * 0.75));
    for (int pixels = largest; pixels >= smallest; --pixels) {
        where.timeFont.setPixelSize(pixels);
        // Measured with the letter spacing already set, since that changes the width. If no size
        // fits, the loop ends with the smallest one in the font, and the text is elided below.
        if (QFontMetricsF(where.timeFont).horizontalAdvance(time) <= room)
            break;
    }
    where.lineFont = NativeTypography::sized(base, 10, QFont::Medium);
    const QFontMetricsF timeMetrics(where.timeFont);
    const QFontMetricsF lineMetrics(where.lineFont);
    where.timeText = timeMetrics.elidedText(time, Qt::ElideRight, room);

    // The time and the optional line, 4 apart, are centred as one block, so the time alone sits in
    // the middle when there is no second line.
    const double columnHeight = timeMetrics.height() + (shape.secondLine ? 4 + lineMetrics.height() : 0);
    const double top = button.center().y() - columnHeight / 2;
    where.time = QRectF(x, top, room, timeMetrics.height());
    if (shape.secondLine) {
        where.line = QRectF(x, top + timeMetrics.height() + 4, room, lineMetrics.height());
        where.lineText = lineMetrics.elidedText(line, Qt::ElideRight, room);
    }
    return where;
}

void FocusWidget::paintEvent(QPaintEvent*)
{
    if (!m_focus)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = m_environment.darkAppearance;
    const FocusSession& session = m_focus->session();
    const Layout shape = layout(m_width, m_metricsHeight);
    // Read once, so that the time text and the dial's progress belong to the same moment.
    const QDateTime date = shownDate();
    const QColor tint = accent(session);
    const QString glyph = symbol(session);
    const Placement where =
        place(shape, mainButtonRect(), font(), m_focus->text(date), secondLineText(session, m_width));

    if (!where.dial.isEmpty())
        paintDial(painter, where.dial, m_focus->progress(date), tint, glyph, session.running());
    painter.setFont(where.timeFont);
    painter.setPen(WidgetStyle::primary(dark));
    painter.drawText(where.time, Qt::AlignLeft | Qt::AlignVCenter, where.timeText);
    if (!where.line.isEmpty()) {
        painter.setFont(where.lineFont);
        painter.setPen(secondLineColour(session, dark));
        painter.drawText(where.line, Qt::AlignLeft | Qt::AlignVCenter, where.lineText);
    }
    // Trims the 20 by 28 rectangle to 14 by 14, the box the glyph also gets inside the dial.
    if (!where.symbol.isEmpty())
        SymbolCatalog::paint(painter, where.symbol.adjusted(3, 7, -3, -7), glyph, 11, tint);
}

} // namespace pierlane
