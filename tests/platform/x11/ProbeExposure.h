#pragma once

// For the tests' probe programs: waiting, with the event loop running, until
// the window they show is exposed on the display.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace pierlane::testsupport {

// True once `window` is exposed; false when `timeoutMs` passed first.
inline bool waitUntilExposed(QWidget& window, int timeoutMs = 15000)
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto exposed = [&] { return window.windowHandle() && window.windowHandle()->isExposed(); };
    QEventLoop waiting;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (exposed() || deadline.hasExpired())
            waiting.quit();
    });
    poll.start(20);
    if (!exposed())
        waiting.exec();
    return exposed();
}

} // namespace pierlane::testsupport
