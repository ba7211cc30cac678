#pragma once

// Everything the compositor needs to draw one stretch of an edit's output:
// the recording's track and how it lies on its canvas, the output size, the
// editor look, the validated render options, the take's motion, the webcam
// pieces of the stretch and the loaded background media. The render build
// makes one per stretch and hands it to the player inside the video
// composition, which shares it read-only between threads; the compositor
// casts the instruction in force back to this kind.

#include "platform/MediaAsset.h"
#include "platform/MediaTime.h"
#include "platform/MediaVideoComposition.h"
#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/editing/VideoEditStyle.h"
#include "recorder/project/RecorderRenderOptions.h"
#include "recorder/render/RecorderBackgroundSource.h"
#include "recorder/render/RecorderFrameCache.h"
#include "recorder/render/RecorderRenderCamera.h"

#include <QSize>
#include <QSizeF>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

struct RecorderRenderInstruction final : MediaVideoInstruction {
    // What the player reads. Every frame is composed (nothing passes
    // through) and may change within the stretch, so post-processing and
    // tweening are always on.
    MediaTimeRange timeRange() const override { return m_timeRange; }
    void setTimeRange(const MediaTimeRange& range) { m_timeRange = range; }
    bool enablePostProcessing() const override { return true; }
    bool containsTweening() const override { return true; }
    MediaTrackID passthroughTrackID() const override { return invalidMediaTrackID; }
    // The recording's track, then each camera's, in camera order: derived,
    // so the pictures handed over always match what is drawn.
    std::vector<MediaTrackID> requiredSourceTrackIDs() const override;

    // The composition track carrying the recording.
    MediaTrackID trackID = invalidMediaTrackID;
    // Lays the recording's picture on the canvas (picture coordinates).
    QTransform transform;
    // Where the turned picture lies; what it leaves uncovered is black.
    QSizeF canvas;
    // Pixels of the output frame.
    QSize outputSize;
    // Chooses the framing when the options carry none.
    VideoEditStyle style = VideoEditStyle::original;
    // Validated before the render was built.
    RecorderRenderOptions options;
    // On composition times; none: no pointer, no camera.
    std::optional<RecordingMotionTrack> motion;
    // The webcam pieces of the stretch, in drawing order.
    std::vector<RecorderRenderCamera> cameras;
    // The picture or video behind the canvas, shared by all instructions of
    // one build.
    std::shared_ptr<RecorderBackgroundSource> backgroundSource;
    // The pictures every frame draws alike, shared by all instructions of
    // one build; none: each frame makes its own.
    std::shared_ptr<RecorderFrameCache> frameCache;

private:
    MediaTimeRange m_timeRange{MediaTime::invalid(), MediaTime::invalid()};
};

} // namespace pierlane
