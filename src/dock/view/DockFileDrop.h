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
// Bytes of a body read at most: thirteen entries of the longest length with
// their line ends (13 × 16386 = 213,018 bytes) fit with room to spare for
// comments. A body can be as large as its source likes; reading stops here.
inline constexpr qsizetype maximumBodyBytes = 256 * 1024;

// What reading the start of a body found.
struct EntryScan {
    QList<QByteArray> entries; // the URL lines in order, comments and blank lines left out
    qsizetype consumed = 0;    // bytes of the body looked at
    // Reading stopped at maximumBodyBytes, before the body's end and before
    // the entry limit: more entries may follow unread.
    bool cut = false;
};

// Reads the URL lines of a body in order until `limit` of them are found
// (none: no limit), the body ends, or maximumBodyBytes are read; a line not
// ended within those bytes is not taken.
EntryScan scanEntries(const QByteArray& uriList, std::optional<int> limit = std::nullopt);

// The URL lines scanEntries finds.
QList<QByteArray> entries(const QByteArray& uriList, std::optional<int> limit = std::nullopt);

// The local file URL (host removed) an entry names, or nothing: not a URL,
// another scheme, a file on another host, or a path that is not a non-empty
// absolute local path once decoded (such as "file://///data").
std::optional<QUrl> localFileURL(const QByteArray& entry);

// Whether a drag offers at least one local file among its first 13 entries
// within maximumBodyBytes; other entries are ignored. Cheap enough for every
// drag that enters: nothing beyond those bytes is looked at.
bool offersFiles(const QMimeData& data);

// The files of a drop in order, or nothing when the drop is refused whole:
// no entry; among the first 13 entries one is longer than 16384 bytes, is no
// URL, is no local file URL, or names a folder (found by looking at the file
// system, symbolic links followed, whatever the URL's form); or the first
// maximumBodyBytes end before the body and before a 13th entry, so that the
// drop cannot be read whole. Entries after the 13th are not read.
std::optional<QList<QUrl>> droppedFiles(const QByteArray& uriList);
std::optional<QList<QUrl>> droppedFiles(const QMimeData& data);

} // namespace pierlane::DockFileDrop
