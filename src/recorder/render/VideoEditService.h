#pragma once

// The editor's media work over an edit: the window the virtual camera shows
// of a frame, the webcam pieces of a render, and the render build that the
// preview plays and the export writes.
//
// The builds read files through the media layer, which answers at once but
// blocks while it probes: the editor runs them off the main thread and takes
// the result back there. Nothing is decoded while building.

#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/render/RecorderRenderCamera.h"

#include <QRectF>

#include <functional>
#include <vector>

namespace pierlane {
class MediaAssetReader;
class MediaComposition;
struct RecorderRenderOptions;
} // namespace pierlane

namespace pierlane::VideoEditService {

// Asked before each webcam piece and each extra audio region; true stops the
// build with RecordingCancelledException.
using Cancelled = std::function<bool()>;

// The part of `rect` (lower-left pixels) the camera of `sample` looks at:
// the zoom clamped to 1...2, the centre moved just far enough inwards that
// the window stays inside `rect`. `rect` unchanged when it is empty or not
// finite, or the sample is not.
QRectF motionCrop(const QRectF& rect, const RecordingMotionSample& sample);

// Adds the webcam pieces of validated `options` to `composition` (the
// edited timeline `duration` seconds long), one new video track each, and
// describes them in segment order. Nothing when the webcam is disabled;
// without segments, the whole webcam file from time zero, as far as it and
// the timeline both reach. Throws RecorderRenderException(missingWebcam)
// for a piece running more than 1 ms past its file or the timeline, a file
// without video, a track the composition refuses or a picture under 2
// pixels a side; the reader's and the composition's MediaAssetError
// unchanged; RecordingCancelledException before a piece once `cancelled`
// answers true. Blocking (it probes the webcam files).
std::vector<RecorderRenderCamera> cameraTracks(const RecorderRenderOptions& options, double duration,
                                               MediaComposition& composition, MediaAssetReader& reader,
                                               const Cancelled& cancelled = {});

} // namespace pierlane::VideoEditService
