#pragma once

// The editor's media work over an edit: the window the virtual camera shows
// of a frame, the webcam pieces of a render, and the render build that the
// preview plays and the export writes.
//
// The builds read files through the media layer, which answers at once but
// blocks while it probes: the editor runs them off the main thread and takes
// the result back there. Nothing is decoded while building.

#include "platform/MediaVideoComposition.h"
#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/editing/VideoEditStyle.h"
#include "recorder/project/RecorderExportSettings.h"
#include "recorder/render/RecorderBackgroundSource.h"
#include "recorder/render/RecorderRenderBuild.h"
#include "recorder/render/RecorderRenderCamera.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {
class MediaAssetReader;
class MediaComposition;
struct RecorderRenderOptions;
} // namespace pierlane

namespace pierlane::VideoEditService {

// How far an extra sound region or a webcam piece may run past its file or
// the timeline: times written in milliseconds and read back.
inline constexpr double pieceOverrun = 0.001;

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

// The render of an edit over `asset` (the scene timeline's composition, or
// the source video), laid out by `baseComposition` (the scene timeline's
// video composition, or null to show the asset's first video track turned
// upright). The frame is the export settings' output size shaped to the
// frame style's aspect; the frame rate the settings' or the source's (1...240,
// 30 when it says none). Each base instruction is cut at the webcam pieces'
// ends, every piece drawn by our compositor with `style`, the validated
// options, `motion`, its cameras and the one background source. Extra sound
// regions are placed at their speed with their volume and fades.
//
// Throws RecorderRenderException: invalidOptions for options that fail
// validation, a region more than 1 ms past its file or the timeline, or a
// region file without sound; unsupportedComposition for a base instruction
// that is not a standard one with a layer, or a track the new composition
// refuses; the webcam pieces' errors (cameraTracks). RecordingException:
// empty without a video track, invalidDimensions for a source size the
// settings refuse. The reader's and the composition's MediaAssetError
// unchanged; RecordingCancelledException before a webcam piece or a region
// once `cancelled` answers true. Blocking: it probes the region and webcam
// files and may decode the first picture of a background; run it off the
// main thread. The caller's asset is never changed.
RecorderRenderBuild prepare(const std::shared_ptr<const MediaAsset>& asset,
                            const MediaVideoComposition* baseComposition, VideoEditStyle style,
                            const RecorderRenderOptions& options, const RecorderExportSettings& settings,
                            const std::optional<RecordingMotionTrack>& motion, MediaAssetReader& reader,
                            const RecorderBackgroundSource::VideoOpener& openBackgroundVideo,
                            const Cancelled& cancelled = {});

// The frame size for an output size and an aspect: the output itself for
// `source`, else its longer side with the other side shaped to the aspect,
// rounded down to an even number.
QSize frameSize(QSizeF output, RecorderFrameStyle::Aspect aspect);

// Frames a second for the settings and the source's nominal rate.
double frameRate(RecorderExportSettings::FrameRate setting, double nominalRate);

} // namespace pierlane::VideoEditService
