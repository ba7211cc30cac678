#pragma once

// The launch-flag exercises of the running application. After the launch,
// start() looks for four flags, in this order, and starts at most one task:
// "--exercise-script-voice" followed by a report path runs the voice
// recovery probe over the voice sources it is handed; "--open-script-editor"
// opens the script editor; "--exercise-script-reader" followed by a report
// path runs the reader's exercise; "--exercise-live" followed by a report
// path runs the live exercise of the dock and the notch. The last three go
// through hooks the application installs (they answer whether they started:
// never for a preview store). A flag without its path, or whose hook is not
// installed, is passed over; the latter is said on standard error.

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
    // The same for the live exercise.
    std::function<bool(const QString& output)> live;
    // Opens the script editor (a moment after the launch); answers whether
    // it will.
    std::function<bool()> openScriptEditor;
    // Cancels the task a hook started; installed with the hooks.
    std::function<void()> cancelTask;
    void finishTask() { m_task = false; }

    // The flags of the last start, in the order of flags().
    const QStringList& requestedFlags() const { return m_requestedFlags; }
    // An exercise is running.
    bool hasTask() const { return m_task || (m_voiceProbe && m_voiceProbe->isRunning()); }
    // Cancels and clears the running exercise and stops the sampler.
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
