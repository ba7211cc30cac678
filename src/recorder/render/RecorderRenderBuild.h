#pragma once

// One edit made playable and exportable alike: the composition to play (the
// caller's asset itself when nothing is added to it, else a copy of its
// tracks with the extra sound and the webcam pieces), the video composition
// whose every frame our own compositor draws from one instruction per
// stretch, and the sound mix with the recording's volume and the regions'
// volumes and fades. The preview sets the three on its player, the export on
// its writer.

#include "platform/MediaAsset.h"
#include "platform/MediaAudioMix.h"
#include "platform/MediaVideoComposition.h"

#include <memory>

namespace pierlane {

struct RecorderRenderBuild {
    std::shared_ptr<const MediaAsset> asset;
    MediaVideoComposition videoComposition;
    MediaAudioMix audioMix;
};

} // namespace pierlane
