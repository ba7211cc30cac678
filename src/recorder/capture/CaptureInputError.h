#pragma once

// A device's or a file's own failure, handed up unchanged: a camera that
// cannot be opened, a webcam file that cannot be created. Its description is
// the system's sentence, which the session quotes in its notices as it is.

#include <QString>

#include <stdexcept>

namespace pierlane {

class CaptureInputError : public std::runtime_error {
public:
    explicit CaptureInputError(const QString& description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {
    }

    const QString& description() const { return m_description; }

private:
    QString m_description;
};

} // namespace pierlane
