#pragma once

// The measuring task of a stress probe: linear code on the main thread that
// gives the thread up only while it sleeps. A sleep runs the event loop for
// its time on a precise timer (the continuous clock, no tolerance); a
// cancelled task's sleep ends at once with Cancelled, which the probe hands
// to its finish like any other failure.

#include <QString>

#include <exception>

class QEventLoop;

namespace pierlane {

class NativeStressTask {
public:
    // The failure text of a cancelled sleep.
    static inline const QString cancellationMessage = QStringLiteral("The operation was cancelled.");

    struct Cancelled : std::exception {
        const char* what() const noexcept override { return "cancelled"; }
    };
    // A failure raised inside the schedule, with its text.
    struct Failure : std::exception {
        QString message;
        explicit Failure(QString message) : message(std::move(message)) {}
        const char* what() const noexcept override { return "failure"; }
    };

    // Sleeps `seconds` (none for zero or less); throws Cancelled when the
    // task is or becomes cancelled.
    void sleep(double seconds);
    // Cancels the task: a sleep under way ends at once.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    bool m_cancelled = false;
    QEventLoop* m_loop = nullptr;
};

} // namespace pierlane
