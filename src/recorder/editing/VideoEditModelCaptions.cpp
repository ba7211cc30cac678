#include "recorder/editing/VideoEditModel.h"

// Not built yet: each operation of this file does the least (nothing, or
// the refusal a busy editor gives) until its own work lands here.

namespace pierlane {

void VideoEditModel::generateCaptions() {}

void VideoEditModel::cancelCaptions()
{
    m_captionGeneration = QUuid::createUuid();
    cancelTask(m_captionTask);
    publish(m_generatingCaptions, false);
}

void VideoEditModel::importCaptions() {}

void VideoEditModel::exportCaptions() {}

void VideoEditModel::addCaption() {}

} // namespace pierlane
