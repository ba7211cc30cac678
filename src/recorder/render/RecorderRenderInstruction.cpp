#include "recorder/render/RecorderRenderInstruction.h"

namespace pierlane {

std::vector<MediaTrackID> RecorderRenderInstruction::requiredSourceTrackIDs() const
{
    std::vector<MediaTrackID> ids;
    ids.reserve(cameras.size() + 1);
    ids.push_back(trackID);
    for (const RecorderRenderCamera& camera : cameras)
        ids.push_back(camera.trackID);
    return ids;
}

} // namespace pierlane
