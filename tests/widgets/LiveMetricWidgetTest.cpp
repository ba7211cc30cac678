// The live metric face: which published figure and maximum each kind shows,
// that it redraws only when a shown figure changes, and that it follows the
// store's metrics service through the widget frame.
#include "widgets/LiveMetricWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/SystemMetricsService.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryHostStatistics.h"
#include "platform/memory/MemoryPowerSources.h"
#include "widgets/MetricWidget.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"
#include "widgets/AreaWidgetServices.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

LiveMetricWidget::Figures liveFiguresSample()
{
    LiveMetricWidget::Figures figures;
    figures.cpu = 42.4;
    figures.memory = 61;
    figures.battery = 80;
    figures.charging = true;
    figures.storageUsed = 184;
    figures.storageTotal = 460;
    figures.history = {10, 20, 30};
    return figures;
}

// An own name for the shared store fixture, because GoogleTest wants one fixture class per suite
// and the plain LiveMetricWidget suite uses none.
class LiveMetricFrameTest : public DockStoreFixture {};

} // namespace

// Calls the static face function directly, so no widget or service is involved. Three sets of
// figures separate the outcomes: everything known, storage without a total, and nothing known.
TEST(LiveMetricWidget, FaceTakesEachKindsFigure)
{
    const LiveMetricWidget::Figures full = liveFiguresSample();
    LiveMetricWidget::Figures noTotal = full;
    noTotal.storageTotal.reset();
    const LiveMetricWidget::Figures empty;
    struct Case {
        WidgetKind kind;
        LiveMetricWidget::Figures figures;
        std::optional<double> value;
        double maximum;
    };
    // Storage is the one kind here whose maximum comes from the figures: 184 of 460. Without a
    // total it falls back to 100 while the value stays 184. The clock row shows that a kind with
    // no figure of its own also gets the used storage, but with the maximum of 100 even though a
    // total is present.
    const Case cases[] = {
        {WidgetKind::cpu, full, 42.4, 100},
        {WidgetKind::memory, full, 61, 100},
        {WidgetKind::battery, full, 80, 100},
        {WidgetKind::storage, full, 184, 460},
        {WidgetKind::storage, noTotal, 184, 100},
        {WidgetKind::clock, full, 184, 100},
        {WidgetKind::battery, empty, std::nullopt, 100},
        {WidgetKind::storage, empty, std::nullopt, 100},
    };
    // Height comes first and width second, so this is a face 80 high and 140 wide.
    const WidgetMetrics metrics{80, 140};
    for (const Case& c : cases) {
        const ResourceWidgetFace face = LiveMetricWidget::face(c.kind, metrics, c.figures);
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        EXPECT_EQ(face.kind, c.kind);
        EXPECT_EQ(face.value, c.value);
        EXPECT_EQ(face.maximum, c.maximum);
        EXPECT_EQ(face.history, c.figures.history) << "the same series for every kind";
        EXPECT_EQ(face.charging, c.figures.charging);
        EXPECT_FALSE(face.sample);
        EXPECT_EQ(face.metrics, metrics);
    }
    // Without a figure the face shows its absent state.
    EXPECT_EQ(LiveMetricWidget::face(WidgetKind::battery, metrics, empty).label(), QStringLiteral("No battery"));
    EXPECT_EQ(LiveMetricWidget::face(WidgetKind::cpu, metrics, empty).reading(), QStringLiteral("—"));
}

