#pragma once

// Builds checked by AddressSanitizer start a child of our own program several
// times slower than a normal build (about 2 s against 0.25 s for the media
// helper). Limits meant to catch a hung child are stretched by this factor
// there, so that a slow start is not taken for a hang; normal builds keep
// their limits exactly.

namespace pierlane::Instrumentation {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr double childTimeScale = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr double childTimeScale = 4;
#else
inline constexpr double childTimeScale = 1;
#endif
#else
inline constexpr double childTimeScale = 1;
#endif

} // namespace pierlane::Instrumentation
