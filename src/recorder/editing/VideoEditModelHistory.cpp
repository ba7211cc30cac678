#include "recorder/editing/VideoEditModel.h"

// Not built yet: each operation of this file does the least (nothing, or
// the refusal a busy editor gives) until its own work lands here.

namespace pierlane {

void VideoEditModel::initializeProjectHistory() {}

void VideoEditModel::recordProjectEdit() {}

void VideoEditModel::refreshProjectHistory() {}

void VideoEditModel::undoProjectEdit() {}

void VideoEditModel::redoProjectEdit() {}

void VideoEditModel::restoreProject(const RecorderProject&, bool) {}

void VideoEditModel::cancelProjectWork()
{
    m_projectGeneration = QUuid::createUuid();
    cancelTask(m_projectTask);
    cancelTask(m_recoveryTask);
    cancelCaptions();
}

RecorderProject VideoEditModel::currentProject() const { return {}; }

} // namespace pierlane
