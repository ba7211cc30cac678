#pragma once

// The editor's services over an edit. So far: the window the virtual camera
// shows of a frame.

#include "recorder/capture/RecordingMotionTrack.h"

#include <QRectF>

namespace pierlane::VideoEditService {

// The part of `rect` (lower-left pixels) the camera of `sample` looks at:
// the zoom clamped to 1...2, the centre moved just far enough inwards that
// the window stays inside `rect`. `rect` unchanged when it is empty or not
// finite, or the sample is not.
QRectF motionCrop(const QRectF& rect, const RecordingMotionSample& sample);

} // namespace pierlane::VideoEditService
