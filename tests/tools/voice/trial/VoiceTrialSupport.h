#pragma once

// What the voice trials share: the script they read aloud and espeak-ng's
// reading of it, a sound server of the test's own whose default microphone
// hears what is played into its "reading" output (the output's monitor
// through a remapped source, since a microphone is a source that is no
// monitor itself), and voice following on that server with PocketSphinx.

#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptVoiceService.h"

#include "platform/linux/PocketSphinxStreamingRecognizer.h"
#include "platform/linux/PulseSoundInput.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "support/PrivateSoundServer.h"
#include "support/SpokenMedia.h"

#include <QProcess>
#include <QString>

#include <memory>

namespace pierlane::voicetrial {

inline const QString readScript = QStringLiteral(
    "Good evening everyone and thank you for coming tonight. We have a great show for you. "
    "First we will talk about the garden and the trees that grow near the river. "
    "Then we will look at the old bridge and the people who built it many years ago. "
    "Finally we will share a few stories from the town and answer your questions.");

struct ListeningServer {
    testsupport::PrivateSoundServer server;
    // The remapped source's module, for unloading the microphone.
    QString microphoneModule;

    // The server runs with the "reading" output and the "listening" source
    // as its default.
    bool ready()
    {
        if (!server.ready() || !server.loadNullSink(QStringLiteral("reading"), QStringLiteral("Reading")))
            return false;
        microphoneModule = server
                               .pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                       QStringLiteral("master=reading.monitor"),
                                       QStringLiteral("source_name=listening")})
                               .trimmed();
        return !microphoneModule.isEmpty()
            && server.run({QStringLiteral("set-default-source"), QStringLiteral("listening")});
    }
};

// espeak-ng's reading of the script as a WAVE file in `folder`; empty when
// it could not be made.
inline QString readingWave(const QString& folder)
{
    return testsupport::spokenWave(folder, QStringLiteral("<speak>") + readScript + QStringLiteral("</speak>"),
                                   QStringLiteral("reading.wav"));
}

// Starts paplay playing `wave` into the server's "reading" output; false
// when it did not start.
inline bool playReading(QProcess& play, const testsupport::PrivateSoundServer& server, const QString& wave)
{
    play.start(QStringLiteral("paplay"),
               {QStringLiteral("--server=") + server.address(), QStringLiteral("--device=reading"), wave});
    return play.waitForStarted(10'000);
}

// Voice following on the server's default microphone, the microphone
// granted, with the models that `security` checks.
struct FollowingVoice {
    PulseSoundInput sound;
    PocketSphinxStreamingRecognizer recognizer;
    MemoryPermissionProvider permissions;
    std::unique_ptr<ScriptVoiceService> service;

    FollowingVoice(const QString& server, std::shared_ptr<const ScriptModelSecurity> security)
        : sound(server)
    {
        permissions.setMicrophone(PermissionProvider::Status::authorized);
        ScriptVoiceService::Backends backends;
        backends.soundInput = &sound;
        backends.recognizer = &recognizer;
        backends.permissions = &permissions;
        backends.security = std::move(security);
        service = std::make_unique<ScriptVoiceService>(backends);
    }
};

} // namespace pierlane::voicetrial
