#pragma once

// A recording session; the store owns the application's one. Capture is not built yet, so
// the session never starts a take of its own: it stays idle unless a test sets
// its state, and shutting down has no take to finish.

#include "recorder/capture/RecordingPhase.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

class RecordingSession : public QObject {
    Q_OBJECT

public:
    explicit RecordingSession(QObject* parent = nullptr);

    RecordingPhase phase() const { return m_phase; }
    // The user-facing message of the last failure.
    const std::optional<QString>& error() const { return m_error; }

    // A preparing, counting-down, starting, recording or stopping session.
    static bool isBusy(RecordingPhase phase);

    // Finishes or abandons the take in progress and answers, on the main
    // thread through the event loop, whether quitting may go on: false only
    // when the take ended in the failed phase. A shutdown already under way
    // is reused: every caller gets the same answer.
    void shutdown(std::function<void(bool)> done);
    // Quitting began: new takes are refused until the quit is cancelled.
    bool isShuttingDown() const { return m_shuttingDown; }

    // After a quit was cancelled: in the idle, ready and failed phases,
    // forgets the shutdown so that recording works normally again; in the
    // other phases nothing.
    void resumeAfterCancelledTermination();

    // Stops the session: a countdown or start is cancelled, a running take
    // finished and saved. Without capture there is no take to stop.
    void stop();

    // For tests: the session's state, and whether finishing a busy take
    // saves it (ready) or fails (failed) when shutting down.
    void setStateForTesting(RecordingPhase phase, std::optional<QString> error = std::nullopt);
    void setTakeSavesForTesting(bool saves) { m_takeSaves = saves; }
    // A take that never finishes: shutdown() does not answer.
    void setShutdownHangsForTesting(bool hangs) { m_shutdownHangs = hangs; }

signals:
    void phaseChanged(RecordingPhase phase);

private:
    void setPhase(RecordingPhase phase);
    void finishShutdown();

    RecordingPhase m_phase = RecordingPhase::idle;
    std::optional<QString> m_error;
    bool m_shuttingDown = false;
    bool m_shutdownInFlight = false;
    QList<std::function<void(bool)>> m_shutdownWaiters;
    bool m_takeSaves = true;
    bool m_shutdownHangs = false;
};

} // namespace pierlane
