#pragma once

// The soft drop shadow of a rounded rectangle with continuous corners (the
// widget frame's shape), painted from a small blurred picture: its corners
// are drawn as they are and its edges and middle stretched, so a shadow is
// blurred once per corner radius, blur, colour and pixel ratio however large
// the rectangle and however often it is painted. Across a side too short to
// stretch, the picture is made at the rectangle's own size on that side (the
// side's size joins the key). Pictures are kept in the cache of whoever
// draws them (NinePatchShadowCache: a dock view hands its own to every widget
// it shows), most recently used first; so is each shadow laid out at the size
// it is painted at, which then draws as one plain copy instead of stretched
// blits (a tall stretched blit is split over Qt's painting threads and wakes
// them at every repaint). All of it runs on the main thread.

#include <QColor>
#include <QImage>
#include <QRectF>

#include <memory>

class QPainter;

namespace pierlane {

// The blurred pictures of one owner's shadows and the shadows laid out at
// their painted sizes, each kept in a small cache of its own, most recently
// used first. No two owners share an entry. Main thread.
class NinePatchShadowCache {
public:
    NinePatchShadowCache();
    ~NinePatchShadowCache();
    NinePatchShadowCache(const NinePatchShadowCache&) = delete;
    NinePatchShadowCache& operator=(const NinePatchShadowCache&) = delete;

    // Whether shadows are drawn from the cache (the default). Off, every
    // paint blurs its whole shadow afresh, unpatched: what the patches stand
    // in for.
    void setCaching(bool on);
    bool caching() const;

    // What the cache has done since the last reset.
    struct Statistics {
        int blurs = 0; // pictures blurred (cached or, with caching off, direct)
        int hits = 0;  // paints served from a kept picture
    };
    Statistics statistics() const;
    // Forgets the kept pictures and zeroes the statistics.
    void reset();

private:
    friend class NinePatchShadow;
    struct State;
    std::unique_ptr<State> m_state;
};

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
    // caller's: move the rectangle) from the pictures kept in `cache`. The
    // painter's opacity and transform apply. The picture is made at `ratio`
    // device pixels per point, by default the painter's own now; the
    // painter's origin is taken to lie on a whole device pixel.
    static void paint(QPainter& painter, const QRectF& shape, const Style& style, NinePatchShadowCache& cache,
                      qreal ratio = 0);
};

} // namespace pierlane
