#pragma once

// The look and placement of the webcam overlay. With customPosition the
// overlay is centred at (x, y), fractions of the canvas with y measured
// upward from the bottom edge; otherwise it sits in the render options'
// corner, `margin` away from its edges.

#include <QJsonObject>

namespace pierlane {

struct RecorderWebcamStyle {
    bool enabled = true;
    double roundness = 0.5; // corner radius as a fraction of half the shorter side
    double shadow = 0.35;
    double margin = 0.04;   // fraction of the canvas's shorter side
    bool zoomReactive = true;
    bool customPosition = false;
    double x = 0.85;
    double y = 0.15;

    // Throws RecorderRenderException(invalidOptions) unless roundness,
    // shadow, margin, x and y are each finite and within 0...1, whether or
    // not the overlay is enabled.
    void validate() const;

    // All eight keys.
    QJsonObject toJson() const;
    // Strict: all eight keys are required; a missing, null or mistyped value
    // throws JsonDecodeError. Nothing is checked.
    static RecorderWebcamStyle fromJson(const QJsonObject& object);

    friend bool operator==(const RecorderWebcamStyle&, const RecorderWebcamStyle&) = default;
};

} // namespace pierlane
