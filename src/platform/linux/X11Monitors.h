#pragma once

// How many monitors an X display shows: the active monitors RandR reports
// for each screen, and one for a screen that reports none (or whose server
// has no RandR 1.5), since the screen itself is then the display. Opens its
// own short connection; safe from any thread.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace pierlane::X11Monitors {

struct Monitor {
    // The monitor's name atom, which RandR keeps for the server's life; 0
    // for a screen that reports no monitors.
    quint32 id = 0;
    // In pixels, screen coordinates.
    QRect frame;
    // The name RandR gives the monitor, which is the name of its output
    // ("HDMI-1") unless a client named it; empty for a screen that reports
    // no monitors, or when the name could not be read.
    QString name;

    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// 0 when the display does not answer. `displayName` like ":0"; empty means
// $DISPLAY.
int count(const QString& displayName = {});

// The active monitors of the display's default screen, in RandR's order, or
// the screen itself as one monitor when it reports none. Nothing when the
// display does not answer.
std::optional<QList<Monitor>> ofDefaultScreen(const QString& displayName = {});

} // namespace pierlane::X11Monitors
