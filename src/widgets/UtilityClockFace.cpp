/*
 * Draws a time readout that follows both a timeline and the kit's clock settings. A tick stores
 * its date in m_date, and refreshLines() turns that date and the kit's values into m_lines,
 * repainting only on a difference; paintEvent() draws those cached lines. syncTimeline() has to
 * run whenever visibility or environment changes, since both decide whether the timeline is live.
 * A click ends in run(), which either resets the countdown or opens a menu.
 */
#include "widgets/UtilityClockFace.h"

#include "widgets/kit/AlignedTimeline.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/UtilityWidgetFace.h"
#include "widgets/utility/UtilityKit.h"

#include <QMenu>
#include <QPainter>

#include <cmath>

namespace pierlane {

UtilityClockFace::UtilityClockFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , m_spec(spec)
    , m_kit(kit)
    , m_metrics(metrics)
    , m_timeline(new AlignedTimeline(this))
{
    m_timeline->setPeriod(m_spec.timelineSeconds);
    // Must come before the first refreshLines(), which computes the readout from m_date.
    m_date = m_timeline->now();
    connect(m_timeline, &AlignedTimeline::ticked, this, [this](const QDateTime& date) {
        m_date = date;
        refreshLines();
    });
    setObjectName(m_spec.view);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &UtilityClockFace::run);
    if (m_kit)
        connect(m_kit, &UtilityKit::clockSettingsChanged, this, &UtilityClockFace::refreshLines);
    refreshLines();
}

// Every kind other than worldClock is read as a countdown.
QString UtilityClockFace::readout(WidgetKind kind, const UtilityKit& kit, const QDateTime& date)
{
    if (kind == WidgetKind::worldClock)
        return UtilityKit::worldTime(kit.worldCity(), date);
    return UtilityKit::countdownText(kit.countdownTarget(), date);
}

void UtilityClockFace::setClock(std::function<QDateTime()> clock)
{
    m_timeline->setClock(std::move(clock));
    m_date = m_timeline->now();
    // Needed even while the timeline is paused, when no tick would bring the new date in.
    refreshLines();
}

// Builds the lines here because the readout needs a date, which the spec's firstLine does not
// take. Without a kit both texts are empty.
void UtilityClockFace::refreshLines()
{
    UtilityFaces::Lines now;
    now.glyph = m_spec.glyph;
    now.accent = m_spec.accent;
    if (m_kit) {
        now.first = readout(m_spec.kind, *m_kit, m_date);
        if (m_spec.secondLine)
            now.second = m_spec.secondLine(*m_kit);
    }
    // Ticks that yield the same text cost no repaint and no accessibility change.
    if (now == m_lines)
        return;
    m_lines = std::move(now);
    setAccessibleName(m_lines.first);
    setAccessibleDescription(m_lines.second);
    update();
}

void UtilityClockFace::run()
{
    // A still picture is never acted on.
    if (!m_kit || m_environment.widgetSnapshot)
        return;
    if (m_spec.kind == WidgetKind::countdown) {
        // Takes a new time because m_date may be a whole period old, or older after a pause.
        m_kit->resetCountdown(m_timeline->now());
        return;
    }
    if (std::unique_ptr<QMenu> menu = makeMenu()) {
        // exec() runs a nested event loop until the menu closes, so the hold has to outlive that
        // call.
        const ViewRelease::NestedLoopHold hold(this);
        // Below the face where there is room, else above its panel, on the screen.
        menu->exec(WindowPlacement::popoverFrame(menu->sizeHint(), WindowPlacement::panelBand(this), this,
                                                 WindowPlacement::PopoverSide::below, 0, Qt::AlignLeft)
                       .topLeft());
    }
}

// Returns null once the kit is gone or when the spec has no menu. The menu has no parent, so the
// caller's pointer alone owns it.
std::unique_ptr<QMenu> UtilityClockFace::makeMenu()
{
    if (!m_kit || !m_spec.menu)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    m_spec.menu(*m_kit, *menu);
    return menu;
}

void UtilityClockFace::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    // The lines do not depend on the environment, so the timeline and a repaint are enough.
    syncTimeline();
    update();
}

bool UtilityClockFace::timelineRunning() const
{
    return m_timeline->isRunning();
}

void UtilityClockFace::syncTimeline()
{
    // Paused, the face keeps the date it last drew with.
    m_timeline->setLive(isVisible() && m_environment.widgetLive && !m_environment.widgetSnapshot);
}

void UtilityClockFace::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    syncTimeline();
}

void UtilityClockFace::hideEvent(QHideEvent* event)
{
    // isVisible() is already false when Qt delivers this event, so syncTimeline() stops the
    // timeline.
    QAbstractButton::hideEvent(event);
    syncTimeline();
}

QFont UtilityClockFace::readoutFont() const
{
    return UtilityWidgetFace::readoutFont(font(), m_metrics.height);
}

QSize UtilityClockFace::sizeHint() const
{
    // Rounds up so that a fractional size is not cut: 70.5 becomes 71.
    return QSize(int(std::ceil(m_metrics.width)), int(std::ceil(m_metrics.height)));
}

void UtilityClockFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    UtilityWidgetFace::paintFace(painter, QRectF(rect()), m_lines, readoutFont(), NativeTypography::caption(),
                                 m_spec.layout, m_environment.darkAppearance);
}

} // namespace pierlane
