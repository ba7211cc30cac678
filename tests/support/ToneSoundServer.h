#pragma once

// A private sound server with a tone playing: a null sink "speakers" (the
// default output), a microphone "tone_mic" remapped from the sink's monitor
// (a source that is no monitor itself, described as "Tone") and ffmpeg's
// 1000 Hz sine (at an eighth of full scale) played into the sink by paplay
// for half a minute.
//
// Given a voice, the microphone hears a sink of its own instead, "voice",
// into which a second paplay plays a sine of the voice's frequency, and it
// is the default input: the computer's sound and the microphone then carry
// different tones, so a test can tell the two apart.

#include "support/PrivateSoundServer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace pierlane::testsupport {

class ToneSoundServer {
public:
    explicit ToneSoundServer(int speakerFrequency = 1000, std::optional<int> voiceFrequency = std::nullopt)
    {
        if (!m_folder.isValid() || !m_server.ready())
            return;
        if (!m_server.loadNullSink(QStringLiteral("speakers"), QStringLiteral("Speakers")))
            return;
        m_server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")});
        const QString heard = voiceFrequency ? QStringLiteral("voice") : QStringLiteral("speakers");
        if (voiceFrequency && !m_server.loadNullSink(heard, QStringLiteral("Voice")))
            return;
        if (m_server.pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                            QStringLiteral("master=") + heard + QStringLiteral(".monitor"),
                            QStringLiteral("source_name=tone_mic"),
                            QStringLiteral("source_properties=device.description=Tone")})
                .isEmpty())
            return;
        if (voiceFrequency && !m_server.run({QStringLiteral("set-default-source"), QStringLiteral("tone_mic")}))
            return;
        m_ready = play(m_speakers, QStringLiteral("speakers"), speakerFrequency)
            && (!voiceFrequency || play(m_voice, heard, *voiceFrequency));
    }
    ~ToneSoundServer()
    {
        for (QProcess* player : {&m_speakers, &m_voice}) {
            player->kill();
            player->waitForFinished(5000);
        }
    }
    ToneSoundServer(const ToneSoundServer&) = delete;
    ToneSoundServer& operator=(const ToneSoundServer&) = delete;

    bool ready() const { return m_ready; }
    PrivateSoundServer& server() { return m_server; }

private:
    // Plays half a minute of a sine of `frequency` into `sink`; whether the
    // player started.
    bool play(QProcess& player, const QString& sink, int frequency)
    {
        const QString tone = m_folder.filePath(QStringLiteral("tone-%1.wav").arg(frequency));
        if (!QFileInfo::exists(tone)
            && QProcess::execute(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("sine=frequency=%1:duration=30").arg(frequency), tone})
                   != 0)
            return false;
        // Played with a short latency, as a sound card runs: a null sink
        // otherwise renders in blocks of up to two seconds, and its monitor
        // hears nothing for as long after it is opened.
        player.start(QStringLiteral("paplay"), {QStringLiteral("--server=") + m_server.address(),
                                                QStringLiteral("--device=") + sink,
                                                QStringLiteral("--latency-msec=20"), tone});
        return player.waitForStarted(5000);
    }

    QTemporaryDir m_folder;
    PrivateSoundServer m_server;
    QProcess m_speakers;
    QProcess m_voice;
    bool m_ready = false;
};

} // namespace pierlane::testsupport
