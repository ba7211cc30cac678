#pragma once

// A private sound server with a tone playing: a null sink "speakers" (the
// default output), a microphone "tone_mic" remapped from the sink's monitor
// (a source that is no monitor itself, described as "Tone") and ffmpeg's
// 1000 Hz sine (at an eighth of full scale) played into the sink by paplay
// for half a minute.

#include "support/PrivateSoundServer.h"

#include <QProcess>
#include <QTemporaryDir>

namespace pierlane::testsupport {

class ToneSoundServer {
public:
    ToneSoundServer()
    {
        if (!m_folder.isValid() || !m_server.ready())
            return;
        if (!m_server.loadNullSink(QStringLiteral("speakers"), QStringLiteral("Speakers")))
            return;
        m_server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")});
        if (m_server.pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                            QStringLiteral("master=speakers.monitor"), QStringLiteral("source_name=tone_mic"),
                            QStringLiteral("source_properties=device.description=Tone")})
                .isEmpty())
            return;
        const QString tone = m_folder.filePath(QStringLiteral("tone.wav"));
        if (QProcess::execute(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                               QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=1000:duration=30"), tone})
            != 0)
            return;
        m_player.start(QStringLiteral("paplay"), {QStringLiteral("--server=") + m_server.address(),
                                                  QStringLiteral("--device=speakers"), tone});
        m_ready = m_player.waitForStarted(5000);
    }
    ~ToneSoundServer()
    {
        m_player.kill();
        m_player.waitForFinished(5000);
    }
    ToneSoundServer(const ToneSoundServer&) = delete;
    ToneSoundServer& operator=(const ToneSoundServer&) = delete;

    bool ready() const { return m_ready; }
    PrivateSoundServer& server() { return m_server; }

private:
    QTemporaryDir m_folder;
    PrivateSoundServer m_server;
    QProcess m_player;
    bool m_ready = false;
};

} // namespace pierlane::testsupport
