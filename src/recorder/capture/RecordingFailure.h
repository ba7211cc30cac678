#pragma once

// What a failed take or request finally shows: the sentence, and whether the
// cure is the Screen Recording permission in the settings.

#include <QString>

namespace pierlane {

struct RecordingFailure {
    QString message;
    bool needsSettings = false;

    friend bool operator==(const RecordingFailure&, const RecordingFailure&) = default;
};

} // namespace pierlane
