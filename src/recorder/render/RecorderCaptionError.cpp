/*
 * Turns each caption failure into two texts, an identifier and a sentence for the user, and wraps
 * it as a throwable exception. Identifiers, case list and sentences are three separate tables over
 * the same enum, so a new case needs an entry in each. The exception takes its sentence from
 * message() when it is built, so what() and errorDescription() carry the same words.
 */
#include "recorder/render/RecorderCaptionError.h"

namespace pierlane {

QString rawValue(RecorderCaptionError error)
{
    using E = RecorderCaptionError;
    // No default label, so a compiler that warns about unhandled enum values can point at a case
    // left out here.
    switch (error) {
    case E::invalidTiming: return QStringLiteral("invalidTiming");
    case E::invalidText: return QStringLiteral("invalidText");
    case E::tooManyCaptions: return QStringLiteral("tooManyCaptions");
    case E::fileTooLarge: return QStringLiteral("fileTooLarge");
    case E::invalidSRT: return QStringLiteral("invalidSRT");
    case E::noAudio: return QStringLiteral("noAudio");
    case E::silentAudio: return QStringLiteral("silentAudio");
    case E::durationLimit: return QStringLiteral("durationLimit");
    case E::decodeFailed: return QStringLiteral("decodeFailed");
    case E::bufferLimit: return QStringLiteral("bufferLimit");
    case E::onDeviceUnavailable: return QStringLiteral("onDeviceUnavailable");
    case E::missingUsageDescription: return QStringLiteral("missingUsageDescription");
    case E::permissionDenied: return QStringLiteral("permissionDenied");
    case E::timedOut: return QStringLiteral("timedOut");
    case E::noSpeech: return QStringLiteral("noSpeech");
    case E::recognitionFailed: return QStringLiteral("recognitionFailed");
    }
    // Reached only by a number cast to the enum that names no case; the answer is then a null
    // string.
    return {};
}

template <> std::optional<RecorderCaptionError> fromRawValue<RecorderCaptionError>(const QString& raw)
{
    return caseWithRawValue<RecorderCaptionError>(raw);
}

template <> const std::vector<RecorderCaptionError>& allCases<RecorderCaptionError>()
{
    using E = RecorderCaptionError;
    // In the enum's declaration order. The compiler does not check this list, so a case left out
    // goes unnoticed. The static is built once, on first use, even with several threads calling.
    static const std::vector<E> cases{E::invalidTiming, E::invalidText, E::tooManyCaptions, E::fileTooLarge,
        E::invalidSRT, E::noAudio, E::silentAudio, E::durationLimit, E::decodeFailed, E::bufferLimit,
        E::onDeviceUnavailable, E::missingUsageDescription, E::permissionDenied, E::timedOut, E::noSpeech,
        E::recognitionFailed};
    return cases;
}

QString message(RecorderCaptionError error)
{
    using E = RecorderCaptionError;
    // The limits in these sentences are plain text and must change together with the constants in
    // RecorderCaptionFile: 24 hours is kLatestTime (86,400 s / 3,600), 2,000 captions is
    // kMostBlocks, and 2 MB is mostBytes (2 x 1,024 x 1,024 = 2,097,152).
    switch (error) {
    case E::invalidTiming: return QStringLiteral("Caption times must be finite, increasing, and within 24 hours.");
    case E::invalidText:
        return QStringLiteral(
            "Each caption needs text, at most 2,000 characters, without blank lines or control characters.");
    case E::tooManyCaptions: return QStringLiteral("Use at most 2,000 captions.");
    case E::fileTooLarge: return QStringLiteral("The subtitle file exceeds the 2 MB limit.");
    case E::invalidSRT:
        return QStringLiteral("This is not valid SRT. Use numbered captions and HH:MM:SS,mmm timestamps.");
    case E::noAudio: return QStringLiteral("This recording has no audio. Add captions manually or import SRT.");
    case E::silentAudio: return QStringLiteral("No audible audio was found. Add captions manually or import SRT.");
    case E::durationLimit:
        return QStringLiteral(
            "Local captions support recordings up to 10 minutes. Use a shorter timeline or import SRT.");
    case E::decodeFailed: return QStringLiteral("The recording\u2019s audio could not be read. You can still import SRT.");
    case E::bufferLimit:
        return QStringLiteral("The audio exceeds the local caption processing limits. Import SRT instead.");
    case E::onDeviceUnavailable:
        return QStringLiteral("On-device speech is unavailable for this language on this computer. Try another language, "
                              "add captions, or import SRT.");
    case E::missingUsageDescription:
        return QStringLiteral(
            "This app is missing its speech permission description. Add captions manually or import SRT.");
    case E::permissionDenied:
        return QStringLiteral("Speech recognition permission is unavailable. Add captions manually or import SRT.");
    case E::timedOut:
        return QStringLiteral("Local caption generation timed out. Try a shorter recording or import SRT.");
    case E::noSpeech: return QStringLiteral("No speech was recognized. Add captions manually or import SRT.");
    case E::recognitionFailed:
        return QStringLiteral("Local speech recognition failed. Your existing captions have not been replaced.");
    }
    return {};
}

// what() returns a bare pointer, so the UTF-8 bytes are kept in the exception; a temporary made
// inside what() would be gone on return.
RecorderCaptionException::RecorderCaptionException(RecorderCaptionError error)
    : m_error(error)
    , m_what(message(error).toUtf8())
{
}

} // namespace pierlane
