/*
 * Holds the stage's decisions that need no window: which command a key gives, whether a press is a
 * held key repeating, which display to use, and how large the panel is and where it sits. Apart
 * from HeldKeyRepeats, which remembers keys between events, results depend on the arguments alone.
 */
#include "onboarding/OnboardingStageGeometry.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

// Modifiers matter only for Key_Enter; Shift with Space still toggles the pause.
std::optional<OnboardingStageKey> onboardingStageKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Space:
        return OnboardingStageKey::togglePause;
    case Qt::Key_Return:
    case Qt::Key_Right:
        return OnboardingStageKey::next;
    case Qt::Key_Enter:
        // Only the keypad's Enter.
        if (modifiers.testFlag(Qt::KeypadModifier))
            return OnboardingStageKey::next;
        return std::nullopt;
    case Qt::Key_Left:
        return OnboardingStageKey::back;
    case Qt::Key_Escape:
        return OnboardingStageKey::skip;
    default:
        return std::nullopt;
    }
}

std::optional<OnboardingStageKey> onboardingStageKeyPress(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    const std::optional<OnboardingStageKey> command = onboardingStageKey(key, modifiers);
    // A held Space would flip the pause back and forth, so its repeats are dropped; the other
    // commands do repeat.
    if (command == OnboardingStageKey::togglePause && autoRepeat)
        return std::nullopt;
    return command;
}

// Must see each press, as it also records the key as down. A release at 5000 followed by a press
// at 5000 is a repeat; a press at 5040 is a new one unless autoRepeat is set.
bool HeldKeyRepeats::pressIsRepeat(int key, bool autoRepeat, quint64 timestamp)
{
    // Read before the key is appended below, or each press would look like a repeat.
    const bool down = m_down.contains(key);
    const auto release = m_lastRelease.constFind(key);
    // Time 0 is an event made in this process, which carries no server time.
    const bool sameTimeAsRelease = timestamp != 0 && release != m_lastRelease.constEnd() && *release == timestamp;
    if (!down)
        m_down.append(key);
    return autoRepeat || down || sameTimeAsRelease;
}

void HeldKeyRepeats::released(int key, bool autoRepeat, quint64 timestamp)
{
    if (autoRepeat)
        return; // the key is still held
    m_down.removeAll(key);
    m_lastRelease.insert(key, timestamp);
}

// Afterwards a key still held counts as new on its next press, unless that press is flagged
// autoRepeat.
void HeldKeyRepeats::forget()
{
    m_down.clear();
    m_lastRelease.clear();
}

// A display with a notch wins over the main one, and the first is the fallback; ties go to the
// lowest index.
std::optional<int> OnboardingStageDisplay::index(const QVector<Candidate>& candidates)
{
    if (candidates.isEmpty())
        return std::nullopt;
    for (int i = 0; i < candidates.size(); ++i) {
        if (candidates[i].hasNotch)
            return i;
    }
    for (int i = 0; i < candidates.size(); ++i) {
        if (candidates[i].isMain)
            return i;
    }
    return 0;
}

OnboardingStageLayout OnboardingStageLayout::make(const QRectF& visible)
{
    OnboardingStageLayout layout;
    const double w = visible.width();
    const double h = visible.height();
    // The tighter side decides, and the cap at 1 prevents enlarging. An empty area gives scale 0,
    // leaving a panel made of margins only.
    layout.scale = w > 0 && h > 0 ? std::min({0.92 * w / designWidth, 0.88 * h / designHeight, 1.0}) : 0;
    // std::round takes halves away from zero.
    layout.glass = QSizeF(std::round(designWidth * layout.scale), std::round(designHeight * layout.scale));
    const QSizeF panel(layout.glass.width() + 2 * margin, layout.glass.height() + 2 * margin);
    const QPointF origin(std::round(visible.center().x() - panel.width() / 2),
                         std::round(visible.center().y() - panel.height() / 2));
    layout.panel = QRectF(origin, panel);
    // Rounding can bring a small glass to 0, so the division is guarded. A glass 800 wide gives
    // 200 / 800 = 0.25.
    if (layout.glass.width() > 0 && layout.glass.height() > 0)
        layout.collapsed = QSizeF(std::max(200 / layout.glass.width(), 0.05), std::max(32 / layout.glass.height(), 0.02));
    else
        layout.collapsed = QSizeF(0.2, 0.05);
    return layout;
}

QPointF OnboardingStageGeometry::emergenceAnchor(const QRectF& window, const QRectF& screen)
{
    if (window.width() <= 0 || window.height() <= 0)
        return QPointF(0.5, 0);
    // In fractions of the window, and may fall outside 0..1: a window at (100, 100) sized 800 x
    // 500 on a 1000 x 700 screen at the origin gives (0.5, -0.2), above its top edge.
    return QPointF((screen.center().x() - window.center().x()) / window.width() + 0.5,
                   (screen.top() - window.top()) / window.height());
}

} // namespace pierlane
