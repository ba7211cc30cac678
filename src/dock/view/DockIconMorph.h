#pragma once

// The morph of one application icon between the dock's two icon layouts (the
// live strip and the system-Dock preview): where the icon stands in each, and
// how far the morph has gone.

#include <QHash>
#include <QRectF>
#include <QString>

#include <optional>

namespace pierlane {

struct DockIconMorphContext {
    // Standardized application path -> the icon's rectangle in each layout.
    QHash<QString, QRectF> home;
    QHash<QString, QRectF> standard;
    double phase = 0; // 0 the live dock, 1 the preview

    friend bool operator==(const DockIconMorphContext&, const DockIconMorphContext&) = default;
};

namespace DockIconMorph {

struct Transform {
    double scale = 1; // about the content's centre
    double dx = 0;    // then moved sideways, in points

    friend bool operator==(const Transform&, const Transform&) = default;
};

// How an icon drawn in its own layout (`end` for the preview layer, `start`
// otherwise) is scaled and moved to stand where the morph has it at `phase`
// (clamped to 0...1). Nothing, i.e. unchanged, without both rectangles.
std::optional<Transform> transform(const std::optional<QRectF>& start, const std::optional<QRectF>& end,
                                   bool previewLayer, double phase);

} // namespace DockIconMorph

} // namespace pierlane
