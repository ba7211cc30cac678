#pragma once

// Plain writes to an open file descriptor, and the owner that closes one.

#include <QByteArray>

#include <utility>

namespace pierlane {

// Owns an open descriptor and closes it when it goes out of scope or is
// replaced; -1 holds none.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~OwnedDescriptor() { reset(); }
    OwnedDescriptor(OwnedDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes the descriptor held, then holds `fd`.
    void reset(int fd = -1);

private:
    int m_fd;
};

} // namespace pierlane

namespace pierlane::FileDescriptor {

// Writes all of `bytes` to `fd`, going on after short writes and interrupted
// calls. False on the first real failure, with errno in `error` when given;
// a write that takes no byte at all is a failure too (EIO), never a loop.
bool writeAll(int fd, const QByteArray& bytes, int* error = nullptr);
bool writeAll(int fd, const char* data, qsizetype size, int* error = nullptr);

} // namespace pierlane::FileDescriptor
