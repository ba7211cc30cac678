/*
 * Turns a render failure into its raw name and the sentence shown to the user, and builds the
 * exception that carries both the error and that sentence as bytes.
 */
#include "recorder/project/RecorderRenderError.h"

namespace pierlane {

QString RecorderRenderError::errorDescription() const
{
    switch (kind) {
    // The one sentence that uses the payload: a reason of "too long" reads "GIF export limit: too
    // long".
    case Kind::gifLimit: return QStringLiteral("GIF export limit: ") + reason;
    case Kind::invalidOptions: return QStringLiteral("The render settings contain an invalid value.");
    case Kind::unsupportedComposition: return QStringLiteral("The timeline contains unsupported video instructions.");
    case Kind::missingWebcam:
        return QStringLiteral("A webcam companion is missing or does not cover its timeline segment.");
    }
    return {};
}

QString rawValue(RecorderRenderError::Kind kind)
{
    using K = RecorderRenderError::Kind;
    switch (kind) {
    case K::gifLimit: return QStringLiteral("gifLimit");
    case K::invalidOptions: return QStringLiteral("invalidOptions");
    case K::unsupportedComposition: return QStringLiteral("unsupportedComposition");
    case K::missingWebcam: return QStringLiteral("missingWebcam");
    }
    return {};
}

template <> std::optional<RecorderRenderError::Kind> fromRawValue<RecorderRenderError::Kind>(const QString& raw)
{
    return caseWithRawValue<RecorderRenderError::Kind>(raw);
}

template <> const std::vector<RecorderRenderError::Kind>& allCases<RecorderRenderError::Kind>()
{
    using K = RecorderRenderError::Kind;
    // A new kind has to be entered here as well as in the two switches above.
    static const std::vector<K> cases{K::gifLimit, K::invalidOptions, K::unsupportedComposition, K::missingWebcam};
    return cases;
}

// m_what is made from m_error, because the parameter has already been moved from. This relies on
// m_error being declared before m_what. The bytes are kept as a member so that the pointer what()
// returns stays valid as long as the exception does.
RecorderRenderException::RecorderRenderException(RecorderRenderError error)
    : m_error(std::move(error))
    , m_what(m_error.errorDescription().toUtf8())
{
}

} // namespace pierlane
