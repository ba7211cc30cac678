#pragma once

// A face's rendering kept as a picture. A face is drawn afresh only when its
// owner says what it shows changed (invalidate), or its size, its place
// within a device pixel, the pixel ratio or the icon theme (which symbols
// and icons are drawn from) changed; otherwise the kept picture is drawn.
// Main thread only.

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QRectF>

#include <functional>
#include <optional>
#include <utility>

class QPainter;
class QWidget;

namespace pierlane {

// The kept pictures of one top-level window's faces: whether they are kept
// (the default) and how often any face of the window was drawn afresh, for
// tests and benchmarks that set a window drawn straight beside one drawn
// from its pictures, or look at everything a window draws. Each window keeps
// its own, as a child object made on first use. Main thread only.
class WindowFacePictures : public QObject {
    Q_OBJECT
public:
    // The record of `widget`'s window, made when it has none.
    static WindowFacePictures* of(QWidget* widget);
    // The record of `widget`'s window; none when none was made.
    static WindowFacePictures* find(const QWidget* widget);

    // Off, every face of the window is drawn afresh at every paint.
    bool caching() const { return m_caching; }
    void setCaching(bool on) { m_caching = on; }
    // How often a face of the window was drawn afresh since the record was made.
    long long renders() const { return m_renders; }
    void countRender() { ++m_renders; }

private:
    using QObject::QObject;

    bool m_caching = true;
    long long m_renders = 0;
};

class WidgetFaceCache {
public:
    // Draws the face into `area` of the painter's coordinates.
    using Render = std::function<void(QPainter& painter, const QRectF& area)>;

    // `owner`: the widget whose face this is; its window's record says
    // whether pictures are kept and counts each drawing. Without one the
    // picture is always kept.
    explicit WidgetFaceCache(const QWidget* owner = nullptr)
        : m_owner(owner)
    {
    }

    // How a picture drawn afresh starts out.
    enum class Start {
        clear,  // transparent
        asLeft, // holding whatever the last drawing left: `render` writes every pixel
    };

    // Paints the face into `area`: from the kept picture when it is valid
    // and the area and the painter's pixel ratio match the last rendering,
    // else through `render` into a new picture (with caching off, straight
    // onto the painter). The painter's opacity and transform apply to the
    // picture; `render` gets a painter with the same hints, font, pen and
    // brush, and no transform.
    void paint(QPainter& painter, const QRectF& area, const Render& render, Start start = Start::clear);
    // The next paint draws the face afresh.
    void invalidate();
    // How often the face was drawn afresh.
    int renders() const { return m_renders; }

    // Whether the owner's window keeps faces (without a record: yes).
    bool caching() const;

private:
    const QWidget* m_owner;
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
    explicit KeyedFaceCache(const QWidget* owner = nullptr)
        : m_cache(owner)
    {
    }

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
