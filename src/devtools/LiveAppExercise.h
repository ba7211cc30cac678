#pragma once

// The launch-flag exercise of the running application: with
// "--exercise-live", "--exercise-script-voice" or "--open-script-editor" the
// launch asks it to drive the live dock, the script reader's voice or the
// script editor. None of these exercises is built yet: start() records which
// flags it was given, says on standard error that they are not available,
// and runs nothing.

#include "devtools/NativeDockDisplaySampler.h"

#include <QStringList>

class QWidget;

namespace pierlane {

class DockStore;
class NotchPanelController;

class LiveAppExercise {
public:
    // The flags start() reads, in this order.
    static const QStringList& flags();

    LiveAppExercise() = default;

    // Reads the exercise flags among the process's arguments.
    void start(DockStore& store, NotchPanelController* notch, QWidget* dock);
    // The same with the arguments given.
    void start(DockStore& store, NotchPanelController* notch, QWidget* dock, const QStringList& arguments);

    // The flags of the last start, in the order of flags().
    const QStringList& requestedFlags() const { return m_requestedFlags; }
    // An exercise is running (never, while none is built).
    bool hasTask() const { return m_task; }
    // Cancels and clears the running exercise.
    void cancel() { m_task = false; }

    NativeDockDisplaySampler& sampler() { return m_sampler; }

private:
    bool m_task = false;
    NativeDockDisplaySampler m_sampler;
    QStringList m_requestedFlags;
};

} // namespace pierlane
