#pragma once

// The ground of the in-dock welcome: the tool windows' near-black gradient
// (opaque under Reduce Transparency, and in a window no compositor blends) and, over it, the aurora: a faint mint
// glow rising from below the bottom edge a quarter across, a faint violet one
// from the top-trailing corner, and 28 faint star dots. Nothing in it moves
// or depends on time; the dots sit at fixed fractions of the size, so they
// keep their places across redraws and scale with the view. Not hit-testable
// and hidden from accessibility.

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <vector>

class QPainter;
class QRectF;

namespace pierlane {

class SystemAppearance;

namespace OnboardingAurora {

inline constexpr int dotCount = 28;
inline constexpr double dotOpacity = 0.1;
inline constexpr double accentGlowOpacity = 0.09;
inline constexpr double purpleGlowOpacity = 0.06;

// The dots' centres in a view of `size`: for i = 0 ... 27,
// x = ((19 + 73 i) mod 997) / 997 × width, y = ((47 + 137 i) mod 991) / 991 × height.
std::vector<QPointF> dotPositions(const QSizeF& size);
// Draws the two glows and the dots into `bounds`.
void paint(QPainter& painter, const QRectF& bounds);

} // namespace OnboardingAurora

class DockOnboardingBackdrop : public QWidget {
    Q_OBJECT
public:
    // Follows the Reduce Transparency setting of `appearance`, which
    // outlives the backdrop.
    explicit DockOnboardingBackdrop(SystemAppearance& appearance, QWidget* parent = nullptr);

    // The gradient and the aurora over it.
    static void paint(QPainter& painter, const QRectF& bounds, bool reduceTransparency);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemAppearance& m_appearance;
};

} // namespace pierlane
