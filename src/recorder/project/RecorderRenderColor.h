#pragma once

// An opaque colour of the recorder's drawing: three components 0...1, no
// alpha.

#include <QJsonObject>

namespace pierlane {

struct RecorderRenderColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    // Each component finite and within 0...1, both ends included.
    bool isValid() const;

    QJsonObject toJson() const;
    // All three keys are required; a missing, null or mistyped one throws
    // JsonDecodeError. Nothing is checked.
    static RecorderRenderColor fromJson(const QJsonObject& object);

    friend bool operator==(const RecorderRenderColor&, const RecorderRenderColor&) = default;
};

// Whether `value` is finite and within low...high, both ends included (so a
// NaN never is): the shape of nearly every bound of the render values.
bool withinBounds(double value, double low, double high);

} // namespace pierlane
