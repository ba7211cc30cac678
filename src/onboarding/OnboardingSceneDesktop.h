#pragma once

// The static pieces of the tour's mock desktop: the menu bar across the top,
// a mock application window with placeholder lines, and a plain dock of
// seven tiles resting at the bottom. Sizes are points of the 680 x 330
// design area; scenes move or fade them from outside.

#include <QRectF>
#include <QStringList>
#include <QVector>

class QPainter;

namespace pierlane {

struct OnboardingSymbol;
class OnboardingSymbolPictures;

namespace OnboardingMenuBar {

inline constexpr double height = 24;
// The menu titles after the application's name.
QStringList menuTitles();
// The texts of the bar as a user reads them, left to right.
QStringList texts();
// Draws the bar across the top of a stage `width` wide.
void paint(QPainter& painter, OnboardingSymbolPictures& symbols, double width);
// The symbols the bar draws.
QVector<OnboardingSymbol> drawnSymbols();

} // namespace OnboardingMenuBar

namespace OnboardingMockWindow {

// The lengths of the placeholder lines of a window `width` wide: the first
// 0.45 of the text width, then 0.72, 0.52, 0.92, ... of it.
QVector<double> lineWidths(double width, int lines);
// The window drawn in `rect` (its shadow around it).
void paint(QPainter& painter, const QRectF& rect, int lines);
// All that paint() may touch for a window in `rect`, its shadow included.
QRectF bounds(const QRectF& rect);

} // namespace OnboardingMockWindow

namespace OnboardingRestingDock {

inline constexpr int tiles = 7;
inline constexpr int brighterTile = 3;
// The dock's frame at the bottom centre of `area`: 288 x 46, 12 above the
// bottom edge.
QRectF frame(const QRectF& area);
// The fill of tile i: white at 0.16 for the middle tile, 0.1 for the others.
double tileOpacity(int i);
void paint(QPainter& painter, const QRectF& area);
// All that paint() may touch.
QRectF bounds(const QRectF& area);

} // namespace OnboardingRestingDock

} // namespace pierlane
