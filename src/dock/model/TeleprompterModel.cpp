/*
 * Records pauses and voice state and signals both, updating fields before emitting so that
 * directly connected slots read new values.
 */
#include "dock/model/TeleprompterModel.h"

#include "platform/UserDefaults.h"

namespace pierlane {

TeleprompterModel::TeleprompterModel(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

void TeleprompterModel::pause()
{
    ++m_pauseCount;
    emit paused();
}

void TeleprompterModel::setVoiceState(bool running, bool reachedEnd)
{
    // Repeating the same pair emits nothing.
    if (running == m_running && reachedEnd == m_reachedEnd)
        return;
    m_running = running;
    m_reachedEnd = reachedEnd;
    emit voiceStateChanged();
}

} // namespace pierlane
