#pragma once

// What one clip of the clipboard history is.

#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class ClipboardManagerKind { text, image, link, file };

QString rawValue(ClipboardManagerKind kind);

template <> std::optional<ClipboardManagerKind> fromRawValue<ClipboardManagerKind>(const QString& raw);
template <> const std::vector<ClipboardManagerKind>& allCases<ClipboardManagerKind>();

} // namespace pierlane
