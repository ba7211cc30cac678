#include "recorder/editing/VideoEditModel.h"

// Not built yet: each operation of this file does the least (nothing, or
// the refusal a busy editor gives) until its own work lands here.

namespace pierlane {

void VideoEditModel::installPlaybackObservation() {}

void VideoEditModel::seek(double, bool) {}

void VideoEditModel::togglePlayback() {}

void VideoEditModel::stepFrame(int) {}

void VideoEditModel::setTrim(double, bool, bool) {}

bool VideoEditModel::hasTrim() const { return false; }

void VideoEditModel::resetTrim() {}

double VideoEditModel::playerVolume() const { return m_player->volume(); }

void VideoEditModel::setPlayerVolume(double volume) { m_player->setVolume(float(volume)); }

void VideoEditModel::loadThumbnails(std::shared_ptr<const MediaAsset>, const QUuid&) {}

} // namespace pierlane
