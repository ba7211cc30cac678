#pragma once

// An exclusive advisory lock on a lock file (flock), shared by every process
// that opens the same file. The lock is tried, never waited for, and it is
// released when the object goes away. The descriptor is not inherited by
// child processes, so a helper started while the lock is held does not keep
// it.

#include <QString>

namespace pierlane {

class FileLock {
public:
    enum class Status {
        locked,      // this object holds the lock
        busy,        // another holder has it
        unavailable, // the lock file could not be opened or locked
    };

    // Opens `path` for reading and writing (creating it with mode 0600, never
    // through a symbolic link) and takes the lock without waiting.
    static FileLock tryExclusive(const QString& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Unlocks and closes.
    ~FileLock();

    Status status() const { return m_status; }
    bool isLocked() const { return m_status == Status::locked; }
    // Why the lock is not held (empty when it is).
    const QString& error() const { return m_error; }

private:
    FileLock(int fd, Status status, QString error);
    void release();

    int m_fd = -1;
    Status m_status = Status::unavailable;
    QString m_error;
};

} // namespace pierlane
