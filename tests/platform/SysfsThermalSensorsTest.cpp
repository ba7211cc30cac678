/*
 * Builds throwaway thermal class folders on disk, points SysfsThermalSensors at each and checks
 * the ThermalState it derives. Zone and Trip values describe a tree, and makeTree writes it out
 * before the sensors are constructed on its root. A final test checks that the in-memory sensors
 * answer what was set on them.
 */
#include "platform/linux/SysfsThermalSensors.h"
#include "platform/memory/MemoryThermalSensors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Temperatures are in thousandths of a degree Celsius, the unit of the kernel's thermal files:
// 85000 is 85 °C.
struct Trip {
    const char* type;
    long long temperature;
};

// A trip's position in `trips` becomes the number in its trip_point file names, so a Zone cannot
// describe a gap.
struct Zone {
    std::optional<long long> temperature; // absent: no readable temp file
    std::vector<Trip> trips;
};

// A failed ASSERT leaves only this helper: the test is marked as failed, but the caller goes on.
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A thermal class folder of `zones` under `root`, with a cooling device
// beside them as the kernel lists one.
void makeTree(const QString& root, const std::vector<Zone>& zones)
{
    QDir(root).mkpath(QStringLiteral("cooling_device0"));
    write(root + QStringLiteral("/cooling_device0/type"), "Processor\n");
    for (size_t z = 0; z < zones.size(); ++z) {
        const QString folder = root + QStringLiteral("/thermal_zone%1").arg(z);
        QDir(root).mkpath(folder);
        write(folder + QStringLiteral("/type"), "x86_pkg_temp\n");
        if (zones[z].temperature)
            write(folder + QStringLiteral("/temp"), QByteArray::number(*zones[z].temperature) + "\n");
        for (size_t t = 0; t < zones[z].trips.size(); ++t) {
            const QString stem = folder + QStringLiteral("/trip_point_%1_").arg(t);
            write(stem + QStringLiteral("type"), QByteArray(zones[z].trips[t].type) + "\n");
            write(stem + QStringLiteral("temp"), QByteArray::number(zones[z].trips[t].temperature) + "\n");
        }
    }
}

} // namespace

TEST(SysfsThermalSensors, TheHottestZoneAgainstItsTripPointsGivesTheState)
{
    const std::vector<Trip> laptop = {{"active", 60000}, {"passive", 85000}, {"hot", 95000}, {"critical", 105000}};
    struct Case {
        const char* name;
        std::vector<Zone> zones;
        ThermalState expected;
    };
    // A trip counts once its temperature is reached: 60000 equals the active trip and gives fair,
    // while 86000 is past passive at 85000 but short of hot at 95000 and gives serious. The unset
    // trips, 0 and -273000, both lie below 50000 and would raise the state if they counted.
    const Case cases[] = {
        {"no zones", {}, ThermalState::nominal},
        {"a zone without trips", {{90000, {}}}, ThermalState::nominal},
        {"below every trip", {{45000, laptop}}, ThermalState::nominal},
        {"fans on", {{60000, laptop}}, ThermalState::fair},
        {"throttling", {{86000, laptop}}, ThermalState::serious},
        {"hot trip", {{95000, laptop}}, ThermalState::critical},
        {"past critical", {{110000, laptop}}, ThermalState::critical},
        {"worst zone wins", {{40000, laptop}, {87000, laptop}, {61000, laptop}}, ThermalState::serious},
        {"unset trip is ignored", {{50000, {{"critical", 0}, {"passive", -273000}}}}, ThermalState::nominal},
        {"unknown trip type", {{99000, {{"sleepy", 30000}}}}, ThermalState::nominal},
        {"zone without a temperature", {{std::nullopt, laptop}}, ThermalState::nominal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no zone of the case before is read again.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        makeTree(dir.path(), c.zones);
        SysfsThermalSensors sensors(dir.path());
        EXPECT_EQ(sensors.state(), c.expected);
    }
}

TEST(SysfsThermalSensors, AMissingFolderIsNominal)
{
    QTemporaryDir dir;
    SysfsThermalSensors sensors(dir.path() + QStringLiteral("/absent"));
    EXPECT_EQ(sensors.state(), ThermalState::nominal);
}

TEST(SysfsThermalSensors, TripsStopAtTheFirstGap)
{
    QTemporaryDir dir;
    makeTree(dir.path(), {{100000, {{"active", 50000}}}});
    // trip 2 without trip 1: the kernel numbers trips without gaps, so it is
    // not one of this zone's.
    write(dir.path() + QStringLiteral("/thermal_zone0/trip_point_2_type"), "critical\n");
    // The zone is at 100000, so counting this trip at 90000 would give critical; with trip 0 alone
    // the answer is fair.
    write(dir.path() + QStringLiteral("/thermal_zone0/trip_point_2_temp"), "90000\n");
    SysfsThermalSensors sensors(dir.path());
    EXPECT_EQ(sensors.state(), ThermalState::fair);
}

TEST(MemoryThermalSensors, AnswersWhatTheTestSet)
{
    MemoryThermalSensors sensors;
    EXPECT_EQ(sensors.state(), ThermalState::nominal);
    for (ThermalState state : {ThermalState::fair, ThermalState::serious, ThermalState::critical}) {
        sensors.setState(state);
        EXPECT_EQ(sensors.state(), state);
    }
}
