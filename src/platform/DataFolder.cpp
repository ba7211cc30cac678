/*
 * Works out the folder afresh on each call: an override, once set, decides alone, and otherwise
 * XDG_DATA_HOME is tried before HOME. One mutex guards the override's flag and value, so a reader
 * sees both change together.
 */
#include "platform/DataFolder.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace pierlane::DataFolder {

namespace {

QMutex overrideMutex;
// Kept apart from the value because an override holding nothing means "no folder", not "ask the
// environment".
bool overridden = false;
std::optional<QString> overrideFolder;

std::optional<QString> absoluteEnvironmentPath(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return std::nullopt;
    return QDir::cleanPath(value);
}

} // namespace

std::optional<QString> applicationSupport()
{
    {
        QMutexLocker lock(&overrideMutex);
        if (overridden) {
            if (!overrideFolder || !QDir::isAbsolutePath(*overrideFolder))
                return std::nullopt;
            return QDir::cleanPath(*overrideFolder);
        }
    }
    // With XDG_DATA_HOME=/data/ the answer is /data/PierLane; a relative "data" falls through to
    // HOME.
    if (const auto dataHome = absoluteEnvironmentPath("XDG_DATA_HOME"))
        return QDir::cleanPath(*dataHome + QStringLiteral("/PierLane"));
    if (const auto home = absoluteEnvironmentPath("HOME"))
        return QDir::cleanPath(*home + QStringLiteral("/.local/share/PierLane"));
    return std::nullopt;
}

void setOverride(std::optional<QString> folder)
{
    QMutexLocker lock(&overrideMutex);
    overridden = true;
    overrideFolder = std::move(folder);
}

void clearOverride()
{
    QMutexLocker lock(&overrideMutex);
    overridden = false;
    overrideFolder.reset();
}

} // namespace pierlane::DataFolder
