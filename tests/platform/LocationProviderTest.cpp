/*
 * Drives a settings-backed location provider over an in-memory store. A usable stored latitude and
 * longitude make it granted, anything else denied, and writes made to the store after the provider
 * exists still reach it. Requests are answered by signal once the event loop runs, so the later
 * tests change the store or stop the provider between the request and its answer.
 */
#include "platform/LocationProvider.h"
#include "platform/linux/SettingsLocationProvider.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;
using Authorization = LocationProvider::Authorization;

TEST(LocationProviderTest, OnlyAStoredFiniteInRangeCoordinateCounts)
{
    struct Case {
        const char* name;
        QVariant latitude;
        QVariant longitude;
        std::optional<LocationCoordinate> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limits themselves count: -90 and 180 pass, while 90.01 and -180.5 do not. Text may have
    // spaces around it and needs a full stop as its decimal mark, so " 48.85 " gives 48.85 but
    // "52,5" gives no location.
    const std::vector<Case> cases{
        {"numbers", 52.5166, -0.1278, LocationCoordinate{52.5166, -0.1278}},
        {"text with a full stop", QStringLiteral(" 48.85 "), QStringLiteral("2.35"), LocationCoordinate{48.85, 2.35}},
        {"the poles and the date line", -90.0, 180.0, LocationCoordinate{-90, 180}},
        {"no latitude", QVariant(), 2.0, std::nullopt},
        {"no longitude", 2.0, QVariant(), std::nullopt},
        {"latitude past the pole", 90.01, 0.0, std::nullopt},
        {"longitude past the date line", 0.0, -180.5, std::nullopt},
        {"not a number", nan, 0.0, std::nullopt},
        {"infinite", 0.0, std::numeric_limits<double>::infinity(), std::nullopt},
        {"text that is no number", QStringLiteral("north"), 1.0, std::nullopt},
        {"a comma for the decimal point", QStringLiteral("52,5"), 1.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        // An invalid QVariant marks a key to leave unset, so the cases with a missing half test an
        // absent key, not a stored empty value.
        if (c.latitude.isValid())
            defaults.setValue(LocationProvider::weatherLatitudeKey, c.latitude);
        if (c.longitude.isValid())
            defaults.setValue(LocationProvider::weatherLongitudeKey, c.longitude);
        EXPECT_EQ(LocationProvider::storedCoordinate(defaults), c.expected);
        SettingsLocationProvider provider(defaults);
        EXPECT_EQ(provider.authorization(), c.expected ? Authorization::granted : Authorization::denied);
    }
}

TEST(LocationProviderTest, SettingAndRemovingTheLocationAnnouncesTheChangeOnce)
{
    MemoryUserDefaults defaults;
    SettingsLocationProvider provider(defaults);
    QSignalSpy changes(&provider, &LocationProvider::authorizationChanged);
    ASSERT_EQ(provider.authorization(), Authorization::denied);

    defaults.setValue(LocationProvider::weatherLatitudeKey, 10.0);
    EXPECT_EQ(changes.size(), 0) << "half a location is none";
    defaults.setValue(QStringLiteral("unrelated"), 1);
    defaults.setValue(LocationProvider::weatherLongitudeKey, 20.0);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(provider.isGranted());
    // The signal follows the state, not the coordinate: 20 completes the pair and gives the first
    // signal, 21 keeps it granted and gives none, and removing the latitude gives the second.
    defaults.setValue(LocationProvider::weatherLongitudeKey, 21.0);
    EXPECT_EQ(changes.size(), 1) << "a moved location is still granted";
    defaults.remove(LocationProvider::weatherLatitudeKey);
    EXPECT_EQ(changes.size(), 2);
    EXPECT_TRUE(provider.isDenied());
}

TEST(LocationProviderTest, ARequestAnswersLaterWithTheLocationStoredThen)
{
    MemoryUserDefaults defaults;
    defaults.setValue(LocationProvider::weatherLatitudeKey, 1.5);
    defaults.setValue(LocationProvider::weatherLongitudeKey, 2.5);
    SettingsLocationProvider provider(defaults);
    QSignalSpy updates(&provider, &LocationProvider::locationUpdated);
    QSignalSpy failures(&provider, &LocationProvider::locationFailed);

    provider.requestLocation();
    EXPECT_EQ(updates.size(), 0) << "never from inside the call";
    // Written after the request but before the event loop runs, so the answer must be 3.5, 2.5; a
    // provider that kept the pair from the time of the call would answer 1.5, 2.5.
    defaults.setValue(LocationProvider::weatherLatitudeKey, 3.5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return updates.size() == 1; }));
    EXPECT_EQ(updates.at(0).at(0).value<LocationCoordinate>(), (LocationCoordinate{3.5, 2.5}));

    // Removed before the answer: the request fails.
    provider.requestLocation();
    defaults.remove(LocationProvider::weatherLongitudeKey);
    ASSERT_TRUE(testsupport::waitUntil([&] { return failures.size() == 1; }));
    // The count stays at the first request's update: a request that fails sends the failure signal
    // alone.
    EXPECT_EQ(updates.size(), 1);
}

TEST(LocationProviderTest, StoppingDropsTheOutstandingAnswer)
{
    MemoryUserDefaults defaults;
    defaults.setValue(LocationProvider::weatherLatitudeKey, 1.0);
    defaults.setValue(LocationProvider::weatherLongitudeKey, 1.0);
    SettingsLocationProvider provider(defaults);
    QSignalSpy updates(&provider, &LocationProvider::locationUpdated);
    QSignalSpy failures(&provider, &LocationProvider::locationFailed);
    provider.requestLocation();
    // The event loop has not run yet, so the first request is still waiting when it is dropped.
    // Were it to survive, the second request would bring the updates to two.
    provider.stopUpdatingLocation();
    // A later request still answers, and only it does.
    provider.requestLocation();
    ASSERT_TRUE(testsupport::waitUntil([&] { return updates.size() == 1; }));
    // Both answers were due on the same turn: the dropped one has had its turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(updates.size(), 1);
    EXPECT_EQ(failures.size(), 0);
}
