#include "devtools/LiveAppExercise.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <optional>

namespace pierlane {

const QStringList& LiveAppExercise::flags()
{
    static const QStringList list{
        QStringLiteral("--exercise-live"),
        QStringLiteral("--exercise-script-voice"),
        QStringLiteral("--open-script-editor"),
        QStringLiteral("--exercise-script-reader"),
    };
    return list;
}

LiveAppExercise::LiveAppExercise() = default;

LiveAppExercise::~LiveAppExercise() = default;

void LiveAppExercise::setScriptVoice(ScriptVoiceRecoveryProbe::MakeService makeSource, const ScriptModelStore* models,
                                     ScriptVoiceRecoveryProbe::Timing timing)
{
    m_makeVoiceSource = std::move(makeSource);
    m_voiceModels = models;
    m_voiceTiming = timing;
}

void LiveAppExercise::cancel()
{
    // A copy: the task's end may replace the hook while it runs.
    if (const std::function<void()> cancelRunning = m_task ? cancelTask : nullptr)
        cancelRunning();
    m_task = false;
    if (m_voiceProbe)
        m_voiceProbe->cancel();
    m_sampler.stop();
}

void LiveAppExercise::start(DockStore& store, NotchPanelController* notch, QWidget* dock)
{
    start(store, notch, dock, QCoreApplication::arguments());
}

namespace {

// The report path after the first `flag`, when one follows it.
std::optional<QString> outputAfter(const QStringList& arguments, const QString& flag)
{
    const qsizetype at = arguments.indexOf(flag);
    if (at < 0)
        return std::nullopt;
    const QString output = arguments.value(at + 1);
    if (output.isEmpty() || output.startsWith(QLatin1String("--"))) {
        qWarning("PierLane: %s needs the path of its report; nothing was run.", qPrintable(flag));
        return std::nullopt;
    }
    return output;
}

} // namespace

void LiveAppExercise::start(DockStore& store, NotchPanelController* notch, QWidget* dock,
                            const QStringList& arguments)
{
    Q_UNUSED(store);
    Q_UNUSED(notch);
    Q_UNUSED(dock);
    m_requestedFlags.clear();
    for (const QString& flag : flags()) {
        if (arguments.contains(flag))
            m_requestedFlags.append(flag);
    }
    if (hasTask())
        return;
    QStringList unavailable;
    // The first flag that applies starts its task; the later ones are not
    // looked at.
    const QString voiceFlag = QStringLiteral("--exercise-script-voice");
    if (arguments.contains(voiceFlag)) {
        if (!m_makeVoiceSource || !m_voiceModels) {
            unavailable.append(voiceFlag);
        } else if (const std::optional<QString> report = outputAfter(arguments, voiceFlag)) {
            m_voiceProbe = std::make_unique<ScriptVoiceRecoveryProbe>(m_makeVoiceSource, *m_voiceModels, m_voiceTiming);
            m_voiceProbe->run(*report);
            return;
        }
    }
    const QString editorFlag = QStringLiteral("--open-script-editor");
    if (arguments.contains(editorFlag)) {
        if (!openScriptEditor)
            unavailable.append(editorFlag);
        else if (openScriptEditor())
            return;
    }
    struct Hooked {
        const char* flag;
        const std::function<bool(const QString&)>& hook;
    };
    for (const Hooked& hooked : {Hooked{"--exercise-script-reader", scriptReader}, Hooked{"--exercise-live", live}}) {
        const QString flag = QString::fromLatin1(hooked.flag);
        if (!arguments.contains(flag))
            continue;
        if (!hooked.hook) {
            unavailable.append(flag);
        } else if (const std::optional<QString> output = outputAfter(arguments, flag)) {
            if ((m_task = hooked.hook(*output)))
                return;
        }
    }
    if (!unavailable.isEmpty())
        qWarning("PierLane: %s is not available in this build; nothing was run.",
                 qPrintable(unavailable.join(QStringLiteral(", "))));
}

} // namespace pierlane
