/*
 * Drives the weather settings row through its own fields and buttons, with defaults held in
 * memory. A click on the location button has to pass the typed pair through validation into those
 * defaults and then to the service, so the tests compare three places: the stored coordinate, the
 * service's count of connects and the row's error label. The connect button is tested separately,
 * along with the texts and the drawing of the row.
 */
#include "settings/SettingsTestSupport.h"
#include "platform/PermissionSettingsHandoff.h"

#include "platform/AppNotifications.h"
#include "platform/LocationProvider.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/live/WeatherService.h"
#include "widgets/live/views/WeatherConnection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

// The location the forecast is for is typed on this row: a good one is kept
// and the weather connects; anything else is refused with the reason, the
// typed text stays for correcting and the kept location is unchanged.
TEST(WeatherConnection, KeepsOnlyAValidTypedLocation)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        // Empty when the pair must be refused.
        std::optional<LocationCoordinate> kept;
    };
    // The limits themselves are accepted, as 90 and -180 show, while 90.5 and 180.01 are just
    // outside. Spaces around a number are ignored. Qt reads "nan" and "inf" as numbers, so a
    // successful conversion alone doesn't make a coordinate valid.
    const Case cases[] = {
        {"52.52", "13.405", LocationCoordinate{52.52, 13.405}},
        {" -33.87 ", "151.21", LocationCoordinate{-33.87, 151.21}},
        {"90", "-180", LocationCoordinate{90, -180}},
        {"90.5", "0", std::nullopt},
        {"0", "180.01", std::nullopt},
        {"north", "13", std::nullopt},
        {"", "", std::nullopt},
        {"nan", "1", std::nullopt},
        {"inf", "1", std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.latitude) + " / " + item.longitude);
        MemoryUserDefaults defaults;
        // Stored before the row is built, because the row fills its fields from the defaults. The
        // pair 1.5 and 2.5 matches no case, so a refused entry can be told from one that was kept.
        defaults.setValue(LocationProvider::weatherLatitudeKey, 1.5);
        defaults.setValue(LocationProvider::weatherLongitudeKey, 2.5);
        AppNotifications notifications;
        PermissionSettingsHandoff handoff;
        WeatherService service(handoff, notifications);
        WeatherConnection row(&service, nullptr, &defaults);
        EXPECT_EQ(row.latitudeField()->text(), "1.5") << "the kept location is shown";
        row.latitudeField()->setText(QString::fromUtf8(item.latitude));
        row.longitudeField()->setText(QString::fromUtf8(item.longitude));
        row.setLocationButton()->click();

        const std::optional<LocationCoordinate> stored = LocationProvider::storedCoordinate(defaults);
        ASSERT_TRUE(stored.has_value());
        if (item.kept) {
            EXPECT_EQ(*stored, *item.kept);
            // One click both stores the location and connects; a refused one must leave the count
            // at 0.
            EXPECT_EQ(service.connectCount(), 1);
            EXPECT_TRUE(row.locationError()->isHidden());
        } else {
            EXPECT_EQ(*stored, (LocationCoordinate{1.5, 2.5}));
            EXPECT_EQ(service.connectCount(), 0);
            // The row is never shown on screen, so isVisible() would be false even for an error
            // that is meant to appear. isHidden() tells whether the label itself is hidden.
            EXPECT_FALSE(row.locationError()->isHidden());
            EXPECT_EQ(row.locationError()->text(), WeatherConnection::locationErrorText);
            EXPECT_EQ(row.latitudeField()->text(), QString::fromUtf8(item.latitude));
        }
    }
}

TEST(WeatherConnection, ShowsTheConditionAndConnects)
{
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    WeatherService service(handoff, notifications);
    MemoryUserDefaults defaults;
    WeatherConnection row(&service, nullptr, &defaults);
    EXPECT_EQ(row.title(), "Local weather");
    EXPECT_EQ(row.button()->text(), "Connect / refresh");
    EXPECT_EQ(row.conditionLabel()->text(), service.condition());
    EXPECT_TRUE(shownTexts(&row).contains(QStringLiteral(
        "Uses the location set here. Approximate coordinates are sent to Open-Meteo; forecasts update every 30 "
        "minutes.")));
    // This test puts no location in the defaults, and the click must still reach the service once.
    row.button()->click();
    EXPECT_EQ(service.connectCount(), 1);

    const QImage image = renderAtNaturalSize(&row, 480);
    saveSnapshot(image, QStringLiteral("settings-weather.png"));
    // A blank picture would hold only a few colours, so this catches a row that didn't draw.
    EXPECT_GT(distinctColours(image), 10);
}
