// Which data service each drawn kind keeps running, as the store's
// synchronisation asks it of a demand: one service per demanding kind, none
// for every other kind, and none at all while the dock is hidden.
#include "dock/model/WidgetServiceDemand.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Builds a demand from a single freshly created widget, with the second argument left empty. The
// dock counts as visible unless the caller says otherwise, so a test spells out the flag only for
// the hidden case.
WidgetServiceDemand drawing(WidgetKind kind, bool dockVisible = true)
{
    return WidgetServiceDemand({DockWidget::create(kind)}, std::nullopt, dockVisible);
}

// The loops of both table tests walk this hand-kept list, so a service left out of it would go
// unchecked without a failure.
const std::vector<WidgetService> everyService{
    WidgetService::gitHub,          WidgetService::folderPins,    WidgetService::tokenUsage, WidgetService::downloads,
    WidgetService::recordingMeters, WidgetService::systemMetrics, WidgetService::calendar,   WidgetService::weather,
};

} // namespace

TEST(WidgetServiceTable, EachDemandingKindKeepsItsOneServiceRunning)
{
    const std::vector<std::pair<WidgetKind, WidgetService>> expected{
        {WidgetKind::github, WidgetService::gitHub},
        {WidgetKind::folder, WidgetService::folderPins},
        {WidgetKind::tokens, WidgetService::tokenUsage},
        {WidgetKind::downloads, WidgetService::downloads},
        {WidgetKind::recording, WidgetService::recordingMeters},
        {WidgetKind::cpu, WidgetService::systemMetrics},
        {WidgetKind::memory, WidgetService::systemMetrics},
        {WidgetKind::battery, WidgetService::systemMetrics},
        {WidgetKind::storage, WidgetService::systemMetrics},
        {WidgetKind::calendar, WidgetService::calendar},
        {WidgetKind::reminders, WidgetService::calendar},
        {WidgetKind::weather, WidgetService::weather},
    };
    for (const auto& [kind, service] : expected) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const WidgetServiceDemand demand = drawing(kind);
        // The whole list is asked, not just the expected entry: cpu must demand systemMetrics and
        // refuse the other seven. A demand that answered yes to everything would fail here.
        for (WidgetService other : everyService)
            EXPECT_EQ(demand.demands(other), other == service) << static_cast<int>(other);
        EXPECT_FALSE(drawing(kind, false).demands(service)) << "a hidden dock demands nothing";
    }
}

TEST(WidgetServiceTable, KindsThatShowNoServiceDataDemandNone)
{
    for (WidgetKind kind : {WidgetKind::clock, WidgetKind::music, WidgetKind::focus, WidgetKind::files,
                            WidgetKind::clipboard, WidgetKind::photo, WidgetKind::ocr}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        // The static lookup is checked first, then the demand built from such a widget, so the two
        // answers cannot drift apart.
        EXPECT_EQ(WidgetServiceDemand::serviceOf(kind), std::nullopt);
        for (WidgetService service : everyService)
            EXPECT_FALSE(drawing(kind).demands(service));
    }
}

TEST(WidgetServiceTable, TheCalendarServesTheEventAndTheReminders)
{
    // This is the reverse lookup, from a service to its kinds. Sets are compared, so order does
    // not matter, but a kind added to either service must be added here too.
    EXPECT_EQ(WidgetServiceDemand::kindsOf(WidgetService::calendar),
              (QSet<WidgetKind>{WidgetKind::calendar, WidgetKind::reminders}));
    EXPECT_EQ(WidgetServiceDemand::kindsOf(WidgetService::systemMetrics),
              (QSet<WidgetKind>{WidgetKind::cpu, WidgetKind::memory, WidgetKind::battery, WidgetKind::storage}));
}
