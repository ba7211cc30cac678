#pragma once

// The two text tools of the Local utilities (Base64 decoding and time-stamp
// conversion) and the dispatcher that routes a request to its tool. Pure
// functions of their arguments: no state, any thread.

#include "tools/desk/LocalUtility.h"

#include <optional>

namespace pierlane {

class MessageDigests;
class TaskCancellation;

namespace LocalUtilityService {

// Trimming removes Unicode white space and line separators from both ends.
QString trimmed(const QString& text);

// inputLimit when the untrimmed text is over 256 KiB of UTF-8, emptyInput
// when the trimmed text is empty.
std::optional<LocalUtilityError> validateText(const QString& text);

LocalUtilityOutcome decodeBase64(const QString& text);
LocalUtilityOutcome convertTimestamp(const QString& text, LocalUtilityTimeFormat format);

// The seconds since 1970 of a trimmed ISO 8601 date and time with a zone;
// nothing when the text is not one.
std::optional<double> parseISO8601(const QString& text);

// Runs `request` through its tool; the checksum hashes with `digests`.
// `cancellation` (may be null) is asked before and after the tool, and by
// the checksum at each read.
LocalUtilityOutcome run(const LocalUtilityRequest& request, MessageDigests& digests,
    const TaskCancellation* cancellation = nullptr);

} // namespace LocalUtilityService
} // namespace pierlane
