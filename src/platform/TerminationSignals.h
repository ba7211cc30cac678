#pragma once

// SIGTERM and SIGINT as requests to quit. The process-wide handlers only
// write the signal number to a pipe; the notice is read on the main thread,
// so the quit runs in order instead of inside a signal handler.

#include <QObject>

#include <signal.h>

namespace pierlane {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers for as long as the object lives; its owner is the
    // mode that quits in order (the normal launch). Only one may be active at
    // a time: another made while one lives stays inactive. Make on the main
    // thread after the application object exists.
    TerminationSignals();
    // Puts the handlers that were there before back.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the handlers are in place.
    bool active() const { return m_active; }

signals:
    // A termination signal arrived (its number).
    void requested(int signalNumber);

private:
    void readPending();

    bool m_active = false;
    bool m_ownsPipe = false;
    QObject* m_notifier = nullptr;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
};

} // namespace pierlane
