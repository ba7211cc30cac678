#pragma once

// The five filters of the clipboard history screens: everything, or one kind
// of clip. The raw value is the title the screens show.

#include "clipboard/ClipboardManagerKind.h"
#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class ClipboardManagerCategory { all, text, image, link, file };

QString rawValue(ClipboardManagerCategory category);

template <> std::optional<ClipboardManagerCategory> fromRawValue<ClipboardManagerCategory>(const QString& raw);
template <> const std::vector<ClipboardManagerCategory>& allCases<ClipboardManagerCategory>();

// The kind a category admits; none for `all`, which admits every kind.
std::optional<ClipboardManagerKind> categoryKind(ClipboardManagerCategory category);
// Whether a clip of `kind` passes the category.
bool categoryAdmits(ClipboardManagerCategory category, ClipboardManagerKind kind);
// The symbol the category row draws beside the title; empty for `all`.
QString categorySymbol(ClipboardManagerCategory category);

} // namespace pierlane
