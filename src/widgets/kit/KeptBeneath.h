#pragma once

// A face that moves only a small part of itself many times in a row (a
// reading rolling in, a clock's seconds hand) can draw each frame of that
// part straight into its window's store and send just that rectangle, over
// the pixels the window composed beneath the part at the face's last
// composed paint, instead of composing the dock's surface, shadows and frame
// beneath it again for every frame.
//
// That is right only while those pixels are what the window would compose
// there now, and while nothing is drawn over the part or clips it: the face
// keeps them while it paints, and asks before every frame.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

class QPaintDevice;
class QWidget;

namespace pierlane {

class KeptBeneath {
public:
    // Called in the face's paint event before it draws the moving part, with
    // where the face's paint goes (its redirected() device and offset):
    // keeps what the window's store holds in `region` within `area` (both in
    // the face's points). What was kept of another area, place in the window
    // or window size goes first. Nothing is kept where this paint is not into
    // the window's own store (render() and grab() draw a picture of the face
    // alone), nor where the store's pixels are not the face's points (not
    // 32-bit, or scaled).
    void keep(const QWidget& face, const QPaintDevice* device, QPoint redirection, const QRegion& region,
              const QRect& area);
    void forget() { m_kept = QRegion(); }

    // The area the kept pixels are of, and the face's place in its window
    // when they were kept.
    QRect area() const { return m_area; }
    QPoint at() const { return m_at; }

    // Whether a frame of `part` (in the face's points) can be drawn over the
    // kept pixels now: the face is shown in an exposed window of the same
    // size, where it sat then; the kept pixels cover `part`; and nothing
    // drawn above the face, nor a mask, effect or native window of the face
    // or its ancestors, reaches `part`.
    bool holds(const QWidget& face, const QRect& part) const;

    // Begins a paint of `part` in the window's store and copies the kept
    // pixels back there: the store's picture, clipped to `part` as a paint
    // event of the face is, to draw the face's frame into at at(). Null (and nothing kept any more) where the store's picture
    // turned out not to be the one they were kept from; then the caller
    // repaints through the window, which draws what the begun paint cleared.
    QImage* begin(QWidget& face, const QRect& part);
    // Ends the paint begun (its painter gone) and sends `part` to the screen.
    void send(QWidget& face, const QRect& part);

private:
    bool pictureMatches(const QWidget& face, const QRect& target) const;

    QImage m_pixels;
    QRect m_area;    // the area they are of, in the face
    QRegion m_kept;  // the part of that area they hold
    QPoint m_at;     // the face's place in the window then
    QSize m_window;  // the store's picture's size then
};

// Whether something changes what a paint of `area` of `widget` shows beyond
// what the widget draws itself: a child or a later sibling of it or of an
// ancestor that draws there (a layer that draws only its children is looked
// through; a masked-away or wholly faded-out one draws nothing), or a mask,
// effect, native window or bounds of the widget or an ancestor that clip or
// redirect its paint there.
bool drawnOverOrClipped(const QWidget& widget, const QRect& area);

} // namespace pierlane
