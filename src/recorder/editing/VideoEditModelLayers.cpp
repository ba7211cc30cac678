#include "recorder/editing/VideoEditModel.h"

// Not built yet: each operation of this file does the least (nothing, or
// the refusal a busy editor gives) until its own work lands here.

namespace pierlane {

std::pair<double, double> VideoEditModel::insertionRange() const { return {0, 0}; }

void VideoEditModel::addZoomRegion() {}

void VideoEditModel::addAnnotation(RecorderAnnotation::Kind, const std::optional<QUrl>&) {}

void VideoEditModel::chooseMedia(MediaPurpose) {}

void VideoEditModel::setBackgroundMedia(const QUrl&) {}

void VideoEditModel::importCompanion(const QUrl&, MediaPurpose) {}

} // namespace pierlane
