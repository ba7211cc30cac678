// Following the live configuration: the copy changes only with the
// configuration, consecutive equal values are dropped, and the binding reads
// and writes the store directly.
#include "settings/SettingsConfigurationObservation.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class SettingsConfigurationObservationTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store = makeStore();

    DockConfiguration withHeight(double height) const
    {
        DockConfiguration configuration = store->configuration();
        configuration.height = height;
        return configuration;
    }
};

} // namespace

TEST_F(SettingsConfigurationObservationTest, DeliversEachDistinctValueInOrder)
{
    const double start = store->configuration().height;
    struct Case {
        const char* name;
        QList<double> writes;
        QList<double> delivered;
    };
    const Case cases[] = {
        {"creation and an equal write publish nothing", {start}, {}},
        {"two different writes arrive twice, in order", {80, 90}, {80, 90}},
        {"a return to the earlier value arrives too", {80, start}, {80, start}},
        {"consecutive equal values arrive once", {80, 80, 90}, {80, 90}},
    };
    for (const Case& c : cases) {
        store->setConfiguration(withHeight(start));
        SettingsConfigurationObservation observation(*store);
        QSignalSpy spy(&observation, &SettingsConfigurationObservation::configurationChanged);
        QList<double> delivered;
        QObject::connect(&observation, &SettingsConfigurationObservation::configurationChanged,
                         [&](const DockConfiguration& configuration) { delivered.append(configuration.height); });
        for (const double height : c.writes)
            observation.setEditable(withHeight(height));
        EXPECT_EQ(delivered, c.delivered) << c.name;
        EXPECT_EQ(observation.configuration(), store->configuration()) << c.name;
    }
}

TEST_F(SettingsConfigurationObservationTest, TheBindingReadsTheStoreAtOnce)
{
    SettingsConfigurationObservation observation(*store);
    observation.setEditable(withHeight(100));
    EXPECT_DOUBLE_EQ(observation.editable().height, 100);
    // A change made elsewhere reaches the copy by the same way.
    store->setConfiguration(withHeight(70));
    EXPECT_DOUBLE_EQ(observation.configuration().height, 70);
}

TEST_F(SettingsConfigurationObservationTest, AReleasedObservationIsNotReached)
{
    // Followed while it lives ...
    auto observation = std::make_unique<SettingsConfigurationObservation>(*store);
    QList<double> delivered;
    QObject listener;
    QObject::connect(observation.get(), &SettingsConfigurationObservation::configurationChanged, &listener,
                     [&](const DockConfiguration& configuration) { delivered.append(configuration.height); });
    store->setConfiguration(withHeight(80));
    EXPECT_EQ(delivered, QList<double>{80});
    EXPECT_DOUBLE_EQ(observation->configuration().height, 80);
    // ... and left alone once released: the store's changes reach nothing
    // (a stale connection would call into the released object), and the
    // store goes on taking them.
    observation.reset();
    store->setConfiguration(withHeight(99));
    EXPECT_EQ(delivered, QList<double>{80});
    EXPECT_DOUBLE_EQ(store->configuration().height, 99);
    // A new observation starts from the store's value, not a released one's.
    SettingsConfigurationObservation fresh(*store);
    EXPECT_DOUBLE_EQ(fresh.configuration().height, 99);
}

TEST_F(SettingsConfigurationObservationTest, AnObservationOutlivingItsStoreKeepsItsLastCopy)
{
    SettingsConfigurationObservation observation(*store);
    store->setConfiguration(withHeight(80));
    QSignalSpy spy(&observation, &SettingsConfigurationObservation::configurationChanged);
    store.reset();
    // The binding reads the last copy and a write goes nowhere.
    EXPECT_DOUBLE_EQ(observation.configuration().height, 80);
    EXPECT_DOUBLE_EQ(observation.editable().height, 80);
    DockConfiguration taller = observation.editable();
    taller.height = 100;
    observation.setEditable(taller);
    EXPECT_DOUBLE_EQ(observation.editable().height, 80);
    EXPECT_DOUBLE_EQ(observation.configuration().height, 80);
    EXPECT_EQ(spy.count(), 0);
}
