#pragma once

// The launch-flag exercise of the running application: with
// "--exercise-live", "--exercise-script-voice", "--open-script-editor" or
// "--exercise-script-reader" the launch asks it to drive the live dock, the
// script reader's voice, the script editor or the script reader's hand-over
// between window and notch. "--exercise-script-voice" followed by a report
// path runs the voice recovery probe over the voice sources it is handed;
// "--exercise-script-reader" followed by a report path runs the reader's
// exercise through the hook the application installs. For the others start()
// records the flags, says on standard error that they are not available, and
// runs nothing.

#include "devtools/stress/NativeDockDisplaySampler.h"
#include "tools/voice/ScriptVoiceRecoveryProbe.h"

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace pierlane {

class DockStore;
class NotchPanelController;
class ScriptModelStore;

class LiveAppExercise {
public:
    // The flags start() reads, in this order.
    static const QStringList& flags();

    LiveAppExercise();
    ~LiveAppExercise();

    // What the voice exercise runs over: fresh voice sources and the model
    // store whose selected tier it uses. Without them it is not available.
    void setScriptVoice(ScriptVoiceRecoveryProbe::MakeService makeSource, const ScriptModelStore* models,
                        ScriptVoiceRecoveryProbe::Timing timing = {});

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
    bool hasTask() const { return m_task || (m_voiceProbe && m_voiceProbe->isRunning()); }
    // Cancels and clears the running exercise.
    void cancel();

    NativeDockDisplaySampler& sampler() { return m_sampler; }

private:
    bool m_task = false;
    NativeDockDisplaySampler m_sampler;
    ScriptVoiceRecoveryProbe::MakeService m_makeVoiceSource;
    const ScriptModelStore* m_voiceModels = nullptr;
    ScriptVoiceRecoveryProbe::Timing m_voiceTiming;
    std::unique_ptr<ScriptVoiceRecoveryProbe> m_voiceProbe;
    QStringList m_requestedFlags;
};

} // namespace pierlane
