/*
 * Turns a symbol name into a vector path by comparing the name with a fixed chain of drawings and
 * appending strokes on a 16-unit grid. path() makes a GlyphBuilder for the target rectangle,
 * passes it to draw() and returns what the builder collected. Coordinates are scaled as they are
 * added, so the result is already in the caller's units and needs no further transform. The set in
 * symbols() is kept by hand beside the chain in draw(), so a new drawing needs an entry in both.
 */
#include "widgets/kit/PierLaneGlyph.h"

#include <QPointF>

#include <algorithm>
#include <initializer_list>

namespace pierlane {

namespace {

// Maps grid points into the drawing rectangle while building one glyph.
class GlyphBuilder {
public:
    // The shorter side sets the scale, and the origin is the centre less half the grid. A
    // rectangle at (0, 0) of 32 x 16 gives scale 1 and origin (8, 0), so the glyph takes up the
    // middle 16 units. A rectangle with a zero side gives scale 0, and every point falls on the
    // centre.
    explicit GlyphBuilder(const QRectF& rect)
        : m_s(std::min(rect.width(), rect.height()) / 16)
        , m_originX(rect.center().x() - 8 * m_s)
        , m_originY(rect.center().y() - 8 * m_s)
    {
    }

    QPointF point(qreal x, qreal y) const { return QPointF(m_originX + m_s * x, m_originY + m_s * y); }

    // Open: moves to the first point and draws lines to the others.
    void polyline(std::initializer_list<QPointF> points)
    {
        // Only the first point moves, so each call starts its own subpath and never joins the one
        // before. An empty list adds nothing.
        bool first = true;
        for (const QPointF& p : points) {
            if (first)
                m_path.moveTo(point(p.x(), p.y()));
            else
                m_path.lineTo(point(p.x(), p.y()));
            first = false;
        }
    }

    void line(qreal x1, qreal y1, qreal x2, qreal y2) { polyline({{x1, y1}, {x2, y2}}); }

    // Qt has no continuous-corner (squircle) rounding; circular corners of the
    // same radius stand in for it.
    void roundedRect(qreal x, qreal y, qreal width, qreal height, qreal radius)
    {
        // The corner goes through point() and so gets scale and origin, while lengths and radius
        // are only scaled; adding the origin to them would make the size depend on where the glyph
        // is placed.
        m_path.addRoundedRect(QRectF(point(x, y), QSizeF(width * m_s, height * m_s)), radius * m_s, radius * m_s);
    }

    // Takes the bounding box, not centre and radius: (5.5, 5.5, 5, 5) is a circle of radius 2.5
    // around (8, 8).
    void ellipse(qreal x, qreal y, qreal width, qreal height)
    {
        m_path.addEllipse(QRectF(point(x, y), QSizeF(width * m_s, height * m_s)));
    }

    void moveTo(qreal x, qreal y) { m_path.moveTo(point(x, y)); }
    // Continues from the current position, so a moveTo() or an earlier curve must come first.
    void quadTo(qreal cx, qreal cy, qreal x, qreal y) { m_path.quadTo(point(cx, cy), point(x, y)); }

