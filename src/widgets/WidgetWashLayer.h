#pragma once

// The album tint of a widget frame, drawn through a kept picture of how much
// of each pixel the frame's rounded shape covers. While music fades in or
// out every frame's tint changes, and building the rounded clip and filling
// through it cost more than the tint itself; the shape's coverage changes
// only with the frame's size, its corner radius and where it lands on the
// pixels. A pixel of a fill through a clip is the fill's pixel scaled by the
// clip's coverage there, rounded as the raster engine rounds, which is what
// this layer computes from the kept coverage: the pixels are the ones the
// clipped fill gives. A regional glow's rows below its centre are copied
// from those above it; the engine's own evaluation of the glow is not
// always exactly symmetric, so those rows may differ from it by a level.

#include "widgets/WidgetAmbientWash.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <array>
#include <optional>
#include <vector>

namespace pierlane {

class WidgetWashLayer {
public:
    // What the picture holds when the tint is painted.
    enum class Beneath {
        drawn,  // what was drawn before: the tint is blended over it
        clear,  // nothing: the tint is written into the picture
        unset,  // whatever it held before, to be replaced: every pixel is
                // written, those outside the shape transparent
    };

    // Paints `tint` over `bounds` as WidgetAmbientWash::paint does through
    // a clip to WidgetBackingSurface::shape(bounds, radius). Returns false,
    // having drawn nothing, where the painter is not one this layer can
    // take: it must paint a picture (32-bit premultiplied) with no clip, no
    // rotation or shear, and composition over the picture; a regional tint's
    // canvas must cover the whole picture.
    bool paint(QPainter& painter, const QRectF& bounds, double radius, const WidgetAmbientTint& tint,
               Beneath beneath);
    // `clear`: Beneath::clear, else Beneath::drawn.
    bool paint(QPainter& painter, const QRectF& bounds, double radius, const WidgetAmbientTint& tint, bool clear)
    {
        return paint(painter, bounds, radius, tint, clear ? Beneath::clear : Beneath::drawn);
    }

    // How often the shape's coverage was drawn afresh.
    int coverageRenders() const { return m_coverageRenders; }

    // Whether tints are drawn through kept coverages (the default); off,
    // paint() takes nothing and the caller draws through the clip, for
    // tests and benchmarks that set the two side by side.
    void setKeeping(bool on) { m_keeping = on; }
    bool keeping() const { return m_keeping; }

private:
    // Everything the coverage is drawn from.
    // Numbers compare exactly (QRectF's own comparison is fuzzy).
    struct Key {
        QSize pixels;
        qreal ratio = 0;
        double m11 = 0, m22 = 0, dx = 0, dy = 0;
        double left = 0, top = 0, width = 0, height = 0; // the bounds
        double radius = 0;
        // The rectangle filled: the widget's own for a flat tint, the
        // dock-sized canvas for a regional one.
        double fillLeft = 0, fillTop = 0, fillWidth = 0, fillHeight = 0;
        bool regional = false;
        int hints = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    void drawCoverage(const Key& key);
    // Fills `picture`, which `painter` paints, with the regional canvas
    // `glow` over `fill` at the painter's opacity, as the clipped fill fills
    // it: every pixel where the glow is drawn at whole opacity, else over
    // what the picture holds.
    static void fillCanvas(QPainter& painter, QImage& picture, const QTransform& transform,
                           const AlbumAmbientCanvas& glow, const QRectF& fill);

    // A row's covered pixels [begin, end) and among them the run of whole
    // coverage [wholeBegin, wholeEnd).
    struct Row {
        int begin = 0;
        int wholeBegin = 0;
        int wholeEnd = 0;
        int end = 0;
    };

    std::optional<Key> m_key;
    std::vector<Row> m_rows;
    QImage m_coverage; // each pixel's coverage: the alpha of white drawn through the clip
    // Where a regional tint over a drawn picture is filled before it is
    // blended (kept, and its painting engine with it).
    QImage m_canvas;
    int m_coverageRenders = 0;
    bool m_keeping = true;
    // A flat tint's pixel as the raster engine makes it from its colour and
    // opacity, kept for the last pair.
    QColor m_flatColor;
    double m_flatOpacity = -1;
    // Where it is filled (kept, and its painting engine with it).
    QImage m_onePixel;
    // That pixel at each coverage.
    std::array<quint32, 256> m_flatPixels{};
};

} // namespace pierlane
