#pragma once

// Draws one output frame of an edit from the recording frame of that moment:
// the pointer effects and the redrawn pointer over the recording, the
// virtual camera's window, the crop, the video laid on its canvas with
// padding, rounded corners, background and drop shadow, the blur while the
// camera moves, then the annotations and burned-in captions. Pure functions
// of their inputs (the background video's one-picture cache aside), called
// by the compositor for every frame off the main thread.
//
// Drawing never throws and never stops a render: a piece that cannot be made
// (a picture too large to allocate, a box past its size limit) is left out
// and the rest of the frame is drawn. Text is drawn straight into the frame,
// never into a picture of its own, so many or huge text boxes cost time but
// no memory beyond the frame.

#include "recorder/capture/RecorderCursorSample.h"
#include "recorder/project/RecorderFrameOptions.h"
#include "recorder/render/RecorderRenderInstruction.h"

#include <QImage>

#include <optional>
#include <vector>

namespace pierlane::RecorderRenderFrame {

// The output frame at composition time `time`: an opaque picture of the
// instruction's output size (Format_RGB32); a null image when
// that size is empty or the frame cannot be allocated. `base` is the
// recording frame on its canvas.
QImage image(const QImage& base, double time, const RecorderRenderInstruction& instruction);

// The framing used when the options carry none: the original look edge to
// edge, the graphite frame padded and rounded, both on a dark grey.
RecorderFrameOptions defaultFraming(VideoEditStyle style);

// The last sample whose time is not after `time`, by binary search over
// samples in time order; none for an empty list, a time before the first
// sample or a time that is not a number.
std::optional<RecorderCursorSample> lastSample(const std::vector<RecorderCursorSample>& samples, double time);

} // namespace pierlane::RecorderRenderFrame
