#pragma once

// Where the dock panel goes: the screen it is laid out on and the frame it
// has there. Pure functions; screens are compared by identity only and never
// dereferenced, so callers (and tests) pass the geometry alongside.

#include <QList>
#include <QRectF>

class QScreen;

namespace pierlane::DockPanelLayout {

// Both edges keep this much room beside the dock (16 points each side).
inline constexpr double screenMargin = 32;
// The dock may use at least this width, however narrow the screen.
inline constexpr double minimumAvailableWidth = 100;

// The screen to lay the panel out on, from the screens connected now: the
// preferred one when it is connected, otherwise the one of the last layout
// when it is still connected, otherwise the primary screen, otherwise the
// first of the list; none when no screen is connected.
const QScreen* chooseScreen(const QList<const QScreen*>& screens, const QScreen* lastScreen,
                            const QScreen* preferredScreen, const QScreen* primaryScreen);

// A screen's full frame (not its available area) in Qt's coordinates, and its
// device pixel ratio.
struct ScreenGeometry {
    QRectF frame;
    double scale = 1;

    bool operator==(const ScreenGeometry&) const = default;
};

ScreenGeometry geometryOf(const QScreen& screen);

// The scale used for rounding: the given one when it is positive, normal and
// finite, else 1.
double roundingScale(double scale);

// The width the dock may use on a screen `screenWidth` points wide:
// max(screenWidth - 32, 100).
double availableWidth(double screenWidth);

// Rounds to the nearest device pixel, halves away from zero.
double roundToPixelGrid(double value, double scale);

struct PanelFrame {
    QRectF frame;          // in Qt's coordinates, on the pixel grid
    double availableWidth = 0;

    bool operator==(const PanelFrame&) const = default;
};

// The panel's frame for a composition `compositionWidth` wide and a
// configuration `configurationHeight` high: the width kept within 1 and the
// available width, the height at least 1 (a width or height that is not a
// number counts as below 1), centred horizontally on the screen and resting
// on the bottom edge of its full frame.
PanelFrame panelFrame(const ScreenGeometry& screen, double compositionWidth, double configurationHeight);

} // namespace pierlane::DockPanelLayout
