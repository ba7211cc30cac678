/*
 * Works out the machine's thermal state by comparing zone temperatures with their trip points.
 * state() reads the zones' files afresh and gives the numbers to zoneState(), which compares them
 * without touching the file system. Both keep the worst state found so far through std::max, which
 * needs ThermalState's values to rise from nominal to critical.
 */
#include "platform/linux/SysfsThermalSensors.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace pierlane {

namespace {

// A small sysfs attribute as trimmed text; absent when unreadable.
std::optional<QString> readAttribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromLatin1(file.read(64)).trimmed();
}

std::optional<long long> readNumber(const QString& path)
{
    const std::optional<QString> text = readAttribute(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const long long value = text->toLongLong(&ok);
    // Text that is no whole number counts as missing, like an unreadable file.
    return ok ? std::optional<long long>(value) : std::nullopt;
}

ThermalState tripState(const QString& type)
{
    if (type == QLatin1String("critical") || type == QLatin1String("hot"))
        return ThermalState::critical;
    if (type == QLatin1String("passive"))
        return ThermalState::serious;
    if (type == QLatin1String("active"))
        return ThermalState::fair;
    return ThermalState::nominal;
}

} // namespace

SysfsThermalSensors::SysfsThermalSensors(QString root)
    : m_root(std::move(root))
{
}

ThermalState SysfsThermalSensors::zoneState(long long temperature, const std::vector<QString>& types,
                                            const std::vector<long long>& temperatures)
{
    // A temperature equal to a trip counts as reached. At 85000, with a passive trip at 80000 and
    // a critical one at 100000, the first gives serious and the second is skipped, so the zone is
    // serious.
    ThermalState worst = ThermalState::nominal;
    // Trips without a partner in the other list are ignored.
    const size_t count = std::min(types.size(), temperatures.size());
    for (size_t i = 0; i < count; ++i) {
        // A trip at or below zero is one the firmware left unset.
        if (temperatures[i] <= 0 || temperature < temperatures[i])
            continue;
        worst = std::max(worst, tripState(types[i]));
    }
    return worst;
}

ThermalState SysfsThermalSensors::state()
{
    ThermalState worst = ThermalState::nominal;
    const QDir root(m_root);
    const QStringList zones =
        root.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& zone : zones) {
        const QString folder = root.filePath(zone);
        const std::optional<long long> temperature = readNumber(folder + QStringLiteral("/temp"));
        // A zone whose temperature cannot be read has no say in the result.
        if (!temperature)
            continue;
        std::vector<QString> types;
        std::vector<long long> temperatures;
        // Trip points are numbered from 0 without gaps.
        for (int trip = 0;; ++trip) {
            const QString stem = folder + QStringLiteral("/trip_point_%1_").arg(trip);
            const std::optional<QString> type = readAttribute(stem + QStringLiteral("type"));
            const std::optional<long long> at = readNumber(stem + QStringLiteral("temp"));
            // The first number without both values ends the list, which keeps the two vectors the
            // same length.
            if (!type || !at)
                break;
            types.push_back(*type);
            temperatures.push_back(*at);
        }
        worst = std::max(worst, zoneState(*temperature, types, temperatures));
    }
    return worst;
}

} // namespace pierlane
