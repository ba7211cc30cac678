#pragma once

// The plain text of an RTF document, read by a small bounded reader of our
// own: groups, control words and symbols, \'hh bytes in the document's
// Windows code page (1252 by default; others are read as Latin-1), \u
// characters with their fallback skipped, paragraph and line breaks and
// tabs. Destinations that hold no body text (font and colour tables, style
// sheets, document information, pictures, fields' instructions, anything
// marked \*) are skipped, as are \bin data. Nesting deeper than
// maximumDepth or output longer than maximumCharacters ends the reading
// with a failure instead of running on: the input comes from outside.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pierlane::RtfPlainText {

inline constexpr int maximumDepth = 512;
inline constexpr qsizetype maximumCharacters = 20'000'000;

// The text, or nothing when `rtf` does not begin with "{\rtf" or passes a
// bound.
std::optional<QString> read(const QByteArray& rtf);

} // namespace pierlane::RtfPlainText
