#pragma once

// One piece of text a text scan found in one frame of a recording, with the
// time of that frame and the text's place in it.

#include <QRectF>
#include <QString>
#include <QUuid>

namespace pierlane {

struct RecorderTextMoment {
    // Random, made when the text was recognised.
    QUuid id;
    // Seconds in the video: the time of the frame the reader actually
    // delivered, which may lie up to 0.25 s from the time asked for.
    double time = 0;
    // The recognised line with its runs of white space made single spaces:
    // never empty, at most 160 characters.
    QString text;
    // The text's box as fractions of the frame (0...1 on both axes), origin
    // at the lower-left corner.
    QRectF normalizedBounds;

    friend bool operator==(const RecorderTextMoment&, const RecorderTextMoment&) = default;
};

} // namespace pierlane
