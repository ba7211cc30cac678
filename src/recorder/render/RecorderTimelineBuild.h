#pragma once

// A scene list made playable: one composition holding every scene's picture
// and sound at its place on the edited timeline, scaled by its speed, with a
// video composition that fits each scene's picture into the render size, and
// the sources' pointer motion moved onto the edited timeline. The render
// build takes the composition and the video composition as its source; the
// frame drawing reads the motion in edited time.

#include "platform/MediaComposition.h"
#include "platform/MediaVideoComposition.h"
#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/render/RecorderTimelineSegment.h"

#include <QSize>

#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

struct RecorderTimelineBuild {
    // One video track with every scene end to end, and one audio track for
    // each piece of source sound placed.
    std::shared_ptr<MediaComposition> asset;
    // One instruction per scene, in scene order.
    MediaVideoComposition composition;
    // Seconds of edited video: where the last scene ends.
    double duration = 0;
    // The render size of `composition`: the first scene's picture as shown,
    // each side rounded down to an even number.
    QSize videoSize;
    // Frames a second of `composition`: the first scene's, at most 60.
    float frameRate = 30;
    // At least one piece of source sound was placed.
    bool hasAudio = false;
    // None when no source has a sidecar.
    std::optional<RecordingMotionTrack> motionTrack;
    std::vector<RecorderTimelineSegment> segments;
};

} // namespace pierlane
