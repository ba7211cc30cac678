#include "recorder/editing/VideoEditModel.h"

// Not built yet: each operation of this file does the least (nothing, or
// the refusal a busy editor gives) until its own work lands here.

namespace pierlane {

void VideoEditModel::confirmReplacingProject(std::function<void()> action)
{
    if (isBusy())
        return;
    if (action)
        action();
}

void VideoEditModel::saveProject(bool, std::function<void(bool)> completion)
{
    if (completion)
        completion(false);
}

void VideoEditModel::saveProject(const QUrl&) {}

void VideoEditModel::chooseOpenProject() {}

void VideoEditModel::openProject(const RecorderProject&, const std::optional<QUrl>&) {}

void VideoEditModel::relinkNextMedia() {}

void VideoEditModel::scheduleRecovery() {}

void VideoEditModel::recoverProject() {}

} // namespace pierlane
