#include "devtools/LiveAppExercise.h"

#include <QCoreApplication>
#include <QtGlobal>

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
    m_task = false;
    if (m_voiceProbe)
        m_voiceProbe->cancel();
}

void LiveAppExercise::start(DockStore& store, NotchPanelController* notch, QWidget* dock)
{
    start(store, notch, dock, QCoreApplication::arguments());
}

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
    QStringList unavailable = m_requestedFlags;
    const QString reader = QStringLiteral("--exercise-script-reader");
    const qsizetype at = arguments.indexOf(reader);
    if (at >= 0) {
        unavailable.removeAll(reader);
        const QString output = arguments.value(at + 1);
        if (output.isEmpty() || output.startsWith(QLatin1String("--")))
            qWarning("PierLane: %s needs the path of its report; nothing was run.", qPrintable(reader));
        else if (scriptReader && !m_task)
            m_task = scriptReader(output);
    }
    const QString voiceFlag = QStringLiteral("--exercise-script-voice");
    const qsizetype voiceAt = arguments.indexOf(voiceFlag);
    const QString report = voiceAt >= 0 ? arguments.value(voiceAt + 1) : QString();
    if (voiceAt >= 0 && !report.isEmpty() && !report.startsWith(QLatin1String("--")) && m_makeVoiceSource
        && m_voiceModels) {
        unavailable.removeAll(voiceFlag);
        m_voiceProbe = std::make_unique<ScriptVoiceRecoveryProbe>(m_makeVoiceSource, *m_voiceModels, m_voiceTiming);
        m_voiceProbe->run(report);
    } else if (voiceAt >= 0 && m_makeVoiceSource && m_voiceModels) {
        qWarning("PierLane: --exercise-script-voice needs the path of its report; nothing was run.");
        unavailable.removeAll(voiceFlag);
    }
    if (!unavailable.isEmpty())
        qWarning("PierLane: %s is not available in this build; nothing was run.",
                 qPrintable(unavailable.join(QStringLiteral(", "))));
}

} // namespace pierlane
