/*
 * Runs voice following through three start, listen and stop cycles and writes a JSON report on
 * whether each one came up and fell quiet again. A cycle moves from startCycle() through poll()
 * and stopCycle() to recordCycle(), which starts the next or calls finish(). The waits are
 * single-shot timers on the event loop, so nothing blocks. Timers and receive functions carry the
 * token of their cycle and do nothing once it has changed, which is how cancel() and finish()
 * silence whatever is still pending.
 */
#include "tools/voice/ScriptVoiceRecoveryProbe.h"

#include "tools/voice/ScriptModelStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>

namespace pierlane {

namespace {

constexpr int cycleCount = 3;

} // namespace

ScriptVoiceRecoveryProbe::ScriptVoiceRecoveryProbe(MakeService makeService, const ScriptModelStore& models,
                                                   Timing timing, QObject* parent)
    : QObject(parent), m_makeService(std::move(makeService)), m_models(models), m_timing(timing)
{
}

ScriptVoiceRecoveryProbe::ScriptVoiceRecoveryProbe(MakeService makeService, const ScriptModelStore& models,
                                                   QObject* parent)
    : ScriptVoiceRecoveryProbe(std::move(makeService), models, Timing{}, parent)
{
}

ScriptVoiceRecoveryProbe::~ScriptVoiceRecoveryProbe()
{
    if (m_service)
        m_service->endSession(false);
}

void ScriptVoiceRecoveryProbe::run(const QString& output, std::function<void(const QJsonObject&)> done)
{
    if (m_running)
        return;
    m_running = true;
    m_output = output;
    m_done = std::move(done);
    m_cycles.clear();
    m_cycle = 0;
    m_service = m_makeService();
    startCycle();
}

void ScriptVoiceRecoveryProbe::startCycle()
{
    const int token = ++m_token;
    // State and counters are reset before start(), because the service reports loading before that
    // call returns and poll() reads the state straight after.
    m_state = ScriptVoiceState::idle();
    m_readySeconds.reset();
    m_levels = 0;
    m_transcripts = 0;
    m_cycleClock.start();
    // The receive function is handed to the service and may be called when the probe is gone, so
    // it checks a guarded pointer first.
    QPointer<ScriptVoiceRecoveryProbe> self(this);
    m_service->start(m_models.selected(), QString(), [self, token](const ScriptVoiceEvent& event) {
        if (!self || self->m_token != token)
            return;
        switch (event.kind()) {
        case ScriptVoiceEvent::Case::state:
            self->m_state = event.state();
            if (event.state() == ScriptVoiceState::listening())
                self->m_readySeconds = double(self->m_cycleClock.nsecsElapsed()) / 1e9;
            break;
        case ScriptVoiceEvent::Case::level:
            ++self->m_levels;
            break;
        case ScriptVoiceEvent::Case::transcript:
        // Progress counts as a transcript update here, since both show that speech was recognised.
        case ScriptVoiceEvent::Case::progress:
            ++self->m_transcripts;
            break;
        default:
            break;
        }
    });
    poll(m_timing.polls);
}

// Waits while the state is loading, one pollMs per step. When the steps run out the cycle is
// stopped still loading, and so fails; a state of failed or idle stops it without further waiting.
void ScriptVoiceRecoveryProbe::poll(int remaining)
{
    const int token = m_token;
    if (m_state == ScriptVoiceState::loading() && remaining > 0) {
        QTimer::singleShot(m_timing.pollMs, this, [this, token, remaining] {
            if (m_token == token)
                poll(remaining - 1);
        });
        return;
    }
    if (m_state == ScriptVoiceState::listening()) {
        QTimer::singleShot(m_timing.listenMs, this, [this, token] {
            if (m_token == token)
                stopCycle();
        });
        return;
    }
    stopCycle();
}

void ScriptVoiceRecoveryProbe::stopCycle()
{
    const int token = m_token;
    // Taken before the session ends, so the record shows the state the cycle reached. A failure
    // during the listening time therefore shows up here.
    m_stateAtStop = m_state.description();
    const bool listening = m_state == ScriptVoiceState::listening();
    m_service->endSession(false);
    // Read after endSession(), so a level arriving during that call is not taken for a late one.
    m_levelsAtStop = m_levels;
    // The session's receive function still counts levels that come late.
    QTimer::singleShot(m_timing.quietMs, this, [this, token, listening] {
        if (m_token != token)
            return;
        QJsonObject record;
        const bool quiet = m_levels == m_levelsAtStop;
        record.insert(QStringLiteral("state"), m_stateAtStop);
        record.insert(QStringLiteral("readySeconds"), m_readySeconds ? QJsonValue(*m_readySeconds) : QJsonValue());
        record.insert(QStringLiteral("audioUpdates"), m_levels);
        record.insert(QStringLiteral("transcriptUpdates"), m_transcripts);
        record.insert(QStringLiteral("quietAfterStop"), quiet);
        // A cycle with 40 levels at the stop passes if it was listening and the count is still 40
        // after the quiet time; 41 means audio went on after the stop.
        record.insert(QStringLiteral("passed"), quiet && listening && m_levels >= 1);
        m_cycles.append(record);
        recordCycle();
    });
}

void ScriptVoiceRecoveryProbe::recordCycle()
{
    if (++m_cycle < cycleCount)
        startCycle();
    else
        finish();
}

void ScriptVoiceRecoveryProbe::cancel()
{
    if (!m_running)
        return;
    // The new token disowns pending timers and late events. The interrupted cycle leaves no
    // record, so the report has fewer than three cycles and reads failed.
    ++m_token;
    m_service->endSession(false);
    finish();
}

void ScriptVoiceRecoveryProbe::finish()
{
    ++m_token;
    m_running = false;
    // Too few cycles fail the run even when each recorded one passed.
    bool passed = m_cycles.size() == cycleCount;
    QJsonArray cycles;
    for (const QJsonObject& cycle : std::as_const(m_cycles)) {
        passed = passed && cycle.value(QStringLiteral("passed")).toBool();
        cycles.append(cycle);
    }
    QJsonObject report;
    report.insert(QStringLiteral("status"), passed ? QStringLiteral("passed") : QStringLiteral("failed"));
    report.insert(QStringLiteral("model"), ScriptModelTiers::rawValue(m_models.selected()));
    report.insert(QStringLiteral("cycles"), cycles);
    report.insert(QStringLiteral("audioSaved"), false);
    report.insert(QStringLiteral("transcriptsSaved"), false);
    // The harness's mark that the run came to its end (all cycles run).
    report.insert(QStringLiteral("completed"), m_cycles.size() == cycleCount);
    // QJsonDocument writes an object's keys in sorted order.
    QSaveFile file(m_output);
    // QSaveFile replaces the target only on commit, so an earlier report stays whole if writing
    // fails. The report still goes to the callback when the file cannot be opened.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(report).toJson(QJsonDocument::Indented));
        file.commit();
    }
    m_service->endSession(false);
    if (m_done)
        m_done(report);
}

} // namespace pierlane
