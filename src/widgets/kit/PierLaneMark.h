#pragma once

// The brand mark as a vector shape: a rounded frame with two pills and the
// product's initial "P" between them, meant to be filled with the even-odd
// rule so that the pills and the initial are cut out of the frame.

#include <QPainterPath>
#include <QRectF>

namespace pierlane {

struct PierLaneMark {
    // The artwork's content box in design units (y grows downwards).
    static constexpr QRectF contentBox() { return QRectF(44, 140, 424, 232); }

    // The mark in design space, built once.
    static const QPainterPath& artwork();

    // The mark centred in `rect` and as large as fits there, proportions kept.
    static QPainterPath path(const QRectF& rect);
};

} // namespace pierlane
