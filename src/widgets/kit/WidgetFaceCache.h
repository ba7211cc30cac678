#pragma once

// A face's rendering kept as a picture. A face is drawn afresh only when its
// owner says what it shows changed (invalidate), or its size, its place
// within a device pixel, the pixel ratio or the icon theme (which symbols
// and icons are drawn from) changed; otherwise the kept picture is drawn.
// Main thread only.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QRectF>

#include <functional>
#include <optional>
#include <utility>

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
    // How often any face of the process was drawn afresh, for benchmarks and
    // tests that look at a whole window.
    static long long totalRenders();

private:
    QImage m_picture;
    QSizeF m_size;
    QPointF m_phase; // the area's offset within a device pixel
    qreal m_ratio = 0;
    QString m_theme;
    bool m_valid = false;
    int m_renders = 0;
};

// A face cache that tells a change by value: the owner hands in, on every
// paint, everything the face's drawing reads (a `Key` with operator==), and
// the face is drawn afresh whenever that differs from the last drawing's.
template <typename Key>
class KeyedFaceCache {
public:
    void paint(QPainter& painter, const QRectF& area, Key key, const WidgetFaceCache::Render& render)
    {
        if (!m_key || !(*m_key == key)) {
            m_cache.invalidate();
            m_key = std::move(key);
        }
        m_cache.paint(painter, area, render);
    }
    void invalidate() { m_cache.invalidate(); }
    int renders() const { return m_cache.renders(); }
    // What the last drawing was made from.
    const std::optional<Key>& key() const { return m_key; }

private:
    WidgetFaceCache m_cache;
    std::optional<Key> m_key;
};

} // namespace pierlane
