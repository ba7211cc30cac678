#pragma once

// The welcome tour's clock and state: which scene shows, how far into it the
// tour is and whether time runs, and the player that advances it from a
// frame loop and carries out every command. It knows nothing of windows.

#include <QObject>
#include <QTimer>
#include <QVector>

#include <functional>
#include <optional>

namespace pierlane {

enum class OnboardingScene { notch = 0, dock = 1, recorder = 2, tools = 3 };

std::optional<OnboardingScene> onboardingSceneFromRawValue(qint64 raw);

struct OnboardingPlayback {
    static QVector<double> defaultDurations() { return {5.0, 4.5, 5.5, 4.5}; }

    // Each entry becomes at least 0.1 (not a number counts as 0.1); an empty
    // list becomes the single scene [1.0].
    explicit OnboardingPlayback(const QVector<double>& durations = defaultDurations(), bool reduceMotion = false);

    QVector<double> durations;
    qint64 index = 0;
    double elapsed = 0;
    bool isPaused = false;
    bool isSuspended = false;
    bool reduceMotion = false;
    bool isCompleted = false;

    // The scene of `index`; the notch scene when it names none.
    OnboardingScene scene() const;
    // The time handed to the scene drawing: the scene's full length under
    // reduced motion, so that it shows its last frame and nothing moves.
    double sceneTime() const;
    bool isRunning() const { return !isPaused && !isSuspended && !reduceMotion && !isCompleted; }
    int sceneCount() const { return int(durations.size()); }
    // How full segment i of the progress bar is, 0...1.
    double progress(int i) const;

    friend bool operator==(const OnboardingPlayback&, const OnboardingPlayback&) = default;
};

class OnboardingPlayer : public QObject {
    Q_OBJECT

public:
    // Seconds on a clock that keeps counting while the machine sleeps.
    using Clock = std::function<double()>;

    static constexpr int frameInterval = 16; // milliseconds
    static constexpr double longestStep = 0.1;

    // `durations`: the scenes' lengths (the tour's own by default).
    explicit OnboardingPlayer(bool reduceMotion = false, QObject* parent = nullptr, Clock clock = {},
                              const QVector<double>& durations = OnboardingPlayback::defaultDurations());

    const OnboardingPlayback& playback() const { return m_playback; }

    // Called when the tour completes; the owner sets it.
    std::function<void()> onComplete;

    // Starts the frame loop (once). The loop's timer runs only while the
    // playback is running: a held tour wakes nothing.
    void start();
    // Ends the frame loop.
    void stop();
    bool isStarted() const { return m_started; }
    bool isTicking() const { return m_timer.isActive(); }

    void advance(double seconds);
    void next();
    void back();
    void jumpTo(qint64 index);
    void togglePause();
    void setSuspended(bool suspended);
    void setReduceMotion(bool reduceMotion);

signals:
    void playbackChanged(const pierlane::OnboardingPlayback& playback);

private:
    void publish(const OnboardingPlayback& playback);
    void tick();
    void updateTimer();

    OnboardingPlayback m_playback;
    Clock m_clock;
    QTimer m_timer;
    bool m_started = false;
    double m_last = 0;
};

} // namespace pierlane
