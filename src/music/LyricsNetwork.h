#pragma once

// The network session of the lyrics lookups: nothing written to disk, no
// cookies, no response cache, at most two connections per host, every
// transfer given up after a time-out and refused once its body passes the cap.

#include "music/LyricsService.h"

#include <memory>

class QObject;

namespace pierlane {
class HttpTransport;
}

namespace pierlane::LyricsNetwork {

inline constexpr int connectionsPerHost = 2;

// A transport over a session of the calling (main) thread through `http`,
// owned by `owner`; once `owner` is gone every request fails at once.
LyricsTransport transport(std::shared_ptr<HttpTransport> http, QObject* owner, int timeoutMs = 8000,
                          qsizetype byteCap = 2'000'000);

} // namespace pierlane::LyricsNetwork
