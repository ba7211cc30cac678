/*
 * Works out which face draws a widget and what that face is handed, and passes the faces'
 * callbacks on to the store. face() reads the kind's registration, whose input type decides
 * whether metrics, padding or the raw height is filled in.
 */
#include "widgets/WidgetContent.h"

#include "dock/model/DockStore.h"
#include "dock/model/NotchActivity.h"
#include "widgets/WidgetKindRegistry.h"

#include <algorithm>

namespace pierlane::WidgetContent {

WidgetMetrics faceMetrics(const DockWidget& widget, double width, double height)
{
    // With a default width of 100, a width of 71 is compact and 80 is not, unless the widget is
    // flagged. A compact height of 88 becomes 54, while 40 stays 40.
    const bool compact = widget.compact || width < 0.72 * defaultWidth(widget.kind);
    WidgetMetrics metrics;
    metrics.width = width;
    metrics.height = compact ? std::min(54.0, height) : height;
    return metrics;
}

double appsPadding(double metricsHeight)
{
    // Compact heights, at most 54, always get the smaller inset.
    return metricsHeight < 70 ? 8 : 12;
}

Face face(const DockWidget& widget, double width, double height, bool previewStore)
{
    const WidgetKindRegistration& registration = widgetKindRegistration(widget.kind);
    Face result;
    result.name = registeredFaceName(registration, widget.kind, previewStore);
    // The registration's preview options count only in a preview store; a live one leaves them all
    // false.
    result.sample = previewStore && registration.sampleFace;
    const WidgetMetrics metrics = faceMetrics(widget, width, height);
    switch (registration.input) {
    case WidgetFaceInput::appsPadding:
        // Takes the capped height, unlike the case below, which passes the frame's own.
        result.padding = appsPadding(metrics.height);
        break;
    case WidgetFaceInput::uncappedHeight:
        result.height = height;
        break;
    case WidgetFaceInput::metrics:
        result.metrics = metrics;
        break;
    }
    result.throwawayNoteStore = previewStore && registration.throwawayNoteStore;
    result.preview = previewStore && registration.toldPreview;
    return result;
}

ShelfCounter shelfCounter(int files, double metricsHeight, double width)
{
    ShelfCounter counter;
    // The height sets the sizes and the width sets the form, independently: 54 high and 120 wide
    // gives small figures with a labelled readout.
    const bool small = metricsHeight < 70;
    counter.symbolSize = small ? 17 : 22;
    counter.numberSize = small ? 17 : 24;
    counter.bareNumber = width < 100;
    counter.text = QString::number(files);
    return counter;
}

void hold(DockStore& store, const QUuid& identifier, bool active)
{
    store.holdInteraction(identifier, active);
}

void openInNotch(DockStore& store)
{
    if (store.canUseCompanion() && store.companionOpenHandler)
        store.companionOpenHandler(NotchActivity::usage, false);
}

void connect(DockStore& store)
{
    if (store.showConnections)
        store.showConnections();
}

} // namespace pierlane::WidgetContent
