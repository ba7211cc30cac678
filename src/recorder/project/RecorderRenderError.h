#pragma once

// The one error of the recorder's render values: every check of a drawn or
// mixed value refuses with invalidOptions, without saying which field; the
// renderer and the export raise the other cases for their own failures.

#include "foundation/RawValue.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace pierlane {

struct RecorderRenderError {
    enum class Kind {
        gifLimit,               // the export refused a GIF; the reason travels as the payload
        invalidOptions,         // a render value broke one of its bounds
        unsupportedComposition, // the timeline could not become drawing instructions or a frame
        missingWebcam,          // a webcam file is missing or too short for its segment
    };

    Kind kind = Kind::invalidOptions;
    QString reason; // only for gifLimit

    static RecorderRenderError gifLimit(const QString& reason) { return {Kind::gifLimit, reason}; }
    static RecorderRenderError invalidOptions() { return {Kind::invalidOptions, {}}; }
    static RecorderRenderError unsupportedComposition() { return {Kind::unsupportedComposition, {}}; }
    static RecorderRenderError missingWebcam() { return {Kind::missingWebcam, {}}; }

    friend bool operator==(const RecorderRenderError&, const RecorderRenderError&) = default;

    // The text shown to the user.
    QString errorDescription() const;
};

QString rawValue(RecorderRenderError::Kind kind);
template <> std::optional<RecorderRenderError::Kind> fromRawValue<RecorderRenderError::Kind>(const QString& raw);
template <> const std::vector<RecorderRenderError::Kind>& allCases<RecorderRenderError::Kind>();

// The thrown form.
class RecorderRenderException : public std::exception {
public:
    explicit RecorderRenderException(RecorderRenderError error);

    const RecorderRenderError& error() const { return m_error; }
    QString errorDescription() const { return m_error.errorDescription(); }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    RecorderRenderError m_error;
    QByteArray m_what;
};

// Throws invalidOptions unless `holds`: the checks of the render values are
// each a chain of these, the first bound broken ending the check.
inline void requireRenderValue(bool holds)
{
    if (!holds)
        throw RecorderRenderException(RecorderRenderError::invalidOptions());
}

} // namespace pierlane
