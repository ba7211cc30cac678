#pragma once

// The network session of the lyrics lookups: nothing written to disk, no
// cookies, no response cache, at most two connections per host, every
// transfer given up after a time-out and refused once its body passes the cap.

#include "music/LyricsService.h"

namespace pierlane::LyricsNetwork {

inline constexpr int connectionsPerHost = 2;

// A transport over one shared session of the calling (main) thread, created
// on first use. `timeoutMs` and `byteCap` are fixed by the first caller.
LyricsTransport transport(int timeoutMs = 8000, qsizetype byteCap = 2'000'000);

// A transport over a session of its own (tests give their own limits).
LyricsTransport privateTransport(QObject* owner, int timeoutMs, qsizetype byteCap);

} // namespace pierlane::LyricsNetwork
