#pragma once

// One piece of the webcam companion on the edited timeline: the track that
// carries it in the render composition, where it plays, and how its picture
// is turned and sized. The render build cuts its instructions at each
// camera's ends; the compositor lays every camera of an instruction over the
// drawn frame with overlay().

#include "platform/MediaAsset.h"

#include <QSizeF>
#include <QTransform>

namespace pierlane {

struct RecorderRenderCamera {
    MediaTrackID trackID = invalidMediaTrackID; // the webcam track of the render composition
    double start = 0;                           // seconds on the edited timeline
    double end = 0;                             // start + source length / speed
    QTransform transform;                       // the webcam file's preferred transform (picture coordinates)
    QSizeF size;                                // the picture as shown: (0, 0, natural size) under transform

    friend bool operator==(const RecorderRenderCamera&, const RecorderRenderCamera&) = default;
};

} // namespace pierlane
