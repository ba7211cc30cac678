#pragma once

// The rules of the common widget frame that do not depend on drawing: which
// faces take clicks themselves, whether a backing is drawn, the padding, the
// scale and the shadow of hover and press.

#include "dock/model/DockConfiguration.h"

#include <QColor>

namespace pierlane::WidgetFrame {

// The dock padding used for a widget's height: the configuration's padding
// clamped to 4...16 (4 when not finite), at most max((dockHeight - 36) / 2, 4).
double heightPadding(double dockHeight, double padding);
// A compact widget: flagged so, or narrower than 0.72 x its kind's default
// width.
bool isCompact(const DockWidget& widget, double width);
// Whether the face takes clicks itself; the others get the whole-widget tap
// that opens the details.
bool interactiveContent(WidgetKind kind);
// The opacity of the white layer behind widgets: the glass settings', or 0.15
// without glass settings.
double backingOpacity(const DockConfiguration& configuration);
bool hasBacking(double backingOpacity);
// Whether the glass backing is drawn at all.
bool drawsSurface(WidgetKind kind, bool preview, bool segmented, bool darkSurface, bool hasBacking);
// Leading and trailing padding of the face.
double horizontalPadding(WidgetKind kind, double metricsHeight);
// Scale about the centre: press wins over hover; none under Reduce motion.
double scale(bool reduceMotion, bool pressed, bool hovering);

struct Shadow {
    QColor color;
    double radius = 2;
    double y = 0; // points, downward
    friend bool operator==(const Shadow&, const Shadow&) = default;
};
Shadow shadow(WidgetKind kind, bool hovering, bool preview, bool darkSurface, bool reduceTransparency,
              bool hasBacking);
// The border's white opacity.
double borderOpacity(bool hovering);

// The album-colour wash over the backing (on a dark surface, with a tint, for
// the kinds whose registration takes it).
bool showsAmbientWash(WidgetKind kind, bool darkSurface, bool hasTint);

} // namespace pierlane::WidgetFrame
