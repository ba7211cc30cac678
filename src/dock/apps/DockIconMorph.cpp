/*
 * Works out where the icons of a strip stand and how one icon is scaled and moved between two such
 * places. frames() lays out the pinned icons first and then the running ones, filing both under
 * applicationKey(), so the rectangles of one application can be looked up in two layouts.
 * transform() takes such a pair and a phase; it keeps no state.
 */
#include "dock/apps/DockIconMorph.h"

#include "dock/model/DockLayout.h"
#include "foundation/StandardizedPath.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace DockIconMorph {

std::optional<Transform> transform(const std::optional<QRectF>& start, const std::optional<QRectF>& end,
                                   bool previewLayer, double phase)
{
    if (!start || !end)
        return std::nullopt;
    // std::clamp hands a NaN back unchanged, so that case is tested first.
    const double t = std::isnan(phase) ? 0.0 : std::clamp(phase, 0.0, 1.0);
    const QRectF& own = previewLayer ? *end : *start;
    Transform result;
    // The slot is 6 points taller than its icon.
    result.scale = (start->height() - 6 + (end->height() - start->height()) * t) / std::max(own.height() - 6, 1.0);
    // Example: heights 46 and 70 at t = 0.5 give an icon of 40 + 12 = 52 points. The live layer
    // scales its 40 by 1.3, the preview layer its 64 by 0.8125, so both draw the same size at the
    // same centre.
    result.dx = start->center().x() + (end->center().x() - start->center().x()) * t - own.center().x();
    return result;
}

} // namespace DockIconMorph

namespace DockIconPositions {

namespace {

// A width that is negative or not a number takes no room.
double room(double width) { return std::isnan(width) ? 0.0 : std::max(width, 0.0); }

} // namespace

QString applicationKey(const QString& path)
{
    return standardizedPath(QUrl::fromLocalFile(path).toLocalFile());
}

QHash<QString, QRectF> frames(const DockConfiguration& configuration, const DockComposition& composition,
                              const QStringList& runningPaths, double offset)
{
    const DockComposition& k = composition;
    const double inner = k.width - 2 * DockLayout::contentInset(configuration);

    double widgets = 0;
    for (const DockWidget& widget : k.widgets.visible)
        widgets += k.widgets.widths.value(widget.id, widget.width);
    widgets += double(k.widgets.visible.size()) * DockLayout::spacingStep(configuration);

    const double pinnedPart = room(k.pinnedWidth) > 0 ? k.pinnedWidth + k.gap : 0;
    const double runningPart = room(k.runningWidth) > 0 ? k.runningWidth + k.gap : 0;
    // 26: the customize button beside the trash slot.
    const double chrome = 26 + k.gap + k.slotWidth;
    // Example: an inner width of 1000 with 700 taken leaves a lead of 150 on each side; an
    // overfull strip starts at 0, not at a negative x.
    const double lead = configuration.autoWidth
        ? std::max(0.0, (inner - (widgets + pinnedPart + runningPart + chrome)) / 2)
        : 0.0;

    const double height = k.iconSize + 6;
    auto slot = [&](double x) { return QRectF(x, -height / 2, k.slotWidth, height); };

    QHash<QString, QRectF> result;
    // The clamp keeps the index inside the list when the composition counts more icons than there
    // are shortcuts.
    const qsizetype pinned = std::clamp<qsizetype>(k.pinnedVisible, 0, configuration.shortcuts.size());
    for (qsizetype i = 0; i < pinned; ++i)
        result.insert(applicationKey(configuration.shortcuts[i].path), slot(double(i) * k.slotWidth + lead + offset));

    // With a fixed width the running icons are placed back from the trailing end, so pinned icons
    // and widgets do not move them.
    const double runningStart = configuration.autoWidth ? lead + offset + pinnedPart + widgets
                                                        : offset + inner - chrome - runningPart;
    const qsizetype running = std::clamp<qsizetype>(k.runningVisible, 0, runningPaths.size());
    for (qsizetype i = 0; i < running; ++i) {
        const QString key = applicationKey(runningPaths[i]);
        // A skipped application still uses up its index, so the icons after it keep their places.
        if (!result.contains(key))
            result.insert(key, slot(double(i) * k.slotWidth + runningStart));
    }
    return result;
}

} // namespace DockIconPositions

} // namespace pierlane
