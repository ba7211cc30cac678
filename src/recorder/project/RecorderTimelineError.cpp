/*
 * Gives each timeline failure a raw name for storage or lookup and a sentence for the user, and
 * builds the exception that carries it. The raw name, the list of cases and the sentence are three
 * separate tables, so a new enumerator needs an entry in all three.
 */
#include "recorder/project/RecorderTimelineError.h"

namespace pierlane {

// The names are spelled like the enumerators but written out by hand, so renaming an enumerator
// leaves its raw name as it was. Text that already holds a raw name depends on that spelling.
QString rawValue(RecorderTimelineError error)
{
    using E = RecorderTimelineError;
    switch (error) {
    case E::empty: return QStringLiteral("empty");
    case E::tooManyClips: return QStringLiteral("tooManyClips");
    case E::duplicateID: return QStringLiteral("duplicateID");
    case E::unknownClip: return QStringLiteral("unknownClip");
    case E::invalidRange: return QStringLiteral("invalidRange");
    case E::invalidSpeed: return QStringLiteral("invalidSpeed");
    case E::invalidPosition: return QStringLiteral("invalidPosition");
    case E::nonLocalMedia: return QStringLiteral("nonLocalMedia");
    case E::durationLimit: return QStringLiteral("durationLimit");
    case E::missingVideo: return QStringLiteral("missingVideo");
    case E::outsideSource: return QStringLiteral("outsideSource");
    case E::invalidGeometry: return QStringLiteral("invalidGeometry");
    case E::tooManyAudioTracks: return QStringLiteral("tooManyAudioTracks");
    case E::invalidMotion: return QStringLiteral("invalidMotion");
    case E::motionLimit: return QStringLiteral("motionLimit");
    case E::composition: return QStringLiteral("composition");
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer;
    // the result is then a null string.
    return {};
}

template <> std::optional<RecorderTimelineError> fromRawValue<RecorderTimelineError>(const QString& raw)
{
    return caseWithRawValue<RecorderTimelineError>(raw);
}

template <> const std::vector<RecorderTimelineError>& allCases<RecorderTimelineError>()
{
    using E = RecorderTimelineError;
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference. The order follows the declaration of the enum.
    static const std::vector<E> cases{E::empty, E::tooManyClips, E::duplicateID, E::unknownClip, E::invalidRange,
        E::invalidSpeed, E::invalidPosition, E::nonLocalMedia, E::durationLimit, E::missingVideo, E::outsideSource,
        E::invalidGeometry, E::tooManyAudioTracks, E::invalidMotion, E::motionLimit, E::composition};
    return cases;
}

// The limits in these sentences (32 scenes, 0.1 seconds, 0.25 to 4, 24 hours, 32 audio tracks) are
// plain text and not taken from constants, so a changed limit needs its sentence changed too.
QString message(RecorderTimelineError error)
{
    using E = RecorderTimelineError;
    switch (error) {
    case E::empty: return QStringLiteral("Add a scene to build a timeline.");
    case E::tooManyClips: return QStringLiteral("A timeline can contain up to 32 scenes.");
    case E::duplicateID: return QStringLiteral("Each scene must have a unique identifier.");
    case E::unknownClip: return QStringLiteral("The selected scene is no longer in this timeline.");
    case E::invalidRange: return QStringLiteral("A scene needs at least 0.1 seconds of edited video.");
    case E::invalidSpeed: return QStringLiteral("Scene speed must be between 0.25\u00D7 and 4\u00D7.");
    case E::invalidPosition: return QStringLiteral("That position is outside the timeline.");
    case E::nonLocalMedia: return QStringLiteral("Scenes must use local media files.");
    case E::durationLimit: return QStringLiteral("A timeline can be at most 24 hours long.");
    case E::missingVideo: return QStringLiteral("A scene has no video track.");
    case E::outsideSource: return QStringLiteral("A scene trim extends beyond its source video.");
    case E::invalidGeometry: return QStringLiteral("A scene has an unsupported video size or transform.");
    case E::tooManyAudioTracks: return QStringLiteral("A source can contain up to 32 audio tracks.");
    case E::invalidMotion: return QStringLiteral("A scene has invalid motion metadata.");
    case E::motionLimit: return QStringLiteral("This timeline exceeds the motion metadata limit.");
    case E::composition: return QStringLiteral("The scene tracks could not be assembled.");
    }
    return {};
}

// The sentence is converted once, here, so that what(), which is noexcept, only hands out a
// pointer to stored bytes. That pointer is good for as long as the exception lives.
RecorderTimelineException::RecorderTimelineException(RecorderTimelineError error)
    : m_error(error)
    , m_what(message(error).toUtf8())
{
}

} // namespace pierlane
