#include "tools/voice/ScriptVoiceService.h"

namespace pierlane {

ScriptVoiceService::ScriptVoiceService(Backends backends, QObject* parent) : QObject(parent), m_backends(backends) {}

ScriptVoiceService::~ScriptVoiceService() = default;

// Not available yet: every session fails at once with a plain sentence.
void ScriptVoiceService::start(ScriptModelTier, const QString&, Receive receive)
{
    receive(ScriptVoiceEvent::state(ScriptVoiceState::loading()));
    receive(ScriptVoiceEvent::level(0));
    receive(ScriptVoiceEvent::state(ScriptVoiceState::failed(QStringLiteral("Voice following is not available yet."))));
}

void ScriptVoiceService::endSession(bool) {}

} // namespace pierlane
