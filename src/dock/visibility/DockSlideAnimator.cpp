/*
 * Slides a widget from its present frame to a target by recomputing the frame from the clock at
 * each timer step. move() either sets the frame at once or records a slide and arms the first
 * tick; tick() applies the frame and arms the next until the time is up. stop() ends a slide and
 * raises the generation, which move() and tick() compare after setting a frame, because that can
 * run code that starts or stops a slide.
 */
#include "dock/visibility/DockSlideAnimator.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double slideLaneEpsilon = 0.0001;

double slideLane(const QRectF& rect, int lane)
{
    switch (lane) {
    case 0:
        return rect.x();
    case 1:
        return rect.y();
    case 2:
        return rect.width();
    default:
        return rect.height();
    }
}

struct SlideSlopes {
    double m0 = 0;
    double m1 = 0;
};

// Converts speeds in points per second to slopes of the unit curve, where 1 is the lane's average
// speed: 250 points/s over 100 points in 0.2 s gives 250 * 0.2 / 100 = 0.5. `d` must not be zero;
// both callers skip lanes that hardly move.
SlideSlopes slideSlopes(const DockSlide& slide, int lane, double d, double span)
{
    SlideSlopes slopes;
    if (slide.initialVelocity) {
        slopes.m0 = (*slide.initialVelocity)[lane] * span / d;
        // Written as a negated comparison so that NaN becomes 0 too, as does a speed pointing away
        // from the target.
        if (!(slopes.m0 >= 0))
            slopes.m0 = 0;
    }
    if (slide.finalVelocity) {
        slopes.m1 = (*slide.finalVelocity)[lane] * span / d;
        if (!(slopes.m1 >= 0))
            slopes.m1 = 0;
    }
    // A slope sum of at most 3 keeps the cubic from running past either end. Slopes 4 and 2 are
    // scaled by 0.5 to 2 and 1, keeping their ratio.
    if (slopes.m0 + slopes.m1 > 3) {
        const double scale = 3 / (slopes.m0 + slopes.m1);
        slopes.m0 *= scale;
        slopes.m1 *= scale;
    }
    return slopes;
}

} // namespace

