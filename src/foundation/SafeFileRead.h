#pragma once

// Reading a file that someone else may have put in our way: only a regular
// file is read, a symbolic link at the final name is refused, opening never
// blocks (a FIFO or device is refused instead of waited on), and a file larger
// than the caller's limit is refused rather than read in part.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pierlane::SafeFileRead {

inline constexpr qint64 oneMebibyte = 1024 * 1024;

// The whole content of the regular file at `path`, or nothing when it is
// missing, not a regular file, a symbolic link, larger than `maxBytes` or
// unreadable; `error` (when given) receives the reason.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error = nullptr);

// How a read of an open descriptor to its end went.
enum class DescriptorRead {
    read,     // every byte up to the end is in `bytes`
    tooLarge, // the bytes would pass the limit (the file grew or is larger)
    failed,   // a read failed; `error` holds errno
};

// Reads the open descriptor `fd` from its position to its end in chunks of
// 16 KiB, repeating interrupted reads, and stops before `bytes` would hold
// more than `maxBytes`. `expectedSize` only reserves room.
DescriptorRead readToEnd(int fd, qint64 maxBytes, qint64 expectedSize, QByteArray& bytes, int& error);

} // namespace pierlane::SafeFileRead
