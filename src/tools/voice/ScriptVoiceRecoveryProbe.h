#pragma once

// A scripted self-test of the voice pipeline for developers: three voice
// sessions in a row on one fresh voice source with the selected model,
// each checked for reaching listening, producing microphone levels and
// falling silent once ended, written as a JSON report. The developer
// harness runs it with "--exercise-script-voice <report path>".

#include "tools/voice/ScriptVoiceProviding.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

class ScriptModelStore;

class ScriptVoiceRecoveryProbe : public QObject {
    Q_OBJECT

public:
    struct Timing {
        int pollMs = 50;
        int polls = 200;
        int listenMs = 4000;
        int quietMs = 300;
    };

    using MakeService = std::function<std::unique_ptr<ScriptVoiceProviding>()>;

    // `models` gives the selected tier at every cycle and for the report.
    ScriptVoiceRecoveryProbe(MakeService makeService, const ScriptModelStore& models, Timing timing,
                             QObject* parent = nullptr);
    ScriptVoiceRecoveryProbe(MakeService makeService, const ScriptModelStore& models, QObject* parent = nullptr);
    ~ScriptVoiceRecoveryProbe() override;

    // Runs the three cycles, writes the report to `output` (atomically; a
    // failure to write leaves none) and then calls `done` with the report.
    void run(const QString& output, std::function<void(const QJsonObject& report)> done = {});
    // Stops a run: the running cycle is not recorded and the report is
    // written with the cycles done.
    void cancel();

    bool isRunning() const { return m_running; }

private:
    void startCycle();
    void poll(int remaining);
    void stopCycle();
    void recordCycle();
    void finish();

    MakeService m_makeService;
    const ScriptModelStore& m_models;
    Timing m_timing;
    std::unique_ptr<ScriptVoiceProviding> m_service;
    QString m_output;
    std::function<void(const QJsonObject&)> m_done;
    QList<QJsonObject> m_cycles;
    int m_cycle = 0;
    bool m_running = false;
    // The cycle in progress.
    ScriptVoiceState m_state;
    QElapsedTimer m_cycleClock;
    std::optional<double> m_readySeconds;
    int m_levels = 0;
    int m_transcripts = 0;
    int m_levelsAtStop = 0;
    QString m_stateAtStop;
    // Renewed per cycle: timers of an ended cycle find it changed.
    int m_token = 0;
};

} // namespace pierlane
