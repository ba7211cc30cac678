#pragma once

// The focus timer's state: one countdown of 1 to 120 minutes. Its state
// (ready, paused, running, completed) follows from the fields. Moments are
// kept as seconds since 2001-01-01 00:00:00 UTC, the form they are stored in.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pierlane {

struct FocusSession {
    static constexpr qint64 defaultDuration = 1500;
    static constexpr qint64 shortestDuration = 60;
    static constexpr qint64 longestDuration = 7200;
    static inline const QString identifierPrefix = QStringLiteral("PierLane.focus.");

    qint64 duration = defaultDuration;
    qint64 remaining = defaultDuration;
    std::optional<double> deadline; // seconds since 2001; present while running
    std::optional<QString> notificationID;
    bool completed = false;

    friend bool operator==(const FocusSession&, const FocusSession&) = default;

    bool running() const { return deadline.has_value(); }

    // Brings stored values into range: the duration into 60...7200 s, the
    // remaining time into 0...duration. A deadline that is not a finite,
    // representable moment, or lies farther ahead of `now` than a whole
    // session can reach, is dropped together with its notification.
    void normalize(const QDateTime& now);
    // Whole seconds left at `at`, rounded up, never negative; a distance too
    // large for the result gives its largest value.
    qint64 seconds(const QDateTime& at) const;
    // Starts (without a deadline) or pauses (with one) at `at`.
    void toggle(const QDateTime& at);
    // Completes a running session whose deadline is at or before `at`; true
    // when it changed.
    bool expireIfDue(const QDateTime& at);

    // "PierLane.focus." and a fresh upper-case UUID.
    static QString newIdentifier();

    QJsonObject toJson() const;
    // Nothing when a required key ("duration", "remaining", "completed") is
    // missing or any key has the wrong type.
    static std::optional<FocusSession> fromJson(const QJsonObject& object);
    QByteArray encoded() const;
    static std::optional<FocusSession> decode(const QByteArray& data);

    // Conversions between moments and seconds since 2001.
    static double referenceSeconds(const QDateTime& moment);
    static QDateTime moment(double referenceSeconds);
    // Whether the seconds since 2001 name a moment a date can hold.
    static bool representable(double referenceSeconds);
};

} // namespace pierlane
