#include "recorder/editing/VideoEditModel.h"

// Not built yet: each operation of this file does the least (nothing, or
// the refusal a busy editor gives) until its own work lands here.

namespace pierlane {

void VideoEditModel::editScenes(const std::function<std::vector<RecorderClip>()>&) {}

void VideoEditModel::splitScene() {}

void VideoEditModel::removeScene(const QUuid&) {}

void VideoEditModel::moveScene(const QUuid&, qsizetype) {}

void VideoEditModel::setSceneSpeed(const QUuid&, double) {}

void VideoEditModel::trimScene(const QUuid&, double, double) {}

void VideoEditModel::appendScene(const QUrl&) {}

bool VideoEditModel::canSplitSelectedScene() const { return false; }

bool VideoEditModel::canMoveSelectedScene(int) const { return false; }

void VideoEditModel::moveSelectedScene(int) {}

} // namespace pierlane
