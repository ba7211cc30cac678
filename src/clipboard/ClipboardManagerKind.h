#pragma once

// What one clip of the clipboard history is.

#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class ClipboardManagerKind { text, image, link, file };

QString rawValue(ClipboardManagerKind kind);

// The kind's word as the screens show it: Text, Image, Link or File (its raw
// value with the first letter in upper case, never translated).
QString clipboardManagerKindWord(ClipboardManagerKind kind);

// The name of the symbol that stands for a clip of the kind when it has no
// picture of its own.
QString clipboardManagerKindSymbol(ClipboardManagerKind kind);

template <> std::optional<ClipboardManagerKind> fromRawValue<ClipboardManagerKind>(const QString& raw);
template <> const std::vector<ClipboardManagerKind>& allCases<ClipboardManagerKind>();

} // namespace pierlane
