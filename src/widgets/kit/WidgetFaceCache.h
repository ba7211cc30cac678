#pragma once

// A face's rendering kept as a picture. A face is drawn afresh only when its
// owner says what it shows changed (invalidate), or its size, its place
// within a device pixel or the pixel ratio changed; otherwise the kept
// picture is drawn. Main thread only.

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

namespace pierlane {

class WidgetFaceCache {
public:
    // Draws the face into `area` of the painter's coordinates.
    using Render = std::function<void(QPainter& painter, const QRectF& area)>;

    // Paints the face into `area`: from the kept picture when it is valid
    // and the area and the painter's pixel ratio match the last rendering,
    // else through `render` into a new picture (with caching off, straight
    // onto the painter). The painter's opacity and transform apply to the
    // picture; `render` gets a painter with the same hints, font, pen and
    // brush, and no transform.
    void paint(QPainter& painter, const QRectF& area, const Render& render);
    // The next paint draws the face afresh.
    void invalidate();
    // How often the face was drawn afresh.
    int renders() const { return m_renders; }

    // Whether faces are kept (the default); off, every paint draws afresh.
    static void setCaching(bool on);
    static bool caching();

private:
    QImage m_picture;
    QSizeF m_size;
    QPointF m_phase; // the area's offset within a device pixel
    qreal m_ratio = 0;
    bool m_valid = false;
    int m_renders = 0;
};

} // namespace pierlane
