#pragma once

// What lies behind and around the video on the output canvas: the canvas
// background and the layers of the video's drop shadow.

#include "recorder/project/RecorderFrameStyle.h"
#include "recorder/project/RecorderRenderColor.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

namespace pierlane::RecorderRenderLook {

// One layer of the drop shadow: moved down by `offset` and blurred by
// `blur`, both fractions of the canvas's shorter side, at `alpha`.
struct ShadowLayer {
    double offset = 0;
    double blur = 0;
    double alpha = 0;

    friend bool operator==(const ShadowLayer&, const ShadowLayer&) = default;
};

// A wide soft layer, a closer one and a contact line, drawn in this order.
inline constexpr std::array<ShadowLayer, 3> shadowLayers{
    ShadowLayer{0.022, 0.032, 0.42},
    ShadowLayer{0.008, 0.012, 0.34},
    ShadowLayer{0.002, 0.003, 0.22},
};

// The canvas of `size` pixels, opaque: the base colour for a solid
// background; the backdrop (stretched over the canvas when it is another
// size) for any other background that has one; otherwise a diagonal
// gradient from the base colour at the top-left corner to the style's
// second colour at the bottom-right one. A null image when the canvas cannot
// be made. `covered` (image rows), where the caller lays something opaque
// over every pixel, may be left unpainted: a gradient is slow to fill.
QImage background(QSize size, const RecorderRenderColor& base, const RecorderFrameStyle& style,
                  const std::optional<QImage>& backdrop, const QRect& covered = QRect());

// The colour of a render colour, opaque, or with `alpha`.
QColor color(const RecorderRenderColor& color, double alpha = 1);

} // namespace pierlane::RecorderRenderLook
