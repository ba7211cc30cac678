#pragma once

// The pure text rules behind the utility kit's clipboard tools. Text is
// counted and cut by user-perceived characters (extended grapheme clusters)
// and compared under canonical equivalence; case mapping is the full Unicode
// mapping without regard to language. Every function is pure and may run on
// any thread.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pierlane::utilityText {

// User-perceived characters (grapheme clusters).
int characterCount(const QString& text);
QString firstCharacters(const QString& text, int count);

// Base64 (RFC 4648, padded, no line breaks) of the UTF-8 bytes.
QString base64Encoded(const QString& text);
// The SHA-256 digest of the UTF-8 bytes, 64 lower-case hexadecimal digits.
QString sha256(const QString& text);
// Every character outside the URL-query set as "%XX" UTF-8 bytes; nothing
// when the text has no UTF-8 form (a lone surrogate).
std::optional<QString> percentEncoded(const QString& text);
// Every "%XX" replaced by its byte, the bytes read as UTF-8 ("+" stays);
// nothing when a "%" is not followed by two hexadecimal digits or the bytes
// are not valid UTF-8.
std::optional<QString> percentDecoded(const QString& text);
// The toggled text and whether it was lower-cased.
std::pair<QString, bool> toggledCase(const QString& text);
// Unicode category Z, LF to CR and NEL removed at both ends.
QString trimmed(const QString& text);
QString sortedLines(const QString& text);
QString uniqueLines(const QString& text);
QString reversedLines(const QString& text);
QString joinedLines(const QString& text);
QString wrapped(const QString& text, int width);
QString markdownQuote(const QString& text);
QString titleCased(const QString& text);
QString sentenceCased(const QString& text);
QString inverted(const QString& text);
QString slug(const QString& text);
QStringList urls(const QString& in);
QString wordSummary(const QString& text);
QString lineCountText(const QString& text);
// Pretty-printed with sorted keys, or "Not JSON".
QString prettifyJSON(const QString& text);
// An http/https link without user, fragment and tracking query items; empty
// when the text is no such link.
QString cleaned(const QString& text);

const QStringList& passphraseWords();
// `count` words drawn uniformly from `words` with the system's secure random
// source, joined by "-".
QString passphrase(const QStringList& words, int count);

// Whether a clipboard type marks its item as private: concealed, transient,
// auto-generated, password or sensitive content, or a password manager's own
// type. Compared in lower case, as a fragment of the type.
bool isPrivateClipboardType(const QString& mimeType);

} // namespace pierlane::utilityText
