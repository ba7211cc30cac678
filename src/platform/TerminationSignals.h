#pragma once

// SIGTERM and SIGINT as requests to quit. The process-wide handlers only
// write the signal number to a pipe; the notice is read on the main thread,
// so the quit runs in order instead of inside a signal handler.

#include <QObject>

namespace pierlane {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers once per process (a second call answers the same
    // object). Call on the main thread after the application object exists.
    static TerminationSignals& install();

    // Whether the handlers are in place.
    bool active() const { return m_active; }

signals:
    // A termination signal arrived (its number).
    void requested(int signalNumber);

private:
    TerminationSignals();
    void readPending();

    bool m_active = false;
};

} // namespace pierlane
