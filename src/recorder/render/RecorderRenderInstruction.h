#pragma once

// What the drawing of one output frame reads of the compositor's
// instruction for the stretch of the timeline it falls in.

#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/project/RecorderRenderOptions.h"
#include "recorder/render/RecorderBackgroundSource.h"
#include "recorder/render/VideoEditStyle.h"

#include <QSize>

#include <memory>
#include <optional>

namespace pierlane {

struct RecorderRenderInstruction {
    QSize outputSize;                                   // pixels of the output frame
    VideoEditStyle style = VideoEditStyle::original;    // chooses the framing when the options carry none
    RecorderRenderOptions options;                      // validated before the render was built
    std::optional<RecordingMotionTrack> motion;         // on composition times; none: no pointer, no camera
    std::shared_ptr<RecorderBackgroundSource> backgroundSource; // the picture or video behind the canvas
};

} // namespace pierlane
