#pragma once

// Joining the recogniser's lines into the one text a recognition returns.

#include "tools/ocr/OCRValues.h"

#include <QStringList>

namespace pierlane::OCRTextLines {

// The non-empty `lines` in their order, joined by one line feed each, or
// textTooLarge as soon as the UTF-8 bytes (separators included) would pass
// `textBytes`. An empty line adds no separator.
OCROutcome<QString> join(const QStringList& lines, qint64 textBytes);

} // namespace pierlane::OCRTextLines
