#pragma once

// The system Dock's preferences domain and layout. X11 has no system dock, so
// the Linux backend keeps the domain in a file of our own; the hand-off,
// recovery and mirror logic run against it as they would against a real one.
//
// The domain is one dictionary: preference values ("autohide" Boolean,
// "autohide-delay" number, "tilesize" number, ...) and "persistent-apps", the
// pinned tiles, each shaped
//   {"tile-type": "file-tile", "tile-data": {"file-data": {"_CFURLString": url}}}
// ("tile-type" only when the layout names one).

#include "foundation/AtomicFile.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace pierlane {

class SystemDock {
public:
    virtual ~SystemDock() = default;

    // The file that holds the domain, for watching it; nothing when there is
    // no such file location.
    virtual std::optional<QString> preferencesFilePath() const = 0;

    // The domain's value for `key`; an invalid QVariant when absent or when
    // the domain cannot be read.
    virtual QVariant preference(const QString& key) const = 0;
    // Stores a Boolean, integer, finite double or single-line text value and
    // makes it durable before returning.
    virtual FileStatus setPreference(const QString& key, const QVariant& value) = 0;
    // Removes the key (success when it was absent).
    virtual FileStatus removePreference(const QString& key) = 0;

    // The whole domain as a dictionary, or nothing when it cannot be read.
    virtual std::optional<QVariantMap> readLayout() const = 0;

    // Makes the system dock pick up changed preferences.
    virtual void restart() = 0;
};

} // namespace pierlane
