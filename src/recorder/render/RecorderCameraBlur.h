#pragma once

// The blur that follows the virtual camera: while it pans the video smears
// along the pan, while it zooms it streaks out from the centre. Measured
// from the camera path 1/30 second apart, with no state between frames.

#include "recorder/capture/RecordingMotionTrack.h"

#include <QImage>
#include <QSize>
#include <QSizeF>

namespace pierlane {

struct RecorderCameraBlur {
    double motionRadius = 0; // pixels; 0 is no motion blur
    double motionAngle = 0;  // radians, counter-clockwise from the x axis with y up
    double zoomAmount = 0;   // pixels; 0 is no zoom blur

    // The blur at time t of a video shown at `frame` size: from the camera's
    // move over the last 1/30 second, each part capped at 2.5 % of the
    // video's shorter side and dropped below a pixel or so. None at t = 0,
    // for an empty frame or a time that is not finite.
    static RecorderCameraBlur at(double time, const RecordingMotionTrack& track, QSizeF frame);

    // `image` blurred, same size. The zoom streaks are the mean of copies
    // enlarged about the centre by up to `zoomAmount` pixels at the corners;
    // the smear is the mean of copies moved along the angle over
    // ±motionRadius, at most 1.5 pixels apart (up to 64 copies, made by
    // doubling in six blends, so the cost stays a few passes over the
    // picture whatever the radius). A zoom or a smear of 4 pixels or more
    // is worked at half the size.
    QImage apply(const QImage& image) const;

    // No blur at all.
    bool isNone() const;
    // The size apply() works a picture of `size` at: half of it (rounded
    // down) for a zoom or a smear of 4 pixels or more on a picture at least
    // 64 pixels a side, else `size`. A caller that scales its picture anyway
    // draws it straight at this size and lets its own final draw stretch
    // the result, saving two whole-picture passes.
    QSize workingSize(QSize size) const;
    // The blur of a picture already at its working size, `scale` times the
    // size it is shown at (0.5 when halved): same size out.
    QImage applyAtScale(QImage image, double scale) const;

    friend bool operator==(const RecorderCameraBlur&, const RecorderCameraBlur&) = default;
};

} // namespace pierlane
