#pragma once

// The editor's look of the output. The render build copies it unchanged into
// every frame's instructions, and the frame drawing takes its default framing
// from it when the edit has no framing of its own.

#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class VideoEditStyle { original, graphite };

// "Original" and "Graphite frame".
QString rawValue(VideoEditStyle style);
template <> std::optional<VideoEditStyle> fromRawValue<VideoEditStyle>(const QString& raw);
template <> const std::vector<VideoEditStyle>& allCases<VideoEditStyle>();

} // namespace pierlane
