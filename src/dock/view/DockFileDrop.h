#pragma once

// Reading the files of a drag: X11 drags carry them as a "text/uri-list"
// body, one URL per line. Lines end with CRLF (a bare LF is taken too),
// lines starting with '#' are comments, blank lines carry nothing.
//
// A URL counts as a local file when its scheme is "file" and its host is
// empty, "localhost" or this machine's own name; such URLs come back with
// the host removed, so that the shelf sees one form per file. Any other host
// names a file on another machine.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QMimeData;

namespace pierlane::DockFileDrop {

inline const QString uriListType = QStringLiteral("text/uri-list");
// Entries read from one drop; the shelf takes at most 12, so one entry more
// is enough to refuse an oversized drop as a whole.
inline constexpr int maximumEntries = 13;
// Bytes one entry may take.
inline constexpr int maximumEntryBytes = 16384;

// The URL lines of a body in order, comments and blank lines left out, at
// most `limit` of them (none: all).
QList<QByteArray> entries(const QByteArray& uriList, std::optional<int> limit = std::nullopt);

// The local file URL (host removed) an entry names, or nothing: not a URL,
// another scheme, or a file on another host.
std::optional<QUrl> localFileURL(const QByteArray& entry);

// Whether a drag offers at least one local file; other entries are ignored.
bool offersFiles(const QMimeData& data);

// The files of a drop in order, or nothing when the drop is refused whole:
// no entry; among the first 13 entries one is longer than 16384 bytes, is no
// URL, is no local file URL, or names a folder (found by looking at the file
// system, symbolic links followed, whatever the URL's form). Entries after
// the 13th are not read.
std::optional<QList<QUrl>> droppedFiles(const QByteArray& uriList);
std::optional<QList<QUrl>> droppedFiles(const QMimeData& data);

} // namespace pierlane::DockFileDrop
