#pragma once

// Which URLs a recorder project accepts at all: plain local file URLs with a
// clean absolute path, so that a document can never point the editor at a
// remote resource, a relative escape or a path the file system would read
// differently. Also whether a medium lies inside a document's folder, and the
// way back from a stored relative reference to a file URL. These rules look
// only at the URL and never touch the file system.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace pierlane::RecorderProjectPaths {

// Returns when `url` is a plain local file URL with a clean absolute path;
// throws RecorderProjectError::unsafeURL otherwise.
void validateLocal(const QUrl& url);

// Whether `url` lies strictly below `folder` (both standardized and
// normalized first); a URL equal to the folder is not contained.
bool contains(const QUrl& url, const QUrl& folder);

// The file URL a stored reference names: an absolute file URL as it is
// (once it passes validateLocal), or a relative reference resolved against
// the folder of `documentURL`. Throws RecorderProjectError::unsafeURL.
QUrl decodedReference(const QString& reference, const QUrl& documentURL);

// The folder of a document (its URL without the last path component) and
// that last component.
QUrl folderOf(const QUrl& url);
QString lastComponent(const QUrl& url);

// The (percent-decoded) path split at "/" with empty pieces dropped.
QStringList pathComponents(const QUrl& url);

// The URL with "." and ".." pieces of its path resolved and repeated "/"
// folded, as a file URL of that path; other URLs unchanged.
QUrl standardized(const QUrl& url);

} // namespace pierlane::RecorderProjectPaths
