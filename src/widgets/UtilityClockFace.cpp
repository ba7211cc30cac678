#include "widgets/UtilityClockFace.h"

#include "widgets/NativeTypography.h"
#include "widgets/UtilityWidgetFace.h"
#include "widgets/utility/UtilityKit.h"

#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace pierlane {

UtilityClockFace::UtilityClockFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , m_spec(spec)
    , m_kit(kit)
    , m_metrics(metrics)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_date(m_clock())
{
    setObjectName(m_spec.view);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &UtilityClockFace::run);
    if (m_kit)
        connect(m_kit, &UtilityKit::clockSettingsChanged, this, &UtilityClockFace::refreshLines);
    refreshLines();
}

QString UtilityClockFace::readout(WidgetKind kind, const UtilityKit& kit, const QDateTime& date)
{
    if (kind == WidgetKind::worldClock)
        return UtilityKit::worldTime(kit.worldCity(), date);
    return UtilityKit::countdownText(kit.countdownTarget(), date);
}

void UtilityClockFace::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    m_date = m_clock();
    refreshLines();
}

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
        m_kit->resetCountdown(m_clock());
        return;
    }
    if (std::unique_ptr<QMenu> menu = makeMenu())
        menu->exec(mapToGlobal(QPoint(0, height())));
}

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
    syncTimeline();
    update();
}

bool UtilityClockFace::timelineRunning() const
{
    return m_timeline && m_timeline->isActive();
}

void UtilityClockFace::syncTimeline()
{
    const bool run = m_spec.timelineSeconds > 0 && isVisible() && m_environment.widgetLive
        && !m_environment.widgetSnapshot;
    if (!run) {
        // Paused: the face keeps the date it last drew with.
        if (m_timeline)
            m_timeline->stop();
        return;
    }
    if (!m_timeline) {
        m_timeline = new QTimer(this);
        m_timeline->setTimerType(Qt::CoarseTimer);
        m_timeline->setSingleShot(true);
        connect(m_timeline, &QTimer::timeout, this, [this] {
            m_date = m_clock();
            refreshLines();
            syncTimeline();
        });
    }
    if (!m_timeline->isActive()) {
        m_date = m_clock();
        refreshLines();
        // Ticks fall on whole multiples of the interval of the wall clock.
        const qint64 period = qint64(m_spec.timelineSeconds) * 1000;
        const qint64 now = m_date.toMSecsSinceEpoch();
        const qint64 phase = ((now % period) + period) % period;
        m_timeline->start(int(period - phase));
    }
}

void UtilityClockFace::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    syncTimeline();
}

void UtilityClockFace::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    syncTimeline();
}

QFont UtilityClockFace::readoutFont() const
{
    return UtilityWidgetFace::readoutFont(font(), m_metrics.height);
}

QSize UtilityClockFace::sizeHint() const
{
    return QSize(int(std::ceil(m_metrics.width)), int(std::ceil(m_metrics.height)));
}

void UtilityClockFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    UtilityWidgetFace::paintFace(painter, QRectF(rect()), m_lines, readoutFont(), NativeTypography::caption(),
                                 m_spec.layout, m_environment.darkDockSurface);
}

} // namespace pierlane