// Each face compares new figures with those it last showed and answers whether it redrew. A
// history change counts for the processor face alone, although the face function copies the series
// into every kind, so the comparison has to ignore the series for memory and battery.
TEST(LiveMetricWidget, RedrawsOnlyWhenItsFigureChanges)
{
    AppNotifications notifications;
    SystemMetricsService service(notifications);
    struct Step {
        const char* what;
        std::function<void(LiveMetricWidget::Figures&)> change;
        bool memoryRedraws;
        bool cpuRedraws;
        bool batteryRedraws;
    };
    // The steps build on one another because each changes the same figures in place. A new step
    // must therefore really alter a value: setting the processor to 50 a second time would redraw
    // nothing. The storage step expects no redraw since none of the three faces shows storage.
    const Step steps[] = {
        {"nothing", [](LiveMetricWidget::Figures&) {}, false, false, false},
        {"processor", [](LiveMetricWidget::Figures& f) { f.cpu = 50; }, false, true, false},
        {"history", [](LiveMetricWidget::Figures& f) { f.history.push_back(50); }, false, true, false},
        {"memory", [](LiveMetricWidget::Figures& f) { f.memory = 62; }, true, false, false},
        {"charging", [](LiveMetricWidget::Figures& f) { f.charging = false; }, false, false, true},
        {"storage", [](LiveMetricWidget::Figures& f) { f.storageUsed = 200; }, false, false, false},
    };
    const WidgetMetrics metrics{80, 140};
    LiveMetricWidget memory(service, WidgetKind::memory, metrics, notifications);
    LiveMetricWidget cpu(service, WidgetKind::cpu, metrics, notifications);
    LiveMetricWidget battery(service, WidgetKind::battery, metrics, notifications);
    LiveMetricWidget::Figures figures = liveFiguresSample();
    // The first figures differ from the unmeasured state the faces start in, so each one redraws.
    // Without this round the "nothing" step would report that first redraw.
    for (LiveMetricWidget* widget : {&memory, &cpu, &battery})
        EXPECT_TRUE(widget->showFigures(figures));
    for (const Step& step : steps) {
        step.change(figures);
        SCOPED_TRACE(step.what);
        EXPECT_EQ(memory.showFigures(figures), step.memoryRedraws);
        EXPECT_EQ(cpu.showFigures(figures), step.cpuRedraws);
        EXPECT_EQ(battery.showFigures(figures), step.batteryRedraws);
    }
    EXPECT_EQ(memory.faceView()->face().value, std::optional<double>(62));
    EXPECT_EQ(cpu.faceView()->face().history, (std::vector<double>{10, 20, 30, 50}));
    EXPECT_EQ(battery.faceView()->face().label(), QStringLiteral("Battery"));
}

// A preview store gets the sample faces for processor, battery and memory, and a live store the
// live ones. Storage is live in both, as the sample widget has no storage face.
TEST_F(LiveMetricFrameTest, FramePicksTheLiveFaceOverTheStoresService)
{
    struct Case {
        bool preview;
        WidgetKind kind;
        bool live;
    };
    const Case cases[] = {
        {false, WidgetKind::cpu, true},     {false, WidgetKind::memory, true}, {false, WidgetKind::battery, true},
        {false, WidgetKind::storage, true}, {true, WidgetKind::storage, true}, {true, WidgetKind::cpu, false},
        {true, WidgetKind::battery, false}, {true, WidgetKind::memory, false},
    };
    for (const Case& c : cases) {
        auto store = makeStore(c.preview);
        DockLiveServices services(*store);
        // The view is declared after the store and the services it refers to, so it is destroyed
        // before them.
        WidgetView view(*store, withSessionServices(*store, withLiveServices(services)), DockWidget::create(c.kind), 150, 80.0);
        view.resize(view.sizeHint());
        SCOPED_TRACE(testing::Message() << rawValue(c.kind).toStdString() << (c.preview ? " preview" : " live"));
        auto* live = qobject_cast<LiveMetricWidget*>(view.faceView());
        EXPECT_EQ(live != nullptr, c.live);
        EXPECT_EQ(qobject_cast<MetricWidget*>(view.faceView()) != nullptr, !c.live);
        if (live) {
            // The face is the one the service's figures make.
            ASSERT_TRUE(view.face().metrics);
            // Rebuilding the expected face from the service's current figures keeps the check
            // independent of what the machine measures. The metrics are optional, hence the
            // assertion before they are read.
            EXPECT_EQ(live->faceView()->face(), LiveMetricWidget::face(c.kind, *view.face().metrics,
                                                                        LiveMetricWidget::figures(*services.metrics())));
            EXPECT_FALSE(live->faceView()->face().sample);
            const QImage image = view.grab().toImage();
            EXPECT_EQ(image.size(), view.sizeHint());
        }
    }
}

