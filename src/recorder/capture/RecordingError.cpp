/*
 * Gives each failure kind its sentence and its stable name, and finds a kind again from its name.
 * The two switches and the vector in allCases() have to be kept in step with the enum.
 * fromRawValue() searches that vector, so a kind left out of it could be written by rawValue() but
 * not read back. RecordingException carries an error along with its sentence already encoded for
 * what().
 */
#include "recorder/capture/RecordingError.h"

#include "foundation/ByteCountText.h"

namespace pierlane {

QString RecordingError::errorDescription() const
{
    // No default label, which lets compilers warn when a new kind has no sentence.
    switch (kind) {
    case Kind::writer:
        return QStringLiteral("Video could not be written: ") + detail;
    case Kind::lowDiskSpace:
        return QStringLiteral("Not enough free space to record: ") + fileStyleByteCount(available)
               + QStringLiteral(" free, at least ") + fileStyleByteCount(needed)
               + QStringLiteral(" needed. Free up space or pick another folder.");
    case Kind::kept:
        return QStringLiteral("The video could not be moved to the chosen folder. Your recording was kept at ")
               + url.path() + QStringLiteral(".");
    case Kind::targetGone:
        return QStringLiteral("The selected display or window is no longer available. Refresh sources and choose again.");
    case Kind::privacyUnavailable:
        return QStringLiteral("PierLane could not establish application exclusion. Capture was not started.");
    case Kind::invalidDimensions:
        return QStringLiteral("The selected source has an unsupported capture size.");
    case Kind::empty:
        return QStringLiteral(
            "No complete video frames were captured. Check the source and Screen Recording permission.");
    case Kind::save:
        return QStringLiteral("The video could not be saved. Check available disk space and folder access.");
    case Kind::invalidTrim:
        return QStringLiteral("Choose a finite trim range of at least 0.1 seconds within the video.");
    }
    // Reached only by a value outside the enumerators. It gives the same sentence as `save`, so
    // the result is not empty even then.
    return QStringLiteral("The video could not be saved. Check available disk space and folder access.");
}

QString rawValue(RecordingError::Kind kind)
{
    using Kind = RecordingError::Kind;
    switch (kind) {
    case Kind::writer: return QStringLiteral("writer");
    case Kind::lowDiskSpace: return QStringLiteral("lowDiskSpace");
    case Kind::kept: return QStringLiteral("kept");
    case Kind::targetGone: return QStringLiteral("targetGone");
    case Kind::privacyUnavailable: return QStringLiteral("privacyUnavailable");
    case Kind::invalidDimensions: return QStringLiteral("invalidDimensions");
    case Kind::empty: return QStringLiteral("empty");
    case Kind::save: return QStringLiteral("save");
    case Kind::invalidTrim: return QStringLiteral("invalidTrim");
    }
    // A value that is no enumerator gets a null string, which equals none of the names above.
    return {};
}

template <> std::optional<RecordingError::Kind> fromRawValue<RecordingError::Kind>(const QString& raw)
{
    // The match is exact and case-sensitive: "lowDiskSpace" gives its kind, while "LowDiskSpace"
    // or an empty text gives nothing.
    for (RecordingError::Kind kind : allCases<RecordingError::Kind>()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

template <> const std::vector<RecordingError::Kind>& allCases<RecordingError::Kind>()
{
    using Kind = RecordingError::Kind;
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference.
    static const std::vector<Kind> cases{
        Kind::writer,           Kind::lowDiskSpace, Kind::kept, Kind::targetGone, Kind::privacyUnavailable,
        Kind::invalidDimensions, Kind::empty,       Kind::save, Kind::invalidTrim,
    };
    return cases;
}

// The text is made from m_error, not from the moved-from parameter, so m_error has to stay
// declared before m_what. Storing the bytes lets the noexcept what() return a pointer that is
// valid as long as the exception lives.
RecordingException::RecordingException(RecordingError error)
    : m_error(std::move(error))
    , m_what(m_error.errorDescription().toUtf8())
{
}

} // namespace pierlane
