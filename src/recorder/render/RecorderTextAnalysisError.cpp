/*
 * Gives the text scan's error its raw name, its list of cases and its user-facing sentence, and
 * wraps it in an exception that carries that sentence as UTF-8.
 */
#include "recorder/render/RecorderTextAnalysisError.h"

namespace pierlane {

QString rawValue(RecorderTextAnalysisError error)
{
    switch (error) {
    case RecorderTextAnalysisError::timeLimit: return QStringLiteral("timeLimit");
    }
    // Reached only by a value outside the enumerators; the string is then null.
    return {};
}

template <> std::optional<RecorderTextAnalysisError> fromRawValue<RecorderTextAnalysisError>(const QString& raw)
{
    return caseWithRawValue<RecorderTextAnalysisError>(raw);
}

template <> const std::vector<RecorderTextAnalysisError>& allCases<RecorderTextAnalysisError>()
{
    static const std::vector<RecorderTextAnalysisError> cases{RecorderTextAnalysisError::timeLimit};
    return cases;
}

QString message(RecorderTextAnalysisError error)
{
    switch (error) {
    case RecorderTextAnalysisError::timeLimit:
        return QStringLiteral("Text scan reached its 12-second limit. Try a shorter clip.");
    }
    return {};
}

// The bytes are stored as a member because what() returns a pointer into them, which has to stay
// valid as long as the exception.
RecorderTextAnalysisException::RecorderTextAnalysisException(RecorderTextAnalysisError error)
    : m_error(error)
    , m_what(message(error).toUtf8())
{
}

} // namespace pierlane
