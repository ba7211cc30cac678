#pragma once

// Our translucent windows and the shape of what they draw.
//
// While no compositing manager runs, the server shows a window's pixels as
// they are, without blending them over what lies below: every pixel a window
// leaves clear shows black, on screen and in a capture of the root window.
// So each top-level widget of the application with a translucent background
// is cut by a window shape to what it draws (the pixels at least half
// covered), from its own rendering before it is mapped and from its
// window's store after every repaint; a window that draws nothing takes an
// empty shape.
//
// While one runs, the same windows are cut to every pixel they draw at all,
// so their soft edges still blend: a compositor casts its shadow from a
// window's shape, and from the whole rectangle of an unshaped one, which
// shows as a square box around a rounded popover or panel.
//
// While no compositor runs, the windows also carry the opaque mark, which
// tells a view inside them to draw the opaque form of its look rather than a
// see-through one (drawsOpaque).
//
// A window that keeps its own shape (the dock panel's rounded outline, the
// notch's silhouette) carries shapesItselfProperty and is marked but left
// uncut.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <qwindowdefs.h>

#include <optional>

class QImage;
class QWidget;

namespace pierlane {

class WindowCompositing;

class UncompositedWindows : public QObject {
    Q_OBJECT
public:
    // A Bool dynamic property on a top-level widget: true while the window
    // shapes itself.
    static constexpr const char* shapesItselfProperty = "pierlaneShapesItself";
    // The opaque mark: a Bool dynamic property on a top-level widget, true
    // while its window is shown with no compositor to blend it.
    static constexpr const char* opaqueProperty = "pierlaneDrawsOpaque";
    // The least opacity (of 255) of a pixel that counts as drawn with no
    // compositor: more than half covered, as a pixel whose centre lies inside
    // an outline. With a compositor every pixel with any opacity counts.
    static constexpr int drawnAlpha = 128;
    static constexpr int blendedAlpha = 1;

    // Watches every widget of the application from now on, and follows the
    // compositor through `compositing`, which outlives this object.
    explicit UncompositedWindows(WindowCompositing& compositing, QObject* parent = nullptr);
    ~UncompositedWindows() override;

    // The window of `widget` carries the opaque mark.
    static bool drawsOpaque(const QWidget& widget);
    // The pixels of `image` inside `bounds` whose opacity is at least
    // `least`, as a region in the image's pixels. An image without an alpha
    // channel is drawn everywhere.
    static QRegion drawnRegion(const QImage& image, const QRect& bounds, int least = drawnAlpha);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Window {
        QPointer<QWidget> widget;
        WId id = 0;
        std::optional<QRegion> shape;
        bool pending = false;
    };

    static bool watches(const QWidget& widget);
    Window& known(QWidget& window);
    void windowShown(QWidget& window);
    void schedule(QWidget& window);
    void reshape(QWidget& window, bool render);
    void apply(QWidget& window, const std::optional<QRegion>& shape);
    void setOpaque(QWidget& window, bool opaque);
    void compositorChanged(bool running);

    WindowCompositing& m_compositing;
    bool m_running = true;
    QHash<QWidget*, Window> m_windows;
};

} // namespace pierlane
