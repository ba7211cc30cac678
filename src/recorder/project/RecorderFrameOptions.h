#pragma once

// How the recorded video is framed on its canvas: the inset, the rounding of
// its corners and the colour around it.

#include "recorder/project/RecorderRenderColor.h"

#include <QJsonObject>

namespace pierlane {

struct RecorderFrameOptions {
    double padding = 0.055;       // inset, fraction of the canvas's shorter side
    double cornerRadius = 0.0275; // fraction of the placed video's shorter side
    RecorderRenderColor background{0.075, 0.08, 0.09};

    // The options unchanged, or RecorderRenderException(invalidOptions):
    // padding 0...0.3, cornerRadius 0...0.5, a valid background.
    RecorderFrameOptions validated() const;

    QJsonObject toJson() const;
    // Every key falls back to its default when absent or null; a mistyped
    // value throws JsonDecodeError. Nothing is checked.
    static RecorderFrameOptions fromJson(const QJsonObject& object);

    friend bool operator==(const RecorderFrameOptions&, const RecorderFrameOptions&) = default;
};

} // namespace pierlane
