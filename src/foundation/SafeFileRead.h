#pragma once

// Reading a file that someone else may have put in our way: only a regular
// file is read, a symbolic link at the final name is refused, opening never
// blocks (a FIFO or device is refused instead of waited on), and a file larger
// than the caller's limit is refused rather than read in part.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pierlane {
class TaskCancellation;
}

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

// How a bounded read of one outside file ended, for callers that answer
// each case with a sentence of their own.
enum class BoundedRead {
    read,       // every byte is in `bytes`
    unopenable, // missing, not permitted, or a symbolic link at the final name
    notRegular, // a folder, FIFO, device or socket, or the descriptor could not be examined
    empty,      // a regular file of no bytes
    tooLarge,   // larger than the limit, at the start or while reading
    failed,     // a read failed
    cancelled,  // given up between two chunks
};

// Bytes read per chunk by readBounded; cancellation is asked before each.
inline constexpr qint64 boundedReadChunk = 65'536;

// The whole regular file at `path`, of 1 to `limit` bytes, into `bytes`:
// opened read-only, without waiting and without following a symbolic link
// at the final name; its kind and size taken from the open descriptor (so it
// cannot be swapped between the check and the read); read in chunks of
// boundedReadChunk with `cancellation` (when given) asked before each and
// the total held under the limit (the file may grow meanwhile).
BoundedRead readBounded(const QString& path, qint64 limit, QByteArray& bytes,
                        const TaskCancellation* cancellation = nullptr);

} // namespace pierlane::SafeFileRead
