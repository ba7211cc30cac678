#pragma once

// The file side of the Local utilities: which files the checksum may read,
// the streaming SHA-256 of one of them, and writing a result to a new file
// that never replaces an existing one.

#include "tools/desk/LocalUtility.h"

#include <functional>
#include <optional>

namespace pierlane {

class MessageDigests;
class TaskCancellation;

namespace LocalUtilityFileIO {

// Whether a file system of statfs type `type` keeps its files on this
// machine. Network file systems, FUSE (whose backing may be anywhere) and
// every type not known here count as not local.
bool isLocalFileSystemType(qint64 type);

// The statfs type of the file system holding `path`; nothing with errno set
// when it cannot be read. Tests hand in their own.
using FileSystemTypeReader = std::function<std::optional<qint64>(const QByteArray& path)>;
std::optional<qint64> statfsType(const QByteArray& path);

// The SHA-256 of the local regular file `file` (a file URL), computed with
// `digests` and compared with `expected` when that is not blank. `limit` is
// the largest size read, in 1 to 256 MiB. `cancellation` (may be null) is
// asked before each read.
LocalUtilityOutcome checksum(const QUrl& file, const QString& expected, qint64 limit, MessageDigests& digests,
    const TaskCancellation* cancellation = nullptr, const FileSystemTypeReader& fileSystemType = statfsType);

// Writes `text` as UTF-8 to the new file `destination` (a file URL) through
// a private temporary file in its folder; an existing file is never
// replaced. Answers nothing on success, else the failure (saveFailed, a
// cancellation, or the file system's words about the folder).
std::optional<LocalUtilityOutcome> save(const QString& text, const QUrl& destination,
    const TaskCancellation* cancellation = nullptr, const FileSystemTypeReader& fileSystemType = statfsType);

} // namespace LocalUtilityFileIO
} // namespace pierlane
