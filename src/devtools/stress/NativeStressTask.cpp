/*
 * Lets linear code wait without blocking the main thread, by running a nested event loop that
 * either the timer or cancel() quits.
 */
#include "devtools/stress/NativeStressTask.h"

#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace pierlane {

void NativeStressTask::sleep(double seconds)
{
    if (m_cancelled)
        throw Cancelled();
    if (std::isfinite(seconds) && seconds > 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(std::max(0, int(std::lround(seconds * 1000.0))));
        // The enclosing loop is put back afterwards, so m_loop never points at this stack object
        // once it is gone.
        QEventLoop* outer = m_loop;
        m_loop = &loop;
        loop.exec();
        m_loop = outer;
    }
    if (m_cancelled)
        throw Cancelled();
}

void NativeStressTask::cancel()
{
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}

} // namespace pierlane
