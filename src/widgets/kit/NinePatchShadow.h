#pragma once

// The soft drop shadow of a rounded rectangle with continuous corners (the
// widget frame's shape), painted from a small blurred picture: its corners
// are drawn as they are and its edges and middle stretched, so a shadow is
// blurred once per corner radius, blur, colour and pixel ratio however large
// the rectangle and however often it is painted. Across a side too short to
// stretch, the picture is made at the rectangle's own size on that side (the
// side's size joins the key). Pictures are kept in a small shared cache, most
// recently used first; so is each shadow laid out at the size it is painted
// at, which then draws as one plain copy instead of stretched blits (a tall
// stretched blit is split over Qt's painting threads and wakes them at every
// repaint). All of it runs on the main thread.

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace pierlane {

class NinePatchShadow {
public:
    struct Style {
        double cornerRadius = 0; // points, of the shape casting the shadow
        double blurRadius = 0;   // points: the standard deviation of the Gaussian blur
        QColor color;            // the shadow's colour under the middle of a large shape
        friend bool operator==(const Style&, const Style&) = default;
    };

    // How far the shadow reaches beyond its shape: three standard
    // deviations, in whole device pixels, given back in points.
    static double reach(double blurRadius, qreal ratio);
    // The shape of `picture` (its alpha) blurred by `blurRadius` pixels (the
    // Gaussian's deviation) and filled with `color`; the picture keeps its
    // size, so leave a margin of reach(blurRadius, 1) around the shape.
    static QImage blurred(const QImage& picture, double blurRadius, const QColor& color);

    // Paints the shadow cast by the shape filling `shape` (offsets are the
    // caller's: move the rectangle). The painter's opacity and transform
    // apply. The picture is made at `ratio` device pixels per point, by
    // default the painter's own now; the painter's origin is taken to lie on
    // a whole device pixel.
    static void paint(QPainter& painter, const QRectF& shape, const Style& style, qreal ratio = 0);

    // Whether `paint` draws from the cache (the default). Off, every paint
    // blurs its whole shadow afresh, unpatched: what the patches stand in for.
    static void setCaching(bool on);
    static bool caching();

    // What the cache has done since the last reset.
    struct Statistics {
        int blurs = 0; // pictures blurred (cached or, with caching off, direct)
        int hits = 0;  // paints served from a kept picture
    };
    static Statistics statistics();
    // Forgets the kept pictures and zeroes the statistics.
    static void resetCache();
};

} // namespace pierlane
