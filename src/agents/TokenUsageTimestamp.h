#pragma once

// The internet date-time form of the agents' log time stamps
// ("2026-03-01T12:34:56.789Z", "2026-03-01T14:34:56+02:00"): a full date, "T",
// a full time with optional fractional seconds and a time zone designator.
// Read by hand: QDateTime's ISO reader also takes forms without a zone, which
// would silently become local time.

#include <QDateTime>

#include <optional>
#include <string_view>

namespace pierlane::TokenUsageTimestamp {

// The point in time, in UTC, with the fraction kept to the millisecond
// (further digits are cut off, never rounded up into the next second); nothing
// for any other text or an impossible date or time.
std::optional<QDateTime> parse(std::string_view text);

} // namespace pierlane::TokenUsageTimestamp
