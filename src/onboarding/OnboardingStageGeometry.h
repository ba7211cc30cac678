#pragma once

// The pure parts of the welcome tour's window: its lifecycle value, the keys
// that drive it, the choice of screen and the card's size and place on it.

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <Qt>

#include <optional>

namespace pierlane {

struct OnboardingStageLifecycle {
    enum class Phase { hidden, emerging, playing, collapsing };
    enum class Outcome { none, completed, skipped, cancelled };

    Phase phase = Phase::hidden;
    Outcome outcome = Outcome::none;

    friend bool operator==(const OnboardingStageLifecycle&, const OnboardingStageLifecycle&) = default;
};

enum class OnboardingStageKey { togglePause, next, back, skip };

// Space, Return, keypad Enter, the arrows and Escape; any other key is none.
std::optional<OnboardingStageKey> onboardingStageKey(int key, Qt::KeyboardModifiers modifiers);

// What a key press does: a held Space toggles once, a held arrow steps with
// every repeat.
std::optional<OnboardingStageKey> onboardingStageKeyPress(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

// Which presses are the X server's repeats of a held key. Qt marks a repeat
// only when, as it reads the release before it, the repeated press is
// already queued; on a loaded machine the press comes a moment later and
// both arrive as a plain release and a plain press. A press is a repeat when
// Qt says so, when the key is still down (no release of it read since its
// press), or when it carries the time stamp of the key's last release: the
// server gives a repeat's release and press the same time (an event with no
// time, 0, is never judged by it).
class HeldKeyRepeats {
public:
    bool pressIsRepeat(int key, bool autoRepeat, quint64 timestamp);
    void released(int key, bool autoRepeat, quint64 timestamp);
    // A release that goes to another window (focus moved while the key was
    // held) is never read: the keys held are forgotten then.
    void forget();

private:
    QVector<int> m_down;
    QHash<int, quint64> m_lastRelease;
};

namespace OnboardingStageDisplay {

struct Candidate {
    bool hasNotch = false;
    bool isMain = false;
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// The first screen with a camera notch, else the main screen, else the
// first; none for no screens.
std::optional<int> index(const QVector<Candidate>& candidates);

} // namespace OnboardingStageDisplay

// The card's size and place on a screen whose available area is `visible`.
struct OnboardingStageLayout {
    static constexpr double designWidth = 760;
    static constexpr double designHeight = 480;
    static constexpr double margin = 36;

    double scale = 0;
    QSizeF glass;
    QRectF panel;
    QSizeF collapsed;

    static OnboardingStageLayout make(const QRectF& visible);
};

namespace OnboardingStageGeometry {

// The top centre of the screen in the window's unit coordinates (y down; a
// negative y lies above the window); (0.5, 0) for an empty window.
QPointF emergenceAnchor(const QRectF& window, const QRectF& screen);

} // namespace OnboardingStageGeometry

} // namespace pierlane