    QPainterPath path() const { return m_path; }

private:
    // Must stay declared before the two origins: members are initialised in declaration order, and
    // both origins are computed from the scale.
    qreal m_s;
    qreal m_originX;
    qreal m_originY;
    QPainterPath m_path;
};

// A quadratic curve goes only halfway towards its control point, so the controls at y -1 and 17
// lie outside the grid while the lids peak at y 3.5 and 12.5. The pupil is centred between them at
// (8, 8).
void eye(GlyphBuilder& g)
{
    g.moveTo(1, 8);
    g.quadTo(8, -1, 15, 8);
    g.quadTo(8, 17, 1, 8);
    g.ellipse(5.5, 5.5, 5, 5);
}

// The first point is repeated at the end to draw the last edge, because polyline() does not close
// its subpath.
void speaker(GlyphBuilder& g)
{
    g.polyline({{2, 6}, {5, 6}, {8, 3}, {8, 13}, {5, 10}, {2, 10}, {2, 6}});
}

// Bulges to x = 11.75, halfway between its ends at 10 and its control at 13.5.
void nearWave(GlyphBuilder& g)
{
    g.moveTo(10, 5.5);
    g.quadTo(13.5, 8, 10, 10.5);
}

// Bulges to x = 14.5, inside the grid although the control is at 17. It starts at x = 12, to the
// right of the near wave's furthest point, so the two curves do not touch.
void farWave(GlyphBuilder& g)
{
    g.moveTo(12, 3.5);
    g.quadTo(17, 8, 12, 12.5);
}

// The comparisons are exact and case-sensitive, and no name occurs twice, so the order of the
// branches does not matter except that the speaker fallback must stay last. Names that share a
// branch give identical paths.
void draw(const QString& symbol, GlyphBuilder& g)
{
    if (symbol == QLatin1String("person.2")) {
        // A rounded head with an aerial, two short eyes and a mouth.
        g.roundedRect(2, 5, 12, 9, 3);
        g.line(8, 5, 8, 2);
        g.ellipse(7, 1, 2, 2);
        g.line(5, 8, 5, 9);
        g.line(11, 8, 11, 9);
        g.line(6, 11.5, 10, 11.5);
    } else if (symbol == QLatin1String("house") || symbol == QLatin1String("house.fill")) {
        g.polyline({{1.5, 7}, {8, 1.5}, {14.5, 7}});
        // One line traces walls, floor and doorway: it turns up at x 6.5, crosses at y 10 and
        // comes down at x 9.5, leaving the door open at the bottom.
        g.polyline({{3.5, 6}, {3.5, 14}, {6.5, 14}, {6.5, 10}, {9.5, 10}, {9.5, 14}, {12.5, 14}, {12.5, 6}});
    } else if (symbol == QLatin1String("tray")) {
        g.polyline({{2, 8}, {4, 3}, {12, 3}, {14, 8}, {14, 13}, {2, 13}, {2, 8}});
        g.polyline({{2, 8}, {5, 8}, {6, 10}, {10, 10}, {11, 8}, {14, 8}});
    } else if (symbol == QLatin1String("doc.on.clipboard")) {
        g.roundedRect(3, 3.5, 10, 11, 1.5);
        g.roundedRect(5.5, 1.5, 5, 3, 1);
        g.line(5.5, 7.5, 10.5, 7.5);
        g.line(5.5, 10.5, 9, 10.5);
    } else if (symbol == QLatin1String("doc.on.doc")) {
        g.roundedRect(5, 5, 9, 9, 1.5);
        // The rear sheet is left open and stops at (3, 11) and (11, 3), short of the front sheet
        // that begins at 5, so no line shows through where the front sheet covers it.
        g.polyline({{3, 11}, {2, 11}, {2, 2}, {11, 2}, {11, 3}});
    } else if (symbol == QLatin1String("camera")) {
        g.roundedRect(1.5, 4, 13, 10, 2);
        g.polyline({{5, 4}, {6, 2}, {10, 2}, {11, 4}});
        g.ellipse(5.5, 6.5, 5, 5);
    } else if (symbol == QLatin1String("calendar")) {
        g.roundedRect(2, 3, 12, 11, 1.5);
        g.line(2, 6.5, 14, 6.5);
        g.line(5, 1.5, 5, 4.5);
        g.line(11, 1.5, 11, 4.5);
        g.line(5, 9, 6, 9);
        g.line(10, 9, 11, 9);
        g.line(5, 11.5, 6, 11.5);
    } else if (symbol == QLatin1String("eye")) {
        eye(g);
    } else if (symbol == QLatin1String("eye.slash") || symbol == QLatin1String("eye.slash.fill")) {
        eye(g);
        g.line(2, 2, 14, 14);
    } else if (symbol == QLatin1String("xmark")) {
        g.line(4, 4, 12, 12);
        g.line(12, 4, 4, 12);
    } else if (symbol == QLatin1String("checkmark")) {
        g.polyline({{2.5, 8}, {6.5, 12}, {13.5, 4}});
    } else if (symbol == QLatin1String("magnifyingglass")) {
        g.ellipse(2, 2, 9, 9);
        // The lens has centre (6.5, 6.5) and radius 4.5, so its rim crosses the diagonal at about
        // 9.68; the handle starts just outside it at 10.
        g.line(10, 10, 14, 14);
    } else if (symbol == QLatin1String("square.grid.2x2")) {
        g.roundedRect(2, 2, 5, 5, 1);
        g.roundedRect(2, 9, 5, 5, 1);
        g.roundedRect(9, 2, 5, 5, 1);
        g.roundedRect(9, 9, 5, 5, 1);
    } else if (symbol == QLatin1String("square.and.arrow.up")) {
        g.polyline({{3, 7}, {3, 14}, {13, 14}, {13, 7}});
        g.line(8, 10, 8, 1.5);
        g.polyline({{5, 4.5}, {8, 1.5}, {11, 4.5}});
    } else if (symbol == QLatin1String("arrow.down.circle") || symbol == QLatin1String("arrow.down.to.line")) {
        // Both names give an arrow above an open tray.
        g.line(8, 2, 8, 10);
        g.polyline({{5, 7}, {8, 10}, {11, 7}});
        g.polyline({{2, 12}, {2, 14}, {14, 14}, {14, 12}});
    } else if (symbol == QLatin1String("text.alignleft")) {
        g.line(2, 3, 14, 3);
        g.line(2, 6.5, 11, 6.5);
        g.line(2, 10, 14, 10);
        g.line(2, 13.5, 9, 13.5);
    } else if (symbol == QLatin1String("play.fill")) {
        g.polyline({{5, 2}, {14, 8}, {5, 14}, {5, 2}});
    } else if (symbol == QLatin1String("pause.fill")) {
        g.line(5, 2, 5, 14);
        g.line(11, 2, 11, 14);
    } else if (symbol == QLatin1String("trash")) {
        g.line(2, 4, 14, 4);
        g.polyline({{5, 4}, {5, 2}, {11, 2}, {11, 4}});
        g.polyline({{3.5, 4}, {4.5, 14}, {11.5, 14}, {12.5, 4}});
        g.line(6.5, 7, 6.5, 11);
        g.line(9.5, 7, 9.5, 11);
    } else if (symbol == QLatin1String("timer")) {
        g.ellipse(2, 4, 12, 12);
        g.line(6, 1.5, 10, 1.5);
        g.line(8, 1.5, 8, 4);
        // The hands meet at (8, 10), the centre of the dial's box (2, 4, 12, 12).
        g.polyline({{8, 6.5}, {8, 10}, {10, 11}});
    } else if (symbol == QLatin1String("speaker.slash.fill")) {
        speaker(g);
        g.line(11, 6, 15, 10);
        g.line(15, 6, 11, 10);
    } else if (symbol == QLatin1String("speaker.wave.1.fill")) {
        speaker(g);
        nearWave(g);
    } else {
        // speaker.wave.2.fill, speaker.wave.3.fill and any other name.
        speaker(g);
        nearWave(g);
        farWave(g);
    }
}

} // namespace

const QSet<QString>& PierLaneGlyph::symbols()
{
    // PierLaneIcon::usesGlyph() answers from this set, not from draw(), so a name missing here is
    // reported as having no glyph even if a branch draws it.
    static const QSet<QString> names = {
        QStringLiteral("person.2"), QStringLiteral("house"), QStringLiteral("house.fill"),
        QStringLiteral("tray"), QStringLiteral("doc.on.clipboard"), QStringLiteral("doc.on.doc"),
        QStringLiteral("camera"), QStringLiteral("calendar"), QStringLiteral("eye"),
        QStringLiteral("eye.slash"), QStringLiteral("eye.slash.fill"), QStringLiteral("xmark"),
        QStringLiteral("checkmark"), QStringLiteral("magnifyingglass"), QStringLiteral("square.grid.2x2"),
        QStringLiteral("square.and.arrow.up"), QStringLiteral("arrow.down.circle"),
        QStringLiteral("arrow.down.to.line"), QStringLiteral("text.alignleft"), QStringLiteral("play.fill"),
        QStringLiteral("pause.fill"), QStringLiteral("trash"), QStringLiteral("timer"),
        QStringLiteral("speaker.wave.3.fill"), QStringLiteral("speaker.wave.2.fill"),
        QStringLiteral("speaker.wave.1.fill"), QStringLiteral("speaker.slash.fill"),
    };
    return names;
}

QPainterPath PierLaneGlyph::path(const QRectF& rect) const
{
    GlyphBuilder builder(rect);
    draw(symbol, builder);
    return builder.path();
}

} // namespace pierlane
