/*
 * Builds the errors of the project model and their sentences. Each factory sets the kind, fills
 * the payload that belongs to it and ends with described(), which stores the finished sentence as
 * UTF-8. The payload fields that a kind does not use keep their defaults, which lets equality
 * compare all of them without looking at the kind.
 */
#include "recorder/project/RecorderProjectError.h"

namespace pierlane {

RecorderProjectError::RecorderProjectError(Kind kind)
    : m_kind(kind)
{
}

// Must run after the payload is set, since the sentence is built from it. The bytes are stored
// because what() returns a bare pointer, which has to stay valid after the call. A factory that
// left this out would give an empty what().
RecorderProjectError RecorderProjectError::described()
{
    m_what = errorDescription().toUtf8();
    return *this;
}

RecorderProjectError RecorderProjectError::unsupportedVersion(qint64 version)
{
    RecorderProjectError error(Kind::unsupportedVersion);
    error.m_version = version;
    return error.described();
}

RecorderProjectError RecorderProjectError::invalid(const QString& what)
{
    RecorderProjectError error(Kind::invalid);
    error.m_text = what;
    return error.described();
}

// Shares the text field with invalid(); the kind keeps the two apart, so the same phrase in both
// gives unequal errors.
RecorderProjectError RecorderProjectError::limit(const QString& which)
{
    RecorderProjectError error(Kind::limit);
    error.m_text = which;
    return error.described();
}

RecorderProjectError RecorderProjectError::missingMedia(const QList<RecorderProjectMissingMedia>& media)
{
    RecorderProjectError error(Kind::missingMedia);
    error.m_media = media;
    return error.described();
}

RecorderProjectError RecorderProjectError::unknownClip(const QUuid& clip)
{
    RecorderProjectError error(Kind::unknownClip);
    error.m_clip = clip;
    return error.described();
}

RecorderProjectError RecorderProjectError::io(qint32 errorNumber)
{
    RecorderProjectError error(Kind::io);
    error.m_errorNumber = errorNumber;
    return error.described();
}

RecorderProjectError RecorderProjectError::unsafeURL()
{
    RecorderProjectError error(Kind::unsafeURL);
    return error.described();
}

RecorderProjectError RecorderProjectError::sourceOverwrite()
{
    RecorderProjectError error(Kind::sourceOverwrite);
    return error.described();
}

// Only some payloads appear in the sentence: limit with "clips" reads "The recorder project
// exceeds the clips limit.", while the error number and the clip's id are left out and have to be
// read through their accessors.
QString RecorderProjectError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unsupportedVersion:
        return QStringLiteral("Recorder project version %1 is not supported.").arg(m_version);
    case Kind::invalid:
        return QStringLiteral("The recorder project has invalid %1.").arg(m_text);
    case Kind::limit:
        return QStringLiteral("The recorder project exceeds the %1 limit.").arg(m_text);
    case Kind::missingMedia:
        return QStringLiteral("Relink %1 unavailable media reference(s).").arg(m_media.size());
    case Kind::unknownClip:
        return QStringLiteral("The clip to relink is no longer in this project.");
    case Kind::io:
        return QStringLiteral("The recorder project file could not be read or written.");
    case Kind::unsafeURL:
        return QStringLiteral("Choose a local file with a safe media reference.");
    case Kind::sourceOverwrite:
        return QStringLiteral("A recorder project cannot replace source media.");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// The stored sentence is not compared, as it follows from the kind and the payload.
bool operator==(const RecorderProjectError& a, const RecorderProjectError& b)
{
    return a.m_kind == b.m_kind && a.m_version == b.m_version && a.m_text == b.m_text && a.m_media == b.m_media
        && a.m_clip == b.m_clip && a.m_errorNumber == b.m_errorNumber;
}

} // namespace pierlane
