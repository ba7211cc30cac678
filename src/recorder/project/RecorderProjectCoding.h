#pragma once

// A project becomes the bytes of a project document for a given location,
// and such bytes become a checked project again. Both directions enforce the
// same hard limits (2 MiB, 20,000 JSON values, 16 levels of nesting, 4,096
// bytes per string and 524,288 for all of them), so that a hostile file is
// refused before it is decoded and an oversized project before it is
// written. Media inside the document's folder are stored as paths relative to
// it, so a project folder can move together with its media; on reading,
// every reference must name a safe local file.
//
// As written the document is compact JSON with the keys of every object in
// ascending order, a solidus inside a string written as "\/".

#include "recorder/project/RecorderProject.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane::RecorderProjectCoding {

inline constexpr qsizetype maximumBytes = 2 * 1024 * 1024;
inline constexpr qsizetype maximumNodes = 20000;
inline constexpr int maximumDepth = 16;
inline constexpr qsizetype maximumStringBytes = 4096;
inline constexpr qsizetype maximumTextBytes = 512 * 1024;

// The document that will be stored at `documentURL`. Throws the project's
// check, limit("file size"), limit("JSON nodes"), limit("text"), unsafeURL.
QByteArray encode(const RecorderProject& project, const QUrl& documentURL);

// The project of a document read from `documentURL`. Throws the limits and
// invalid("JSON nesting"), invalid("document"), the parser's and decoder's
// own errors (JsonDecodeError), unsupportedVersion, unsafeURL and the
// project's check.
RecorderProject decode(const QByteArray& data, const QUrl& documentURL);

// The steps, open to the tests and the fuzzer.

// The bounded parse: a pre-scan of the raw bytes for the size, nesting and
// value bounds, then the parser, then the walk of the tree.
QJsonObject boundedObject(const QByteArray& data);
// Walks one parsed value, counting every value (keys included) in `nodes`
// and the UTF-8 bytes of every string in `textBytes`.
void checkTree(const QJsonValue& value, qsizetype& nodes, qsizetype& textBytes);

// Applies `transform` to every media reference of the document tree, in
// the order scenes, webcam file, background, audio, annotations, webcam
// pieces. Null stays; a reference that is neither a string nor null is
// unsafeURL.
void mapReferences(QJsonObject& tree, const std::function<QString(const QString&)>& transform);

// One path component of a relative reference: letters, marks and numbers of
// any script and "-._~" kept, every other character's UTF-8 bytes written
// as "%" and two upper-case hexadecimal digits.
QString encodedComponent(const QString& component);

// The reference stored for the medium `reference` (a URL's text) in a
// document at `documentURL`: relative when it lies below the document's
// folder and reads back to the very same file, else unchanged.
QString storedReference(const QString& reference, const QUrl& documentURL);

// Compact JSON text with sorted keys, or nothing once it would pass
// `maximumOutput` bytes. Throws invalid("number") for a number JSON cannot
// hold.
std::optional<QByteArray> sortedCompact(const QJsonValue& value, qsizetype maximumOutput = maximumBytes);

} // namespace pierlane::RecorderProjectCoding
