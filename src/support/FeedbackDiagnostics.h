#pragma once

// An in-memory log of recent diagnostic events, from which a feedback
// report's optional attachment is built. The application root owns the one
// log of the process and hands it to the dock's motion trace, its writer.
// Only a fixed vocabulary enters it: a handful of exact texts, and texts that
// start with a known prefix, which are cut down to that prefix and
// " [details omitted]" so that no run-time detail (names, paths, numbers) is
// ever kept. It holds the newest 120 events, hands out those of the last 15
// minutes, and is never written to disk. Every operation is safe from any
// thread.

#include <QList>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

namespace pierlane {

struct FeedbackLogEvent {
    double uptime = 0; // seconds since the machine booted; always finite
    QString message;   // the sanitised text; never empty

    friend bool operator==(const FeedbackLogEvent&, const FeedbackLogEvent&) = default;
};

class FeedbackLogBuffer {
public:
    // How many events are kept, and how old an event handed out may be.
    static constexpr int capacity = 120;
    static constexpr double window = 900;
    // A message longer than this in UTF-8 is dropped whole.
    static constexpr int maximumBytes = 1024;

    // The texts kept unchanged.
    static const QList<QString>& exact();
    // The prefixes whose remainder is a run-time detail, first match wins.
    static const QList<QString>& states();

    // The allow-list rule: the text to store for a message, or none when the
    // message is not an allowed event.
    static std::optional<QString> sanitize(const QString& message);

    // Offers one event; an event that fails a rule is silently not stored.
    void record(const QString& message, double uptime);
    // The stored events that are not in the future and at most 900 s old
    // relative to now, oldest first.
    QList<FeedbackLogEvent> recent(double now) const;

private:
    mutable QMutex m_lock;
    std::deque<FeedbackLogEvent> m_events;
};

} // namespace pierlane