QRectF DockSlide::frame(double t) const
{
    if (t <= start)
        return from;
    if (t >= start + duration)
        return to;
    const double span = std::max(duration, 0.001);
    const double u = std::clamp((t - start) / span, 0.0, 1.0);
    // Hermite weights for the distance and for the start and end slopes. Without slopes only h01
    // counts, an ease in and out that reaches 0.5 at u = 0.5.
    const double h01 = 3 * u * u - 2 * u * u * u;
    const double h10 = u * u * u - 2 * u * u + u;
    const double h11 = u * u * u - u * u;
    std::array<double, 4> values{};
    for (int lane = 0; lane < 4; ++lane) {
        const double a = slideLane(from, lane);
        const double d = slideLane(to, lane) - a;
        // Dividing by so small a distance would blow up the slopes, so the lane goes straight to
        // its target.
        if (std::abs(d) <= slideLaneEpsilon) {
            values[lane] = slideLane(to, lane);
            continue;
        }
        const SlideSlopes slopes = slideSlopes(*this, lane, d, span);
        values[lane] = a + d * (h01 + slopes.m0 * h10 + slopes.m1 * h11);
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

// The derivative of frame(), in points per second. With no slopes, 100 points over 0.2 s move at
// 500 * 1.5 = 750 at the midpoint. Times outside the slide give the speed at the nearer end.
DockSlideVelocity DockSlide::velocity(double t) const
{
    const double span = std::max(duration, 0.001);
    const double u = std::clamp((t - start) / span, 0.0, 1.0);
    DockSlideVelocity result{};
    for (int lane = 0; lane < 4; ++lane) {
        const double d = slideLane(to, lane) - slideLane(from, lane);
        if (std::abs(d) <= slideLaneEpsilon) {
            result[lane] = 0;
            continue;
        }
        const SlideSlopes slopes = slideSlopes(*this, lane, d, span);
        result[lane] = (d / span)
            * (6 * u - 6 * u * u + slopes.m0 * (3 * u * u - 4 * u + 1) + slopes.m1 * (3 * u * u - 2 * u));
    }
    return result;
}

DockSlideAnimator::DockSlideAnimator(std::function<double()> now, DockScheduler schedule, QObject* parent)
    : QObject(parent)
    , m_now(std::move(now))
    , m_schedule(std::move(schedule))
{
}

QRectF DockSlideAnimator::currentFrame(QWidget* panel) const
{
    // The frame set last, unless the window was moved since by someone else.
    if (panel == m_framePanel && m_lastFrame.toRect() == panel->geometry())
        return m_lastFrame;
    return QRectF(panel->geometry());
}

void DockSlideAnimator::setFrame(QWidget* panel, const QRectF& frame)
{
    // Recorded before the widget moves, so code run by the geometry change already reads the new
    // frame.
    m_framePanel = panel;
    m_lastFrame = frame;
    const QRect whole = frame.toRect();
    if (panel->geometry() != whole)
        panel->setGeometry(whole);
}

void DockSlideAnimator::move(QWidget* panel, const QRectF& target, double duration, bool revealing,
                             bool resizeImmediately, std::function<void()> completion)
{
    if (!panel)
        return;
    // The same target again while it is being slid to: only the completion changes.
    if (m_target && *m_target == target && m_slide && m_slide->revealing == revealing && m_running && duration > 0
        && !resizeImmediately) {
        m_completion = std::move(completion);
        return;
    }
    // Any other move ends the running slide; the slide it ended still shapes
    // the new one's duration and speed below.
    const std::optional<DockSlide> previous = m_slide;
    QRectF startFrame = currentFrame(panel);
    const double now = m_now();
    // Clears m_slide, which is why it was copied above, and m_target, which is why that is set
    // afterwards.
    stop();
    const int generation = m_generation;
    m_target = target;

    // The size and horizontal place change at once; only the height slides.
    if (resizeImmediately) {
        const QRectF resized(target.x(), startFrame.y(), target.width(), target.height());
        if (currentFrame(panel) != resized)
            setFrame(panel, resized);
        // Setting the frame led to another move or a stop; that one wins and this move ends
        // without its completion.
        if (m_generation != generation)
            return;
        startFrame = resized;
    }

    // A slide: a resize in place takes its own short duration; one that follows
    // a slide in the same direction keeps its pace and ends no later than it
    // would have; one that turns back takes only the share of the time its
    // distance needs.
    if (duration > 0 && startFrame != target) {
        if (std::abs(startFrame.y() - target.y()) < slideLaneEpsilon
            && (startFrame.width() != target.width() || startFrame.height() != target.height()) && !resizeImmediately)
            duration = inPlaceResizeDuration;

        bool reversal = false;
        if (previous) {
            for (int lane = 0; lane < 4; ++lane) {
                if (resizeImmediately && lane != 1)
                    continue;
                const double before = slideLane(previous->to, lane) - slideLane(previous->from, lane);
                const double after = slideLane(target, lane) - slideLane(startFrame, lane);
                // Opposite signs mean the lane turns back: 100 to 0 before and 40 to 100 now gives
                // -100 * 60. One such lane is enough.
                if (before * after < -slideLaneEpsilon)
                    reversal = true;
            }
        }

        DockSlide slide;
        slide.from = startFrame;
        slide.to = target;
        slide.start = now;
        slide.revealing = revealing;
        if (previous && !reversal && previous->revealing == revealing) {
            const double previousEnd = previous->start + previous->duration;
            if (previousEnd > now) {
                // With 0.1 s left of the old slide, a requested 0.22 s becomes 0.1 s. The floor of
                // 1/120 s keeps the duration above zero when almost nothing is left.
                duration = std::min(duration, std::max(previousEnd - now, 1.0 / 120.0));
                slide.initialVelocity = previous->velocity(now);
                slide.finalVelocity = previous->velocity(previousEnd);
            }
        }
        if (previous && previous->revealing != revealing) {
            const double previousChange = previous->to.y() - previous->from.y();
            if (previousChange != 0) {
                const double p = std::abs((target.y() - startFrame.y()) / previousChange);
                // Turning back 40 points of a 100-point slide takes 0.4 of the time, so 0.22 s
                // becomes 0.088 s. The share stays between 0.15 and 1.
                duration *= (std::isnan(p) || p < 0.15) ? 0.15 : std::min(p, 1.0);
            }
        }
        slide.duration = duration;

        m_panel = panel;
        m_completion = std::move(completion);
        m_slide = slide;
        m_running = true;
        scheduleTick();
        return;
    }

    // No slide: the frame is set at once and the completion called.
    if (currentFrame(panel) != target)
        setFrame(panel, target);
    if (m_generation == generation && completion)
        completion();
}

void DockSlideAnimator::scheduleTick()
{
    // Each tick has its own token. stop() sets it to false, so a callback already queued does
    // nothing even if a new slide has begun.
    auto token = std::make_shared<bool>(true);
    m_tickToken = token;
    QPointer<DockSlideAnimator> self(this);
    m_schedule(frameInterval, this, [self, token] {
        if (self && *token)
            self->tick();
    });
}

void DockSlideAnimator::tick()
{
    if (!m_panel || !m_slide) {
        stop();
        return;
    }
    const double now = m_now();
    const int generation = m_generation;
    // Taken from the clock rather than a step count, so a late tick skips ahead and the slide
    // still ends on time.
    setFrame(m_panel, m_slide->frame(now));
    if (m_generation != generation)
        return;
    if (now - m_slide->start >= m_slide->duration) {
        // Moved out before stop() clears it and called last, so the completion may start another
        // slide.
        std::function<void()> completion = std::move(m_completion);
        stop();
        if (completion)
            completion();
        return;
    }
    scheduleTick();
}

// The panel stays where it is. m_framePanel and m_lastFrame are kept, so the next move starts from
// the exact fractional frame.
void DockSlideAnimator::stop()
{
    ++m_generation;
    m_running = false;
    if (m_tickToken)
        *m_tickToken = false;
    m_tickToken.reset();
    m_target.reset();
    m_slide.reset();
    m_completion = nullptr;
    m_panel = nullptr;
}

} // namespace pierlane
