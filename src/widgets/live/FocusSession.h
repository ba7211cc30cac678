#pragma once

// One focus-timer countdown: its length, what is left of it, and the moment
// it ends while it runs.

#include <QDateTime>
#include <QString>

#include <optional>

namespace pierlane {

struct FocusSession {
    int duration = 25 * 60;              // seconds
    int remaining = 25 * 60;             // seconds left while paused
    std::optional<QDateTime> deadline;   // set while the countdown runs
    std::optional<QString> notificationID;
    bool completed = false;

    // Seconds left at `date`: `remaining` while paused, else the time to the
    // deadline rounded up; never below 0.
    int secondsLeft(const QDateTime& date) const;
    // Starts the countdown from what is left (a spent one from its full
    // length), or pauses a running one.
    void toggle(const QDateTime& date);

    friend bool operator==(const FocusSession&, const FocusSession&) = default;
};

} // namespace pierlane
