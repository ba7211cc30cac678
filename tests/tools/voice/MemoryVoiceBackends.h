#pragma once

// The voice service's backends for tests: a sound server with one
// microphone, a scripted streaming recogniser and granted microphone access,
// over a given model checker.

#include "tools/voice/ScriptVoiceService.h"

#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemorySoundInput.h"
#include "platform/memory/MemoryStreamingSpeechRecognizer.h"

namespace pierlane::voicetest {

struct MemoryVoiceBackends {
    MemorySoundInput sound;
    MemoryStreamingSpeechRecognizer recognizer;
    MemoryPermissionProvider permissions;

    MemoryVoiceBackends()
    {
        sound.setSources({{QStringLiteral("mic"), QStringLiteral("Microphone"), false}});
        permissions.setMicrophone(PermissionProvider::Status::authorized);
    }

    ScriptVoiceService::Backends backends(std::shared_ptr<const ScriptModelSecurity> security)
    {
        ScriptVoiceService::Backends made;
        made.soundInput = &sound;
        made.recognizer = &recognizer;
        made.permissions = &permissions;
        made.security = std::move(security);
        return made;
    }
};

} // namespace pierlane::voicetest
