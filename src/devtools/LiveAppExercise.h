#pragma once

// The launch-flag exercise of the running application: with
// "--exercise-live", "--exercise-script-voice", "--open-script-editor" or
// "--exercise-script-reader" followed by a report path the launch asks it to
// drive the live dock, the script reader's voice, the script editor or the
// script reader's hand-over between window and notch. start() records which
// flags it was given; the script reader's exercise runs through the hook
// the application installs, and the flags without an exercise say on
// standard error that they are not available.

#include "devtools/NativeDockDisplaySampler.h"

#include <QStringList>

#include <functional>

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

    // Starts the script reader's exercise, writing its report to the path,
    // and answers whether it started (not for a preview store); installed
    // by the application, which calls finishTask() when it ends.
    std::function<bool(const QString& output)> scriptReader;
    void finishTask() { m_task = false; }

    // The flags of the last start, in the order of flags().
    const QStringList& requestedFlags() const { return m_requestedFlags; }
    // An exercise is running.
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
