#pragma once

// The white backing the glass draws behind widget faces, as one opacity:
// it is kept within 0...0.3, and a value that is no number or infinite
// counts as no backing at all. The stored settings, the settings page, the
// shared presentation and the plate that draws it read it through here.

namespace pierlane {

// Not finite (NaN or either infinity) gives 0, so positive infinity does not
// become the upper bound; otherwise the value clamped into lower...upper.
double clampedOrZero(double value, double lower, double upper);

struct GlassBacking {
    static constexpr double maximum = 0.3;

    // The backing's opacity within 0...maximum; 0 for a value not finite.
    static double clamped(double value);
};

} // namespace pierlane
