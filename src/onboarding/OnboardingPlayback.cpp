/*
 * Moves the tour through its scenes by measured time and carries out the commands. Each command
 * edits a copy of the playback and hands it to publish, which stores it, starts or stops the timer
 * to match and then signals the change. While the timer runs, tick measures the time since the
 * last frame and passes it to advance.
 */
#include "onboarding/OnboardingPlayback.h"

#include "foundation/MonotonicClock.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

std::optional<OnboardingScene> onboardingSceneFromRawValue(qint64 raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return OnboardingScene(raw);
}

OnboardingPlayback::OnboardingPlayback(const QVector<double>& given, bool reduceMotion)
    : reduceMotion(reduceMotion)
{
    // The explicit test is needed because std::max(entry, 0.1) would hand a NaN straight back. The
    // floor also keeps progress from dividing by zero.
    for (double entry : given)
        durations.append(std::isnan(entry) ? 0.1 : std::max(entry, 0.1));
    if (durations.isEmpty())
        durations = {1.0};
}

OnboardingScene OnboardingPlayback::scene() const
{
    return onboardingSceneFromRawValue(index).value_or(OnboardingScene::notch);
}

double OnboardingPlayback::sceneTime() const
{
    if (reduceMotion && index >= 0 && index < durations.size())
        return durations[index];
    return elapsed;
}

double OnboardingPlayback::progress(int i) const
{
    if (i < index)
        return 1;
    if (i > index)
        return 0;
    if (reduceMotion)
        return 1;
    if (index < 0 || index >= durations.size())
        return 0;
    return std::clamp(elapsed / durations[index], 0.0, 1.0);
}

OnboardingPlayer::OnboardingPlayer(bool reduceMotion, QObject* parent, Clock clock, const QVector<double>& durations)
    : QObject(parent)
    , m_playback(durations, reduceMotion)
    , m_clock(clock ? std::move(clock) : Clock(&bootClockSeconds))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(frameInterval);
    connect(&m_timer, &QTimer::timeout, this, &OnboardingPlayer::tick);
}

void OnboardingPlayer::start()
{
    if (m_started)
        return;
    m_started = true;
    updateTimer();
}

void OnboardingPlayer::stop()
{
    m_started = false;
    m_timer.stop();
}

// Compares the wanted state with the timer's real one, so a timer already running is not restarted
// and its last reading stays valid.
void OnboardingPlayer::updateTimer()
{
    const bool run = m_started && m_playback.isRunning();
    if (run == m_timer.isActive())
        return;
    if (run) {
        // Time held does not count: the first step measures from now.
        m_last = m_clock();
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void OnboardingPlayer::tick()
{
    const double now = m_clock();
    const double step = now - m_last;
    m_last = now;
    // One step never moves the tour more than 0.1 s: after a stall it goes
    // on where it was.
    advance(std::min(step, longestStep));
}

// The new state is stored first, because updateTimer reads it, and listeners hear of it once the
// timer agrees with it.
void OnboardingPlayer::publish(const OnboardingPlayback& playback)
{
    m_playback = playback;
    updateTimer();
    emit playbackChanged(m_playback);
}

// The loop carries the remainder over scene ends, so no time is lost. With the default lengths,
// 0.1 s added at 4.95 s of scene 0 lands at 0.05 s of scene 1, and 10 s from the start lands at
// 0.5 s of scene 2. On the last scene the time is pinned to its full length and the tour
// completes. A zero, negative or non-finite step is ignored.
void OnboardingPlayer::advance(double seconds)
{
    if (!m_playback.isRunning() || !std::isfinite(seconds) || seconds <= 0)
        return;
    OnboardingPlayback next = m_playback;
    next.elapsed += seconds;
    bool completed = false;
    while (next.elapsed >= next.durations[next.index]) {
        if (next.index == next.durations.size() - 1) {
            next.elapsed = next.durations[next.index];
            next.isCompleted = true;
            completed = true;
            break;
        }
        next.elapsed -= next.durations[next.index];
        ++next.index;
    }
    publish(next);
    // Called last, so the owner sees the completed state already published.
    if (completed && onComplete)
        onComplete();
}

void OnboardingPlayer::next()
{
    OnboardingPlayback next = m_playback;
    if (next.index >= next.durations.size() - 1) {
        next.index = next.durations.size() - 1;
        next.elapsed = next.durations[next.index];
        next.isCompleted = true;
        publish(next);
        if (onComplete)
            onComplete();
        return;
    }
    ++next.index;
    next.elapsed = 0;
    publish(next);
}

// Within the first 1.5 s of a scene this goes to the one before; later it restarts the current
// one. Scene 2 at 1.2 s leads to the start of scene 1, at 3 s to the start of scene 2. Clearing
// the completed flag lets a finished tour run again.
void OnboardingPlayer::back()
{
    OnboardingPlayback next = m_playback;
    next.isCompleted = false;
    if (next.index > 0 && next.elapsed <= 1.5)
        --next.index;
    next.elapsed = 0;
    publish(next);
}

void OnboardingPlayer::jumpTo(qint64 index)
{
    OnboardingPlayback next = m_playback;
    // An index out of range goes to the nearest scene: with four scenes, 9 becomes 3 and -1
    // becomes 0.
    next.index = std::clamp<qint64>(index, 0, next.durations.size() - 1);
    next.elapsed = 0;
    next.isCompleted = false;
    publish(next);
}

void OnboardingPlayer::togglePause()
{
    OnboardingPlayback next = m_playback;
    if (next.isSuspended) {
        // A press while held by the window always resumes.
        next.isSuspended = false;
        next.isPaused = false;
    } else {
        next.isPaused = !next.isPaused;
    }
    publish(next);
}

// Kept apart from the pause, so a tour the user paused is still paused after a suspension is set
// and lifted again.
void OnboardingPlayer::setSuspended(bool suspended)
{
    if (m_playback.isSuspended == suspended)
        return;
    OnboardingPlayback next = m_playback;
    next.isSuspended = suspended;
    publish(next);
}

// The elapsed time is left alone, so switching reduced motion off continues from where the scene
// stood.
void OnboardingPlayer::setReduceMotion(bool reduceMotion)
{
    if (m_playback.reduceMotion == reduceMotion)
        return;
    OnboardingPlayback next = m_playback;
    next.reduceMotion = reduceMotion;
    publish(next);
}

} // namespace pierlane
