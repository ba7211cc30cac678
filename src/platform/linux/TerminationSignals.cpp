#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pierlane {

namespace {

// The one piece of process-wide state here, and it has to be: a signal
// handler may only call async-signal-safe functions and can reach no object,
// so the pipe it writes to is a plain static. The TerminationSignals object
// that opened it owns it and closes it again.
int signalPipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe only loses a repeated request, never the first one.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    // Another object's handlers are in place: this one stays inactive.
    if (signalPipe[0] >= 0)
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    m_ownsPipe = true;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    m_notifier = notifier;
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_active = ::sigaction(SIGTERM, &action, &m_previousTerm) == 0 && ::sigaction(SIGINT, &action, &m_previousInt) == 0;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_ownsPipe)
        return;
    // The handlers go before the pipe they write to.
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    delete m_notifier;
    const int readEnd = signalPipe[0];
    const int writeEnd = signalPipe[1];
    signalPipe[0] = signalPipe[1] = -1;
    ::close(writeEnd);
    ::close(readEnd);
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1)
        emit requested(byte);
}

} // namespace pierlane
