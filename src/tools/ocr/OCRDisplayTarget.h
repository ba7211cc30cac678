#pragma once

// The displays a capture for text recognition can take and the area it takes.
// Coordinates are Qt's global ones: device-independent pixels (points), the
// origin at the top-left of the virtual desktop, y growing downwards; frames
// are QScreen::geometry() values. Everything here is a pure function of its
// inputs; reading the screens themselves is the caller's (OCRScreenCapture's
// display source) job.

#include "tools/ocr/OCRValues.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>

namespace pierlane {

struct OCRDisplayTarget {
    // The monitor's identifier as the capture source knows it (on X11 the
    // RandR monitor's name atom).
    quint32 id = 0;
    QRectF frame;
    QString name;
    // Device pixels per point.
    double scale = 1;

    friend bool operator==(const OCRDisplayTarget&, const OCRDisplayTarget&) = default;

    // The first target holding `pointer`, else the first with `mainID`, else
    // the first; nothing for an empty list. A frame holds its left and top
    // edges, not its right and bottom ones, so the pixel under the pointer
    // decides, and on the shared edge of two side-by-side displays the one
    // whose left edge it is wins.
    static std::optional<OCRDisplayTarget> select(const QList<OCRDisplayTarget>& targets, QPointF pointer,
                                                  std::optional<quint32> mainID);
};

struct OCRPixelSize {
    qint64 width = 0;
    qint64 height = 0;
    friend bool operator==(const OCRPixelSize&, const OCRPixelSize&) = default;
};

struct OCRScreenSelection {
    QRectF rect;
    // The displays present when the area was chosen, in the system's order.
    QList<OCRDisplayTarget> displays;

    // Longest side of a capture, in pixels.
    static constexpr qint64 maximumPixelSide = 4096;

    // The selection itself, or the cancellation for an area under 2 points
    // wide or high (a click or a tiny drag is the user giving up) or not
    // finite, or captureFailed when it meets none of its displays.
    OCROutcome<OCRScreenSelection> validated() const;
    // The displays to capture, in the order of `displays`: those the area
    // meets, each still present unchanged in `current` and offered by the
    // capture source; captureFailed when one is not.
    OCROutcome<QList<OCRDisplayTarget>> targets(const QList<OCRDisplayTarget>& current,
                                                const QSet<quint32>& availableIDs) const;
    // Native density, lowered only as far as keeps the longer side within
    // 4,096 pixels.
    OCROutcome<double> outputScale(double nativeScale) const;
    // `size` × `scale` rounded up, each side held within 1 to 4,096.
    static OCRPixelSize pixelSize(QSizeF size, double scale);
};

namespace OCRShortcutClipboardPolicy {

// Whether a hot-key capture may put `text` on the clipboard: it has more than
// white space and nothing else was copied while the capture ran.
bool shouldCopy(const QString& text, qint64 originalChangeCount, qint64 currentChangeCount);

} // namespace OCRShortcutClipboardPolicy

} // namespace pierlane
