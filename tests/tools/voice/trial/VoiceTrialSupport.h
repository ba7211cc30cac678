#pragma once

// What the voice trials share: the script they read aloud, and a sound
// server of the test's own whose default microphone hears what is played
// into its "reading" output (the output's monitor through a remapped source,
// since a microphone is a source that is no monitor itself).

#include "support/PrivateSoundServer.h"

#include <QString>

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

} // namespace pierlane::voicetrial
