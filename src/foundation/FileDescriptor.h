#pragma once

// Plain writes to an open file descriptor.

#include <QByteArray>

namespace pierlane::FileDescriptor {

// Writes all of `bytes` to `fd`, going on after short writes and interrupted
// calls. False on the first real failure, with errno in `error` when given.
bool writeAll(int fd, const QByteArray& bytes, int* error = nullptr);

} // namespace pierlane::FileDescriptor
