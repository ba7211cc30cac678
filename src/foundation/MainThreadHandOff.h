#pragma once

// Hands work from a worker thread back to the main thread for an object that
// the main thread may delete meanwhile.
//
// Checking a QPointer on the worker and then posting to the object races
// with its deletion: the object can go between the check and the post, and
// the post then locks the event list of freed memory (a hang or a crash).
// The event goes to the application object instead, which outlives every
// context, and the context is looked at only on its own thread.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace pierlane {

// Runs `work` on the main thread once its event loop gets to it, unless
// `context` (an object of the main thread, guarded where it was made) is gone
// by then. Safe to call from any thread.
template <class Work>
void postWhileAlive(QPointer<QObject> context, Work work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context = std::move(context), work = std::move(work)]() mutable {
            if (context)
                work();
        },
        Qt::QueuedConnection);
}

} // namespace pierlane
