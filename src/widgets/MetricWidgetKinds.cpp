// The readings: the daily progress count and the computer's battery,
// processor, memory and storage. They only display, so a click anywhere on
// them opens their details. A preview store shows still figures for the
// battery, the processor and the memory; storage stays live there.
#include "widgets/WidgetKindRegistry.h"

#include "dock/model/DockStore.h"
#include "widgets/LiveMetricWidget.h"
#include "widgets/MetricWidget.h"

#include <QPointer>

#include <algorithm>
#include <array>

namespace pierlane {

namespace MetricKinds {

using namespace WidgetDetails;

WidgetFaceView reading(const WidgetFaceInputs& in)
{
    // A battery face of either kind hears the charger notices on the
    // notification centre.
    if (!in.services.notifications)
        return {};
    if (in.face.name == QLatin1String("LiveMetricWidget")) {
        if (!in.services.metrics)
            return {};
        auto* live = new LiveMetricWidget(*in.services.metrics, in.widget.kind, *in.face.metrics,
                                          *in.services.notifications, in.parent);
        live->setEnvironment(in.environment);
        return faceFollowingEnvironment(live);
    }
    auto* metric = new MetricWidget(in.widget.kind, *in.face.metrics, in.store.completedTasks(),
                                    *in.services.notifications, in.parent);
    metric->setEnvironment(in.environment);
    DockStore& store = in.store;
    QObject::connect(&store, &DockStore::completedTasksChanged, metric,
                     [&store, metric] { metric->setProgress(store.completedTasks()); });
    return faceFollowingEnvironment(metric);
}

// The count is set by hand, 0 to 5.
WidgetDetailsContent progressDetails(const WidgetDetailsContext& context)
{
    const QPointer<DockStore> store(context.store);
    WidgetDetailsItem stepper;
    stepper.role = WidgetDetailsItem::Role::stepper;
    stepper.value = context.store->completedTasks();
    stepper.minimum = 0;
    stepper.maximum = progressMaximum;
    stepper.text = progressLabel(stepper.value);
    stepper.labelFor = &progressLabel;
    stepper.setValue = [store](int value) {
        if (store)
            store->setCompletedTasks(std::clamp(value, 0, progressMaximum));
    };
    return {noteItem(QStringLiteral("Manual daily progress"), WidgetDetailsItem::Font::caption), std::move(stepper)};
}

WidgetDetailsContent readingDetails(const WidgetDetailsContext&)
{
    return {descriptionItem(QStringLiteral(
        "Live computer readings. CPU samples every 3 seconds. Memory is the memory in use, all but what the system "
        "reports available, as a share of physical RAM. Storage shows GB used, excluding reclaimable space."))};
}

constexpr WidgetKindRegistration sampled{.face = "LiveMetricWidget",
                                         .sampleFace = "MetricWidget",
                                         .build = reading,
                                         .details = readingDetails,
                                         .displayOnly = true};
// The demonstration readings of former docks: no details of their own.
constexpr WidgetKindRegistration demonstration{.face = "MetricWidget", .build = reading, .displayOnly = true};

constexpr std::array rows{
    WidgetKindRow{WidgetKind::activity,
                  {.face = "MetricWidget", .build = reading, .details = progressDetails, .displayOnly = true}},
    WidgetKindRow{WidgetKind::revenue, demonstration},
    WidgetKindRow{WidgetKind::visitors, demonstration},
    WidgetKindRow{WidgetKind::battery, sampled},
    WidgetKindRow{WidgetKind::cpu, sampled},
    WidgetKindRow{WidgetKind::memory, sampled},
    WidgetKindRow{WidgetKind::storage,
                  {.face = "LiveMetricWidget", .build = reading, .details = readingDetails, .displayOnly = true}},
};

} // namespace MetricKinds

const WidgetKindRegistration* metricWidgetKinds(WidgetKind kind) { return findWidgetKind(MetricKinds::rows, kind); }

} // namespace pierlane
