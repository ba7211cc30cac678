#pragma once

// What the widget frame draws inside itself: for each kind exactly one face,
// as the kind's registration names it (WidgetKindRegistry.h), the inputs it
// is handed (the face metrics, the apps face's padding, the photo's uncapped
// height), whether a still sample stands in for it in a preview store, and
// the file shelf counter's figures. The callbacks faces receive are here too,
// each bound to the store.

#include "dock/model/DockConfiguration.h"
#include "dock/model/WidgetMetrics.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace pierlane {

class DockStore;

namespace WidgetContent {

struct Face {
    // The face type that draws the kind ("LiveMetricWidget", "files" for the
    // shelf counter).
    QString name;
    // A still sample face stands in for the live one (preview stores).
    bool sample = false;
    // The metrics handed over; absent for the faces that take none (apps,
    // photo).
    std::optional<WidgetMetrics> metrics;
    // The apps face's inset.
    std::optional<double> padding;
    // The photo face's height: the frame's, never capped.
    std::optional<double> height;
    // The quick note face draws over a throwaway note store that neither
    // reads nor writes the user defaults.
    bool throwawayNoteStore = false;
    // The face is told it is drawn for a preview store.
    bool preview = false;

    friend bool operator==(const Face&, const Face&) = default;
};

// The face metrics: compact when the widget is flagged so or narrower than
// 0.72 x its kind's default width; a compact face is at most 54 high.
WidgetMetrics faceMetrics(const DockWidget& widget, double width, double height);

// The apps face's inset for a metrics height.
double appsPadding(double metricsHeight);

// The face for the widget laid out `width` wide in a frame `height` high.
Face face(const DockWidget& widget, double width, double height, bool previewStore);

// The file shelf counter.
struct ShelfCounter {
    double symbolSize = 0;
    double numberSize = 0;
    // Below 100 points wide the bare number is shown; otherwise a readout
    // labelled "Files".
    bool bareNumber = false;
    QString text;

    friend bool operator==(const ShelfCounter&, const ShelfCounter&) = default;
};
ShelfCounter shelfCounter(int files, double metricsHeight, double width);

// The callbacks handed to faces.
// The widget's own interaction hold (and, for faces with an identifier of
// their own, the hold of that identifier): the dock stays up while held.
void hold(DockStore& store, const QUuid& identifier, bool active);
// Opens the notch's usage activity when the store may use the notch and a
// handler is installed; the handler's answer is not needed.
void openInNotch(DockStore& store);
// Shows the connections settings when the store has a handler for it.
void connect(DockStore& store);

} // namespace WidgetContent

} // namespace pierlane
