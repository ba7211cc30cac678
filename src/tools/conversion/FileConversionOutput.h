#pragma once

// The one writer of every file the converter makes, and of the documents the
// presentation conversion and the batch workflows make: a private temporary
// file (".pierlane-conversion-XXXXXX", mode 0600) inside the destination
// folder takes bytes only up to a fixed cap and is then published under the
// preferred name or its first free numbered variant (stem.n.ext) by a hard
// link (NumberedPublish), so nothing is ever replaced, truncated or renamed
// over, and no reader sees a partial file under a published name. The
// temporary name is removed when the writer goes, published or not; the
// temporary files of writers whose process was killed are cleared from the
// folder when the next writer is made there (once a minute old, see
// AtomicFile::removeStaleStaging).
//
// One writer per output, used by one thread at a time: created, written
// (append() or an encoder over device()), published at most once, released.
// The writer follows the cancellation it was made with: before each system
// write, after append() and before each name is tried.

#include "tools/conversion/FileConversionValues.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <memory>

namespace pierlane {

class TaskCancellation;

class FileConversionOutput {
public:
    // The temporary file's name without the six letters or digits that make
    // it unique.
    static constexpr QByteArrayView temporaryPrefix = ".pierlane-conversion-";

    // What a step of the writer ends with when it has no value of its own.
    using Done = FileConversionOutcome<std::monostate>;

    // A writer in the local folder `directory` that holds at most `limit`
    // bytes (taken as given; callers pass a checked value). saveFailed when
    // the temporary file cannot be made there; nothing is then left behind.
    static FileConversionOutcome<std::unique_ptr<FileConversionOutput>>
    create(const QString& directory, qint64 limit, const TaskCancellation* cancellation = nullptr);

    ~FileConversionOutput();
    FileConversionOutput(const FileConversionOutput&) = delete;
    FileConversionOutput& operator=(const FileConversionOutput&) = delete;

    // Writes all of `data` at the end. saveFailed when not all of it was
    // written (the cap reached, a write refused); the cancellation when the
    // work was given up.
    Done append(const QByteArray& data);

    // A device for encoders that write as they go, open for reading and
    // writing and seekable (some encoders go back to fill in offsets): each
    // write goes through the same bounded write at the device's position
    // and fails whole (answers -1) when it was refused. Encoders do not tell
    // a short write apart, so their caller reads exceededLimit() and
    // failed() afterwards. Owned by the writer.
    QIODevice* device();

    // Flushes the file to disk and gives it the preferred name `preferred`
    // (a full local path) or its first free numbered variant; answers the
    // path now used. saveFailed when the flush fails, a name cannot be made
    // for another reason than being taken, or all 10,000 names are taken.
    // It does not look at the flags: callers publish only what was written
    // whole.
    FileConversionOutcome<QString> publish(const QString& preferred);

    QString temporaryPath() const { return m_temporary; }
    qint64 limit() const { return m_limit; }
    // The file's extent: the end of the furthest write request that
    // completed (appends only: the bytes they wrote).
    qint64 count() const { return m_count; }
    // Set once a request was refused because it would pass the limit.
    bool exceededLimit() const { return m_exceededLimit; }
    // Set once the system refused a write or wrote nothing.
    bool failed() const { return m_failed; }
    // What an encoder that wrote through device() ended with, as the
    // converter reports it: outputLimit once the cap refused a write, else
    // saveFailed once a write failed, else nothing.
    std::optional<FileConversionError> encoderWriteFailure() const
    {
        if (m_exceededLimit)
            return FileConversionError::outputLimit;
        if (m_failed)
            return FileConversionError::saveFailed;
        return std::nullopt;
    }

private:
    class Device;

    FileConversionOutput(int fd, QString temporary, qint64 limit, const TaskCancellation* cancellation);
    bool isCancelled() const;
    // The bounded write of `n` bytes at `offset`: all of them or, with a
    // flag set or the work given up, fewer. Nothing may reach past `limit`;
    // `count` (the file's extent) grows only by whole requests.
    qint64 write(const char* data, qint64 n, qint64 offset);

    int m_fd = -1;
    QString m_temporary;
    qint64 m_limit = 0;
    qint64 m_count = 0;
    bool m_exceededLimit = false;
    bool m_failed = false;
    const TaskCancellation* m_cancellation = nullptr;
    std::unique_ptr<Device> m_device;
};

namespace FileConversionIO {

// The whole content of the local regular file `url`, of 1 to `limit`
// bytes: localFileRequired for what is not a file URL or not a regular file
// (a folder, a FIFO: opening never waits), readFailed when it cannot be
// opened (missing, not permitted, a symbolic link at the final name) or a
// read fails, malformedImage when empty, inputLimit when larger than
// `limit` at the start or while reading. Blocking; off the main thread.
FileConversionOutcome<QByteArray> read(const QUrl& url, qint64 limit, const TaskCancellation* cancellation = nullptr);

} // namespace FileConversionIO

} // namespace pierlane
