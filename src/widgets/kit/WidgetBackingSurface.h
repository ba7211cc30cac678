#pragma once

// The faint plate behind a widget's face, shaped like the widget: an optional
// dark base, a white veil and a hairline edge. Its strength follows the
// dock's widget-backing setting, with a lighter default on a light dock. The
// widget frame decides whether a widget has one, supplies the inputs and
// fades it (through the painter's opacity); this value only draws it, filling
// whatever rectangle it is given.

#include "foundation/GlassBacking.h"

#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace pierlane {

// The two fields of the dock's glass settings that the plate reads, copied
// out of them by the frame so that drawing the plate needs no dock model.
struct WidgetBackingSetting {
    double widgetBacking = 0.15; // opacity of the white veil
    std::optional<bool> widgetBackingCustomized;

    friend bool operator==(const WidgetBackingSetting&, const WidgetBackingSetting&) = default;
};

struct WidgetBackingSurface {
    WidgetBackingSetting settings;
    double cornerRadius = 0;    // points
    bool isDark = false;        // the dock's surface is dark
    bool lightGlass = false;    // the widget sits on a light glass dock
    bool solidBase = false;     // draw the dark base under the veil

    // The veil's opacity: the stored backing clamped to 0...0.3 (0 when not
    // finite), except 0.04 on a light dock whose backing was left at its
    // default 0.15.
    double backingAmount() const;
    // The opacity of the base and the edge: full once the amount reaches 0.15.
    double strength() const;
    // How opaque the plate is inside its edge: the base's opacity (when
    // drawn) with the veil over it.
    double coverage() const;
    // Nothing is drawn unless the amount is above 0.
    bool drawsAnything() const { return backingAmount() > 0; }
    bool drawsBase() const { return solidBase && !lightGlass; }
    // The white of the edge at its top, before the layer's strength: 4 % on
    // light glass, else 3.5 %; it fades to edgeBottomOpacity at the bottom.
    double edgeTopOpacity() const { return lightGlass ? 0.04 : 0.035; }
    static constexpr double edgeBottomOpacity = 0.02;
    static constexpr double edgeWidth = 0.75; // points, stroked inside the shape
    static constexpr double defaultBacking = 0.15;
    static constexpr double lightDefaultBacking = 0.04;
    static constexpr double maximumBacking = GlassBacking::maximum;

    // Draws the plate into `rect`. Below full painter opacity (the frame's
    // fade) the plate is dimmed as a whole, not layer by layer.
    void paint(QPainter& painter, const QRectF& rect) const;

    // A rounded rectangle with continuous corners: each corner starts a little
    // further along the edge than a circular arc would and bends smoothly into
    // it. The radius is limited to half the shorter side; 0 gives the plain
    // rectangle. Shared with the frame, which clips its face to the same shape.
    static QPainterPath shape(const QRectF& rect, double radius);

    friend bool operator==(const WidgetBackingSurface&, const WidgetBackingSurface&) = default;

private:
    void paintLayers(QPainter& painter, const QRectF& rect) const;
};

} // namespace pierlane
