/*
 * Gathers pointer readings into a camera path and a pointer path on the video's clock. On each
 * tick the capture state supplies the video time and geometry, the pointer source supplies
 * position and button, and record passes the reading through the filter before storing it. A run
 * ends through finish, which hands the samples over, or cancel, which drops them; after either the
 * sampler cannot be started again.
 */
#include "recorder/capture/RecordingMotionSampler.h"

#include "foundation/MonotonicClock.h"
#include "platform/PointerSampler.h"
#include "recorder/capture/RecordingMotionLimits.h"

#include <QThread>

#include <cmath>

namespace pierlane {

namespace {

constexpr int tickMilliseconds = 50;

} // namespace

RecordingMotionSampler::RecordingMotionSampler(std::shared_ptr<RecordingMotionCaptureState> captureState,
                                               RecordingMotionOptions options, PointerSampler& pointer,
                                               HostClock hostClock, QObject* parent)
    : QObject(parent)
    , m_captureState(std::move(captureState))
    , m_options(options)
    , m_pointer(pointer)
    , m_hostClock(hostClock ? std::move(hostClock) : HostClock(bootClockSeconds))
{
}

RecordingMotionSampler::~RecordingMotionSampler()
{
    stopTimer();
}

void RecordingMotionSampler::start()
{
    if (m_stopped || m_timer || !m_options.any())
        return;
    // Taking the count before the first tick keeps presses made before the start from looking like
    // a click.
    m_clicks.previous = m_pointer.primaryButtonPresses();
    tick();
    // The first tick cancels the sampler when the capture is already inactive, and then no timer
    // may be made.
    if (m_stopped)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(tickMilliseconds);
    // The system may coalesce the tick with other wake-ups by a few
    // milliseconds; the readings carry their own times.
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &RecordingMotionSampler::tick);
    m_timer->start();
}

void RecordingMotionSampler::tick()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const RecordingMotionCaptureState::Snapshot snapshot = m_captureState->snapshot(m_hostClock());
    if (!snapshot.active) {
        cancel();
        return;
    }
    if (m_stopped || m_samples.size() >= static_cast<size_t>(maximumMotionSamples)) {
        // At the sample limit only the timer ends; m_stopped stays false, so finish can still hand
        // over what was gathered.
        stopTimer();
        return;
    }
    // The counter moves on even when no reading follows, so a click made
    // before the first frame never counts.
    const quint32 count = m_pointer.primaryButtonPresses();
    // Testing for a difference rather than a larger count still works when the counter wraps round
    // to 0. Several presses between two readings make one click.
    const bool clicked = m_clicks.previous && *m_clicks.previous != count;
    m_clicks.previous = count;
    if (!snapshot.time)
        return;
    const PointerSampler::State state = m_pointer.state();
    std::optional<QPointF> point;
    if (state.location && snapshot.geometry)
        point = snapshot.geometry->point(QPointF(*state.location));
    record(*snapshot.time, point, state.primaryButtonDown, clicked);
}

void RecordingMotionSampler::record(double time, std::optional<QPointF> point, bool pressed, bool clicked)
{
    if (m_stopped || !m_options.any() || !std::isfinite(time) || time < 0)
        return;
    if (m_samples.size() >= static_cast<size_t>(maximumMotionSamples))
        return;
    if (!m_samples.empty()) {
        // Times must rise strictly. A reading refused here does not reach the filter either, so
        // the filter's state stays in step with the stored path.
        if (!(time > m_samples.back().time))
            return;
    } else if (time > 0) {
        // Every camera path starts at 0, on the whole frame.
        m_samples.push_back(RecordingMotionSample{0, 0.5, 0.5, 1});
    }
    m_samples.push_back(m_filter.sample(time, point, pressed, clicked, m_options));
    if (point)
        m_lastPoint = *point;
    // While the pointer is outside, its last position is repeated and has_value() marks it as
    // absent; before any position is known it is 0.5, 0.5.
    m_pointers.push_back(RecorderCursorSample{time, m_lastPoint.x(), m_lastPoint.y(), point.has_value(), pressed, clicked});
}

std::optional<RecordingMotionTrack> RecordingMotionSampler::finish()
{
    if (m_stopped)
        return std::nullopt;
    // Without a running timer, because it was not started or reached the limit, no closing reading
    // is taken.
    if (m_timer)
        tick();
    // The last tick may have found the capture cancelled.
    if (m_stopped)
        return std::nullopt;
    m_stopped = true;
    stopTimer();
    if (m_samples.empty())
        return std::nullopt;
    RecordingMotionTrack track;
    track.samples = std::move(m_samples);
    if (!m_pointers.empty())
        track.pointerSamples = std::move(m_pointers);
    // A moved-from vector has no promised content, so clearing makes both lists surely empty.
    m_samples.clear();
    m_pointers.clear();
    return track;
}

void RecordingMotionSampler::cancel()
{
    m_stopped = true;
    stopTimer();
    m_samples.clear();
    m_pointers.clear();
    // When tick calls this, its snapshot is already a copy and the state's mutex is free again, so
    // taking it here cannot deadlock.
    m_captureState->cancel();
}

void RecordingMotionSampler::stopTimer()
{
    if (m_timer) {
        m_timer->stop();
        // This can run inside the timer's own timeout signal, so deletion waits for the event
        // loop, while the null pointer below shows at once that sampling has ended.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

} // namespace pierlane