TEST(LiveMetricWidget, FollowsWhatTheServicePublishes)
{
    // The test keeps its own shared pointers so that it can change the readings after the service
    // has taken them.
    auto host = std::make_shared<MemoryHostStatistics>();
    auto power = std::make_shared<MemoryPowerSources>();
    host->setMemoryUsage(MemoryUsage{61, 100});
    power->setReading(PowerSourceReading{80, true, true});
    AppNotifications notifications;
    SystemMetricsService service(notifications, host, power);
    const WidgetMetrics metrics{80, 140};
    LiveMetricWidget memory(service, WidgetKind::memory, metrics, notifications);
    LiveMetricWidget battery(service, WidgetKind::battery, metrics, notifications);
    LiveMetricWidget storage(service, WidgetKind::storage, metrics, notifications);
    // Nothing measured before the service runs.
    EXPECT_EQ(memory.faceView()->face().value, std::nullopt);
    EXPECT_EQ(memory.faceView()->face().label(), QStringLiteral("Reading…"));
    EXPECT_EQ(battery.faceView()->face().label(), QStringLiteral("No battery"));

    // Only the kinds named here are measured, which is why the storage face still has no value and
    // the default maximum of 100 afterwards.
    service.start({WidgetKind::memory, WidgetKind::battery});
    ASSERT_TRUE(service.memory());
    EXPECT_EQ(memory.faceView()->face().value, service.memory());
    EXPECT_EQ(memory.faceView()->face().reading(), QStringLiteral("61"));
    EXPECT_EQ(battery.faceView()->face().value, std::optional<double>(80));
    EXPECT_TRUE(battery.faceView()->face().charging);
    EXPECT_EQ(battery.faceView()->face().label(), QStringLiteral("Charging"));
    EXPECT_EQ(storage.faceView()->face().value, std::nullopt);
    EXPECT_EQ(storage.faceView()->face().maximum, 100);

    // A new memory figure redraws the memory face only.
    const int memoryRedraws = memory.redraws();
    // Starting the service has already caused redraws, so the counts are compared with these
    // baselines and not with fixed numbers.
    const int batteryRedraws = battery.redraws();
    host->setMemoryUsage(MemoryUsage{70, 100});
    // The new figure reaches the faces before this call returns, so no waiting is needed: 70 of
    // 100 reads "70".
    service.sample();
    EXPECT_EQ(memory.faceView()->face().reading(), QStringLiteral("70"));
    EXPECT_EQ(memory.redraws(), memoryRedraws + 1);
    EXPECT_EQ(battery.redraws(), batteryRedraws);

    // Unplugged and low: the battery face follows the power-source notice.
    power->setReading(PowerSourceReading{15, false, false});
    power->notifyChanged();
    // The power notice arrives later than the call that sends it, so the test has to wait for the
    // value 15.
    EXPECT_TRUE(testsupport::waitUntil([&] { return battery.faceView()->face().value == std::optional<double>(15); }));
    EXPECT_FALSE(battery.faceView()->face().charging);
    EXPECT_EQ(battery.faceView()->face().accent(), WidgetStyle::orange());
    service.stop();
}

// The two heights lie on either side of 70, where the faces change from compact to full.
TEST_F(LiveMetricFrameTest, EveryMetricFaceRendersFromLiveAndPreviewStoresAtTwoSizes)
{
    for (bool preview : {false, true}) {
        auto store = makeStore(preview);
        DockLiveServices live(*store);
        const WidgetServices services = withLiveServices(live);
        for (WidgetKind kind : {WidgetKind::cpu, WidgetKind::memory, WidgetKind::battery, WidgetKind::storage,
                                WidgetKind::activity, WidgetKind::revenue, WidgetKind::visitors}) {
            for (double height : {54.0, 88.0}) {
                WidgetView view(*store, withSessionServices(*store, services), DockWidget::create(kind), defaultWidth(kind), height);
                view.resize(view.sizeHint());
                // Qt holds back the resize event of a hidden widget until it is shown, so the view
                // is shown before its geometry is compared.
                view.show();
                SCOPED_TRACE(testing::Message() << rawValue(kind).toStdString() << " " << height
                                                << (preview ? " preview" : " live"));
                ASSERT_TRUE(view.faceView());
                // The face area may have fractional edges; the aligned rectangle is the smallest
                // whole-pixel one that contains it.
                EXPECT_EQ(view.faceView()->geometry(), view.faceArea().toAlignedRect());
                const QImage image = view.grab().toImage();
                EXPECT_EQ(image.size(), view.sizeHint());
            }
        }
    }
}
