#pragma once

// When the launch feedback (the bounce of an application's icon) last
// started, per application, so that it starts at most once for one launch
// even when several sources report the launch (the dock's own open and the
// launch notifications that follow it). Keyed by standardized path; every
// operation standardizes the path it is given. Clock readings are seconds of
// system uptime.

#include <QHash>
#include <QString>

namespace pierlane {

struct AppLaunchFeedback {
    // Per standardized path, when launch feedback last started. The
    // running-apps service removes an entry itself when a launch ends, so that
    // the next launch of that application shows feedback at once.
    QHash<QString, double> lastLaunch;

    // Whether launch feedback may start for `path` at `now`: only when it did
    // not start for that application within the last 3 seconds. When it may,
    // entries 10 seconds old and older are dropped and the start is recorded;
    // otherwise nothing changes.
    bool begin(const QString& path, double now);

    friend bool operator==(const AppLaunchFeedback&, const AppLaunchFeedback&) = default;
};

} // namespace pierlane
