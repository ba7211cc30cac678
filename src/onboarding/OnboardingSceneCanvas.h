#pragma once

// The welcome tour's drawing stage: a 680 x 330 mock desktop (wallpaper,
// menu bar, the scene on top) with rounded corners and a thin edge, scaled
// to the space it is given, and the pieces the scenes share: the motion
// curves and the mock notch panel. Everything is drawn from the scene time
// alone; nothing here keeps state.

#include <QColor>
#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>

class QPainter;

namespace pierlane {

class OnboardingSymbolPictures;

// The step response of a critically damped spring of response `r` seconds:
// 0 for x <= 0, rising to 1 without overshoot.
double settle(double x, double r);
double clamp01(double v);

namespace OnboardingCanvas {

inline constexpr double designWidth = 680;
inline constexpr double designHeight = 330;
inline constexpr double cornerRadius = 14;

// The stage's scale for an offered size: the design area fitted whole, 0
// when either side is not positive.
double scale(const QSizeF& offered);

// Draws wallpaper, menu bar and `content` (in design coordinates, origin at
// the stage's top left) scaled and centred in `target`. `backdrop`, when
// given, is the wallpaper and menu bar already drawn by backdrop() for this
// target's size: they never move, so a frame need not draw them again.
// `layers` picks what is drawn of it: the backdrop (wallpaper and menu bar),
// the content, the stage's edge over them, or any of them together. The
// edge alone keeps the painter's clip: it can be drawn over a part.
enum Layer { backdropLayer = 1, contentLayer = 2, edgeLayer = 4, allLayers = backdropLayer | contentLayer | edgeLayer };
void paint(QPainter& painter, OnboardingSymbolPictures& symbols, const QRectF& target,
           const std::function<void(QPainter&)>& content, const QPixmap* backdrop = nullptr, int layers = allLayers);

// The wallpaper and menu bar of a stage fitted in `size` points, at
// `pixelRatio` device pixels a point, for paint().
QPixmap backdrop(OnboardingSymbolPictures& symbols, const QSizeF& size, double pixelRatio);

void paintWallpaper(QPainter& painter, const QRectF& rect);

} // namespace OnboardingCanvas

namespace OnboardingNotchBody {

// The body's shadow strength: black at 0.35 x unfold.
inline double shadowOpacity(double unfold) { return 0.35 * unfold; }

// All that paint() may touch around the body, its shadow included: its
// shadow spreads 5 around it, 5 lower; a point more for the soft edges.
inline constexpr double margin = 6;
inline constexpr double bottomMargin = 11;
inline QRectF bounds(QPointF top, double width, double height)
{
    return QRectF(top.x() - width / 2, top.y(), width, height).adjusted(-margin, -margin, margin, bottomMargin);
}

// The mock notch of `width` x `height` hanging from `top` (its top centre),
// at `unfold` 0...1, with `content` drawn inside its outline (in the body's
// own coordinates, origin at its top left).
void paint(QPainter& painter, QPointF top, double width, double height, double unfold,
           const std::function<void(QPainter&)>& content = {});

} // namespace OnboardingNotchBody

// A soft shadow under the rounded rectangle `shape`: black at `opacity`,
// spread over `radius`, moved by `offset`; cheap enough for every frame.
void paintSoftShadow(QPainter& painter, const QRectF& shape, double cornerRadius, double opacity, double radius,
                     QPointF offset);

// A symbol as a scene draws it: its name, its size in design points and its
// ink.
struct OnboardingSymbol {
    QString name;
    double size = 0;
    QColor ink;
};

// The pictures of the symbols a tour draws, made once per symbol, size and
// ink, and kept by the view that shows the tour. The pictures come from
// SymbolCatalog, which belongs to the main thread; the lock lets a frame drawn
// on a thread of the pool read them.
class OnboardingSymbolPictures {
public:
    // Makes the pictures of `symbols` that are not made yet: the tour calls
    // this on the main thread before a frame is drawn on a thread of the
    // pool, so that the frame finds every picture it needs made.
    void prepare(const QVector<OnboardingSymbol>& symbols);
    // The picture for `symbol`; made when missing on the main thread, a null
    // picture when missing elsewhere.
    QPixmap picture(const OnboardingSymbol& symbol);

private:
    QMutex m_mutex;
    QHash<QString, QPixmap> m_kept;
};

// Draws the symbol in a `size` x `size` frame centred in `rect`, from a
// picture made once per symbol, size and ink: the scenes scale their symbols
// on every frame, and a picture drawn afresh at each scale would be read
// from the icon theme every time. On the main thread a picture not made yet
// is made here; off it, such a symbol is not drawn (see
// OnboardingSymbolPictures::prepare()).
void paintSymbol(QPainter& painter, OnboardingSymbolPictures& symbols, const QRectF& rect,
                 const OnboardingSymbol& symbol);

// The parts of the canvas (in design points) a frame is drawn again in;
// none: all of it. A scene leaves out what lies wholly outside them.
using OnboardingCanvasParts = QVector<QRectF>;
// Whether an element within `bounds` is to be drawn for `parts`.
bool isWanted(const OnboardingCanvasParts& parts, const QRectF& bounds);

// Runs `draw` with the painter's opacity multiplied by `opacity` (nothing
// when it is 0), leaving the painter as it was.
void withOpacity(QPainter& painter, double opacity, const std::function<void()>& draw);

// `colour` at `opacity` times its own alpha.
QColor faded(QColor colour, double opacity);
QColor whiteAt(double opacity);
QColor blackAt(double opacity);

} // namespace pierlane
