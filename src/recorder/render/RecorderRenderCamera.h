#pragma once

// One piece of the webcam companion on the edited timeline: the track that
// carries it in the render composition, where it plays, and how its picture
// is turned and sized. The render build cuts its instructions at each
// camera's ends; the compositor lays every camera of an instruction over the
// drawn frame with overlay().

#include "platform/MediaAsset.h"
#include "recorder/project/RecorderRenderOptions.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace pierlane {

struct RecorderRenderCamera {
    MediaTrackID trackID = invalidMediaTrackID; // the webcam track of the render composition
    double start = 0;                           // seconds on the edited timeline
    double end = 0;                             // start + source length / speed
    QTransform transform;                       // the webcam file's preferred transform (picture coordinates)
    QSizeF size;                                // the picture as shown: (0, 0, natural size) under transform

    // Where the overlay of `camera` lies in an output frame of `bounds`
    // (only its width and height count), in lower-left pixels: webcamSize of
    // the frame's width wide, in the camera's proportions, at the chosen
    // corner inset by the margin (a fraction of the shorter side), or
    // centred on the style's point when it has a custom position.
    static QRectF placement(const RecorderRenderCamera& camera, const QRectF& bounds,
                            const RecorderRenderOptions& options);

    // Lays the webcam picture `image` (in the file's own orientation, at any
    // resolution) over `frame`, an output frame of `bounds`: turned by the
    // camera's transform, flipped left to right when mirrored, scaled into
    // placement() and clipped to its rounded rectangle (radius roundness ×
    // half the shorter side). Drawing never throws: a null picture, frame or
    // camera size leaves the frame as it was.
    static void overlay(QImage& frame, const QImage& image, const RecorderRenderCamera& camera, const QRectF& bounds,
                        const RecorderRenderOptions& options);

    friend bool operator==(const RecorderRenderCamera&, const RecorderRenderCamera&) = default;
};

} // namespace pierlane
