#include "tools/voice/ScriptModelStore.h"

#include "platform/UserDefaults.h"

namespace pierlane {

ScriptModelStore::ScriptModelStore(UserDefaults& defaults, std::optional<QSet<ScriptModelTier>> previewInstalled,
                                   QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
    const QString stored = m_defaults.value(QStringLiteral("scriptVoiceModel")).toString();
    if (stored == QLatin1String("good"))
        m_selected = ScriptModelTier::good;
    else if (stored == QLatin1String("best"))
        m_selected = ScriptModelTier::best;
    if (previewInstalled)
        m_installed = *previewInstalled;
}

ScriptModelStore::~ScriptModelStore() = default;

void ScriptModelStore::setReaderPause(std::function<void()> pause)
{
    m_pauseReader = std::move(pause);
}

void ScriptModelStore::select(ScriptModelTier tier)
{
    if (m_pauseReader)
        m_pauseReader();
    m_selected = tier;
    m_defaults.setValue(QStringLiteral("scriptVoiceModel"), ScriptModelTiers::rawValue(tier));
    emit selectedChanged();
}

// Not available yet: downloads fail at once.
void ScriptModelStore::download(ScriptModelTier)
{
    if (m_downloading)
        return;
    m_error = QStringLiteral("Voice model downloads are not available yet.");
    emit errorChanged();
}

void ScriptModelStore::cancel() {}

void ScriptModelStore::remove(ScriptModelTier)
{
    if (m_downloading)
        return;
    if (m_pauseReader)
        m_pauseReader();
}

void ScriptModelStore::refresh() {}

} // namespace pierlane
