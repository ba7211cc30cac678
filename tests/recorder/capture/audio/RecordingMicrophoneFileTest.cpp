// The take's microphone for real: a tone played into a private sound
// server's output, heard by a microphone remapped from its monitor, captured
// by the take's microphone onto a writer queue and written as the AAC
// microphone track of an MP4 through the FFmpeg encoder; ffmpeg decodes the
// track back and finds the tone in it.
#include "recorder/capture/RecordingMicrophoneCapture.h"

#include "foundation/SerialWorker.h"
#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "platform/linux/PulseSoundInput.h"
#include "support/MediaProbe.h"
#include "support/ToneSoundServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace pierlane;

TEST(RecordingMicrophoneFile, TheMicrophonesToneIsInTheTakesAacTrack)
{
    testsupport::ToneSoundServer tone;
    ASSERT_TRUE(tone.ready());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Demo.mp4"));

    FfmpegMediaFileEncoder encoder;
    QString error;
    std::unique_ptr<MediaFileWriter> writer = encoder.createWriter(path, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    MediaVideoTrackSettings video;
    video.width = 64;
    video.height = 48;
    video.averageBitRate = 100000;
    ASSERT_TRUE(writer->addVideoTrack(video));
    MediaAudioTrackSettings audio;
    audio.sampleRate = 48000;
    audio.channels = 1;
    const std::optional<int> microphoneTrack = writer->addAudioTrack(audio);
    ASSERT_TRUE(microphoneTrack.has_value());
    ASSERT_TRUE(writer->startWriting()) << writer->errorDescription().toStdString();

    // The writer's queue: the take's writer sees every buffer there, in order.
    SerialWorker queue;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    bool started = false;
    double lastEnd = 0;
    std::atomic<double> heardSeconds {0};
    PulseSoundInput input(tone.server().address());
    RecordingMicrophoneCapture microphone(input, [] {
        return QList<RecordingMicrophoneCapture::Microphone> {{QStringLiteral("tone_mic"), QStringLiteral("Tone")}};
    });
    microphone.start(QStringLiteral("tone_mic"), [&](std::function<void()> job) { queue.run(std::move(job)); },
                     [&](const MediaAudioBuffer& buffer, double time) {
                         const MediaTime at = MediaTime::fromSeconds(time);
                         if (!started) {
                             started = true;
                             writer->startSession(at);
                             writer->appendVideo(MediaVideoFrame::fromImage(picture), at, MediaTime::invalid());
                         }
                         writer->appendAudio(*microphoneTrack, buffer, at);
                         lastEnd = time + double(buffer.frameCount) / buffer.sampleRate;
                         heardSeconds = heardSeconds + double(buffer.frameCount) / buffer.sampleRate;
                     });
    EXPECT_FALSE(microphone.replacementNotice().has_value());
    for (int waited = 0; waited < 15000 && heardSeconds < 1.5; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    microphone.stop();
    queue.waitForDone();
    ASSERT_GE(heardSeconds.load(), 1.5);
    writer->endSession(MediaTime::fromSeconds(lastEnd));
    writer->markAsFinished(MediaFileWriter::videoTrack);
    writer->markAsFinished(*microphoneTrack);
    ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().toStdString();

    const QJsonArray sounds = testsupport::streamsOf(testsupport::probe(path), QStringLiteral("audio"));
    ASSERT_EQ(sounds.size(), 1);
    const QJsonObject sound = sounds.at(0).toObject();
    EXPECT_EQ(sound.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(sound.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    EXPECT_EQ(sound.value(QStringLiteral("channels")).toInt(), 1);

    // The tone at an eighth of full scale is 0.088 RMS; silence would be 0.
    const std::vector<float> samples = testsupport::decodedSound(path, 0);
    ASSERT_GE(samples.size(), size_t(48000));
    EXPECT_NEAR(testsupport::rms(samples, 12000, 48000), 0.125 / std::sqrt(2.0), 0.015);
    EXPECT_NEAR(testsupport::frequency(samples, 12000, 48000), 1000.0, 5.0);
}
