// Power connected and disconnected: the connection policy, the metrics
// service that posts its events, and the fill's rise.
#include "dock/model/BatteryCharge.h"
#include "dock/model/SystemMetricsService.h"

#include "platform/AppNotifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace pierlane;
using PowerState = SystemMetricsService::PowerSourceState;

namespace {

// Collects the connection events in the order they are posted. The connection has no context
// object, so the lambda runs inside the posting call and a test can check the events straight
// after a reading.
struct BatteryEventRecorder {
    AppNotifications notifications;
    std::vector<BatteryChargeEvent> events;
    QMetaObject::Connection connection;

    BatteryEventRecorder()
    {
        connection = QObject::connect(&notifications, &AppNotifications::posted,
                                      [this](const QString& name, const QVariant& object, const QVariantMap& info) {
                                          // Other notifications may pass through the same object;
                                          // only the battery one is recorded.
                                          if (name != QStringLiteral("PierLane.batteryChargeConnectionChanged"))
                                              return;
                                          EXPECT_TRUE(info.isEmpty());
                                          // Stops before the conversion below, which would
                                          // otherwise record a default value for a payload of the
                                          // wrong type.
                                          ASSERT_TRUE(object.canConvert<BatteryChargeEvent>());
                                          events.push_back(object.value<BatteryChargeEvent>());
                                      });
    }
    ~BatteryEventRecorder() { QObject::disconnect(connection); }
};

} // namespace

