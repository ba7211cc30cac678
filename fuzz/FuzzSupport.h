#pragma once

// Shared by the fuzz targets: the input as Qt bytes, and a check that stops
// the run (libFuzzer then keeps the input) when a parser breaks a promise.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pierlane::fuzz {

inline QByteArray inputBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

[[noreturn]] inline void broken(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace pierlane::fuzz

#define PIERLANE_FUZZ_CHECK(condition)                                                                                 \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::pierlane::fuzz::broken(#condition, __FILE__, __LINE__);                                                  \
    } while (false)
