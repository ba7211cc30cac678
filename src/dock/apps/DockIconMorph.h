#pragma once

// The morph of one application icon between the dock's two icon layouts (the
// live strip and the system-Dock preview): where the icon stands in each, and
// how far the morph has gone.

#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane {

struct DockIconMorphContext {
    // Application key (see DockIconPositions::applicationKey) -> the icon's
    // rectangle in each layout.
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
// (clamped to 0...1, not a number counts as 0). Nothing, i.e. unchanged,
// without both rectangles.
std::optional<Transform> transform(const std::optional<QRectF>& start, const std::optional<QRectF>& end,
                                   bool previewLayer, double phase);

} // namespace DockIconMorph

// Where each application icon stands in a laid-out strip.
namespace DockIconPositions {

// The form in which icons are matched across layouts: the path as a file
// URL with symbolic links resolved, standardized, and back to a path, so
// different spellings of one application's path give one key.
QString applicationKey(const QString& path);

// The icon slot of every pinned and running application of the strip laid
// out as `composition` for `configuration`, keyed by application key. x
// counts from the leading edge of the strip's content area, plus `offset`;
// every slot is centred on the strip's mid-line (y = -height / 2), one slot
// wide and the icon size + 6 high. A later pinned shortcut of the same
// application replaces the earlier one's slot; a running application that is
// also pinned keeps its pinned slot.
QHash<QString, QRectF> frames(const DockConfiguration& configuration, const DockComposition& composition,
                              const QStringList& runningPaths, double offset);

} // namespace DockIconPositions

} // namespace pierlane