TEST(BatteryChargeConnectionPolicy, ReadingsTable)
{
    using Event = std::optional<BatteryChargeEvent>;
    // One reading, where true means mains power, with the pending flag passed in by the caller:
    // the policy does not keep that flag itself.
    struct Step {
        bool reading;
        bool baselinePending;
        Event expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the re-armed case the second reading flips from true to false while the baseline is
    // pending, so nothing is said. It is stored all the same, and the third reading, true, is
    // compared with it and gives connected. Without any earlier reading there is nothing to
    // compare, so the first one is silent even when no baseline is pending.
    const Case cases[] = {
        {"first AC reading sets the baseline", {{true, true, std::nullopt}}},
        {"first battery reading sets the baseline", {{false, true, std::nullopt}}},
        {"battery, battery, AC",
         {{false, true, std::nullopt}, {false, false, std::nullopt}, {true, false, BatteryChargeEvent::connected}}},
        {"AC then battery",
         {{true, true, std::nullopt}, {true, false, std::nullopt}, {false, false, BatteryChargeEvent::disconnected}}},
        {"a flip on a re-armed baseline says nothing",
         {{true, true, std::nullopt}, {false, true, std::nullopt}, {true, false, BatteryChargeEvent::connected}}},
        {"no previous reading", {{true, false, std::nullopt}, {false, false, BatteryChargeEvent::disconnected}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Readings build on each other within a case, so each case needs a policy of its own.
        BatteryChargeConnectionPolicy policy;
        for (const Step& step : c.steps) {
            EXPECT_EQ(policy.observe(step.reading, step.baselinePending), step.expected);
            // The reading is stored on every step, also when no event results; the next comparison
            // depends on it.
            EXPECT_EQ(policy.connected, step.reading);
        }
    }
}

TEST(BatteryChargeConnectionPolicy, TheMetricsServicePostsFlips)
{
    BatteryEventRecorder recorder;
    SystemMetricsService metrics(recorder.notifications);
    EXPECT_TRUE(metrics.batteryBaselinePending());
    // The first real reading uses up the baseline without an event, and the equal one after it is
    // no flip.
    metrics.observePowerSource(PowerState::batteryPower);
    EXPECT_FALSE(metrics.batteryBaselinePending());
    metrics.observePowerSource(PowerState::batteryPower);
    EXPECT_TRUE(recorder.events.empty());
    // Another state changes neither the reading nor the baseline.
    metrics.observePowerSource(PowerState::other);
    // Compared with false rather than tested for truth, since an absent reading must not pass as
    // battery power.
    EXPECT_EQ(metrics.batteryConnection().connected, false);
    metrics.observePowerSource(PowerState::acPower);
    ASSERT_EQ(recorder.events, (std::vector<BatteryChargeEvent>{BatteryChargeEvent::connected}));

    // A stop re-arms the baseline: the first reading afterwards posts
    // nothing even though the state changed meanwhile.
    metrics.start({WidgetKind::battery});
    metrics.stop();
    EXPECT_TRUE(metrics.batteryBaselinePending());
    // A state that is neither battery nor mains must not use up the baseline, or the next real
    // reading would be taken for a flip.
    metrics.observePowerSource(PowerState::other);
    EXPECT_TRUE(metrics.batteryBaselinePending());
    // The last stored reading was mains power, so this is a change, but the pending baseline
    // absorbs it and the count stays at 1. The mains reading after it is compared with battery and
    // posts the second event.
    metrics.observePowerSource(PowerState::batteryPower);
    EXPECT_EQ(recorder.events.size(), 1u);
    metrics.observePowerSource(PowerState::acPower);
    EXPECT_EQ(recorder.events,
              (std::vector<BatteryChargeEvent>{BatteryChargeEvent::connected, BatteryChargeEvent::connected}));
}

TEST(BatteryChargeConnectionPolicy, RestartingWithBatteryTakesANewBaseline)
{
    BatteryEventRecorder recorder;
    SystemMetricsService metrics(recorder.notifications);
    metrics.start({WidgetKind::battery});
    metrics.observePowerSource(PowerState::acPower);
    // A new interval restarts the service, battery included: the first
    // reading afterwards is a baseline, even when the state changed.
    metrics.start({WidgetKind::battery, WidgetKind::cpu});
    EXPECT_TRUE(metrics.batteryBaselinePending());
    // Without the new baseline this would post disconnected, because the reading before the
    // restart was mains power.
    metrics.observePowerSource(PowerState::batteryPower);
    EXPECT_TRUE(recorder.events.empty());
    metrics.observePowerSource(PowerState::acPower);
    EXPECT_EQ(recorder.events, (std::vector<BatteryChargeEvent>{BatteryChargeEvent::connected}));
}

TEST(BatteryChargePhase, FillTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::optional<double> startedAt;
        double target;
        double at;
        bool enabled;
        double expected;
    };
    // The rise takes four seconds and is eased at both ends: with t as the elapsed share, the fill
    // is target × t² × (3 − 2t). One second in, t is 0.25, so 0.0625 × 2.5 gives 0.15625; half-way
    // the factor is 0.5, so a target of 0.6 gives 0.3. Targets are held between 0 and 1, but an
    // infinite one gives 0, not 1, as do a target or moment that is not a number.
    const Case cases[] = {
        {"no rise", std::nullopt, 0.6, 10, true, 0.6},
        {"before the start", 100.0, 0.6, 99, true, 0},
        {"at the start", 100.0, 0.6, 100, true, 0},
        {"half-way", 100.0, 0.6, 102, true, 0.3},
        {"one second in", 100.0, 1.0, 101, true, 0.15625},
        {"at four seconds", 100.0, 0.6, 104, true, 0.6},
        {"long after", 100.0, 0.6, 500, true, 0.6},
        {"motion off", 100.0, 0.6, 101, false, 0.6},
        {"negative target", std::nullopt, -0.4, 0, true, 0},
        {"target above one", std::nullopt, 1.7, 0, true, 1},
        {"infinite target", std::nullopt, inf, 0, true, 0},
        {"target not a number", 100.0, nan, 104, true, 0},
        {"moment not a number", 100.0, 0.8, nan, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a start moment there is no rise, and the fill is the limited target at once;
        // switching motion off has the same effect during a rise.
        BatteryChargePhase phase{c.startedAt};
        EXPECT_NEAR(phase.fill(c.target, c.at, c.enabled), c.expected, 1e-12);
    }
    EXPECT_EQ(BatteryChargePhase{}, BatteryChargePhase{});
    EXPECT_EQ(BatteryChargePhase{2.0}, BatteryChargePhase{2.0});
    // A phase with a start moment differs from one without, even though both fill alike once the
    // rise is over.
    EXPECT_NE(BatteryChargePhase{2.0}, BatteryChargePhase{});
}
