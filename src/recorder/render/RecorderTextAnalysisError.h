#pragma once

// The one failure of its own a text scan has: it ran out of time.

#include "foundation/RawValue.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace pierlane {

enum class RecorderTextAnalysisError {
    timeLimit,
};

QString rawValue(RecorderTextAnalysisError error);
template <> std::optional<RecorderTextAnalysisError> fromRawValue<RecorderTextAnalysisError>(const QString& raw);
template <> const std::vector<RecorderTextAnalysisError>& allCases<RecorderTextAnalysisError>();

// The user-facing message (its error description).
QString message(RecorderTextAnalysisError error);

inline size_t qHash(RecorderTextAnalysisError error, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(error), seed);
}

// The thrown form.
class RecorderTextAnalysisException : public std::exception {
public:
    explicit RecorderTextAnalysisException(RecorderTextAnalysisError error);

    RecorderTextAnalysisError error() const { return m_error; }
    QString errorDescription() const { return message(m_error); }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    RecorderTextAnalysisError m_error;
    QByteArray m_what;
};

} // namespace pierlane
