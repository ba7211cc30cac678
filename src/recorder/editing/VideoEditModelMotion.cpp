#include "recorder/editing/VideoEditModel.h"

// Not built yet: each operation of this file does the least (nothing, or
// the refusal a busy editor gives) until its own work lands here.

namespace pierlane {

void VideoEditModel::updatePreviewStyle() {}

void VideoEditModel::rebuildMotion() {}

void VideoEditModel::removeMotionFocus(const QUuid&) {}

void VideoEditModel::resetMotionEdits() {}

void VideoEditModel::analyzeTextMoments() {}

void VideoEditModel::applyTextMoment(const RecorderTextMoment&) {}

} // namespace pierlane
