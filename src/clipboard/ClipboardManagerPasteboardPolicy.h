#pragma once

// Every rule by which the clipboard history decides what it may look at,
// what it keeps and what a clip is. No state, no input or output; callable
// from any thread. A refusal is false or nothing, never an exception.
//
// Pasteboard types are X11 selection targets, which are MIME types: plain
// text is "text/plain" (UTF-8, as Qt reads every text target), rich text
// "text/rtf", HTML "text/html", images "image/png" and "image/tiff", a file
// list "text/uri-list" (one file URL per pasteboard item). A link and its
// name have no target every X11 program shares; they travel as "text/x-uri"
// and "text/x-uri-name" (UTF-8). Types are compared after lower-casing.

#include "clipboard/ClipboardManagerItem.h"
#include "clipboard/ClipboardManagerSnapshot.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pierlane::ClipboardManagerPasteboardPolicy {

inline const QString plainTextType = QStringLiteral("text/plain");
inline const QString linkType = QStringLiteral("text/x-uri");
inline const QString linkNameType = QStringLiteral("text/x-uri-name");
inline const QString rtfType = QStringLiteral("text/rtf");
inline const QString htmlType = QStringLiteral("text/html");
inline const QString pngType = QStringLiteral("image/png");
inline const QString tiffType = QStringLiteral("image/tiff");
inline const QString fileURLType = QStringLiteral("text/uri-list");
// Written beside everything the history copies back; a pasteboard that
// carries it is never captured.
inline const QString markerType = QStringLiteral("org.pierlane.clipboard-history");

inline constexpr qint64 representationBudget = 6291456;
inline constexpr int largestFileURLCount = 32;
inline constexpr qint64 fileURLLimit = 16384;
inline constexpr qint64 fileURLBudget = 262144;

// The types a pasteboard must offer one of, and the only ones kept.
const QSet<QString>& allowedTypes();
// Lower-cased substrings that mark a type as secret or passing.
const QStringList& blockedTypeFragments();
// Password managers, matched exactly or as a prefix followed by ".".
const QStringList& blockedSources();
// The types whose text is examined for secrets, in order.
const QStringList& textTypes();
// The non-file types a snapshot reads, in order.
const QStringList& preferredTypes();

bool allows(const QStringList& types, const std::optional<QString>& sourceBundleIdentifier);
// The part of allows() that needs no types: the source is not a password
// manager (true without a source).
bool allowsSource(const std::optional<QString>& sourceBundleIdentifier);
bool looksSensitive(const QString& text);
std::optional<QList<QUrl>> validatedFileURLs(const QStringList& strings);
bool valid(const ClipboardManagerSnapshot& snapshot);
qint64 limit(const QString& type);
std::optional<ClipboardManagerItem> item(const ClipboardManagerSnapshot& snapshot);

// SHA-256 of the kind word followed by the kind's payload, in lower-case hex.
QString fingerprint(const ClipboardManagerItem& item);

} // namespace pierlane::ClipboardManagerPasteboardPolicy
