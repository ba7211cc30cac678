#include "dock/model/DefaultAppUsage.h"

#include "foundation/StandardizedPath.h"

#include "foundation/Json.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pierlane {

namespace {

constexpr int maximumPathBytes = 1024;

// The extension of the last path component, ignoring a leading dot (a
// hidden file has no extension) and trailing separators.
QString pathExtension(const QString& path)
{
    QString name = path;
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// An application here is a desktop entry, so the bundle test is ".desktop".
bool isApplicationPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && path.toUtf8().size() <= maximumPathBytes
        && !path.contains(QChar(u'\0')) && pathExtension(path).toLower() == QLatin1String("desktop");
}

bool acceptable(const DefaultAppUsage::Record& record, double now)
{
    return std::isfinite(record.activations) && std::isfinite(record.foregroundSeconds)
        && std::isfinite(record.lastUsed) && record.activations >= 0 && record.foregroundSeconds >= 0
        && now - record.lastUsed <= DefaultAppUsage::maximumAge;
}

} // namespace

DefaultAppUsage::DefaultAppUsage(const QMap<QString, Record>& raw, double now)
{
    // QMap iterates in ascending path order, which decides ties below.
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        const QString& path = it.key();
        const Record& entry = it.value();
        if (!isApplicationPath(path) || !acceptable(entry, now))
            continue;
        const Record record{
            std::min(entry.activations, maximumActivations),
            std::min(entry.foregroundSeconds, maximumForegroundSeconds),
            std::min(entry.lastUsed, now),
        };
        const QString key = standardizedPath(path);
        auto existing = records.find(key);
        if (existing == records.end())
            records.insert(key, record);
        else if (record.lastUsed > existing->lastUsed)
            *existing = record;
    }
    trim(now);
}

void DefaultAppUsage::trim(double now)
{
    records.removeIf([now](const auto& entry) { return now - entry.value().lastUsed > maximumAge; });
    if (records.size() <= maximumRecords)
        return;

    std::vector<std::pair<QString, Record>> ordered;
    ordered.reserve(records.size());
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        ordered.emplace_back(it.key(), it.value());
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        if (a.second.lastUsed != b.second.lastUsed)
            return a.second.lastUsed > b.second.lastUsed;
        return a.first < b.first;
    });
    ordered.resize(maximumRecords);
    records.clear();
    for (const auto& [path, record] : ordered)
        records.insert(path, record);
}

QMap<QString, DefaultAppUsage::Record> DefaultAppUsage::decodeRecords(const QByteArray& json)
{
    const QJsonObject document = json::parseObject(json);
    const QJsonObject stored = json::requiredObject(document, QStringLiteral("records"));
    QMap<QString, Record> result;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        const QJsonObject entry = json::toObject(it.value(), it.key());
        result.insert(it.key(), Record{
            json::requiredDouble(entry, QStringLiteral("activations")),
            json::requiredDouble(entry, QStringLiteral("foregroundSeconds")),
            json::requiredDouble(entry, QStringLiteral("lastUsed")),
        });
    }
    return result;
}

} // namespace pierlane
