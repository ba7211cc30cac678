#pragma once

// Reading the files of a drag dropped on the notch. X11 drags carry them as a
// "text/uri-list" body, one URL per line: lines end with CRLF (a bare LF is
// taken too), lines starting with '#' are comments, blank lines carry
// nothing.
//
// A drop is taken whole or not at all: 1 to 12 entries, each at most 16,384
// bytes, each an absolute file URL of this machine (no host, or
// "localhost"). A file URL naming another host would otherwise be read as a
// local path of a different file, so it refuses the drop like any other URL.
// Only the start of a body is read: at most 13 entries within 256 KiB.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane::NotchFileDrop {

inline const QString uriListType = QStringLiteral("text/uri-list");
inline constexpr int maximumItems = 12;
inline constexpr int maximumItemBytes = 16384;
// Thirteen entries of the longest length with their line ends fit with room
// for comments.
inline constexpr qsizetype maximumBodyBytes = 256 * 1024;

// The file URLs of a dropped body in order, or nothing when the drop is
// refused whole.
std::optional<QList<QUrl>> droppedFileURLs(const QByteArray& uriList);
// Whether a body names at least one local file among its first entries.
bool offersFileURL(const QByteArray& uriList);
// One entry as a local file URL without host, or nothing.
std::optional<QUrl> localFileURL(const QByteArray& entry);

} // namespace pierlane::NotchFileDrop
