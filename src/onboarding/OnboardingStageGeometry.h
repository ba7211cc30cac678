#pragma once

// The pure parts of the welcome tour's window: its lifecycle value, the keys
// that drive it, the choice of screen and the card's size and place on it.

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
