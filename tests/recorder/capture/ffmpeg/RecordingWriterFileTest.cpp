/*
 * Feeds the recording writer one still picture and three seconds of two different tones, stops it,
 * and checks the resulting MP4 with ffprobe and by decoding its sound. Time is simulated: the
 * samples and the stop carry their own times from 500 s on, so nothing waits for three real
 * seconds. Samples are handed over on the writer's queue and the stop reports through a callback;
 * two helpers turn both into blocking calls, which keeps the order picture, sound, stop, file
 * checks. The tones differ in pitch, rate and channels, so each track can be told apart after
 * encoding.
 */
#include "recorder/capture/RecordingWriter.h"

#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "support/MediaProbe.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <future>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Runs `job` on the writer's queue and waits for it.
void onQueue(RecordingWriter& writer, const std::function<void()>& job)
{
    // The lambda holds `job` and this promise by reference; both stay alive because the function
    // does not return before the job has run.
    std::promise<void> done;
    writer.runOnQueue([&] {
        job();
        done.set_value();
    });
    done.get_future().wait();
}

// Blocks until the writer reports the end and hands back what it reported. A null pointer means
// success, which is why the test expects false.
std::exception_ptr finish(RecordingWriter& writer, MediaTime stoppedAt)
{
    std::promise<std::exception_ptr> result;
    writer.finish(false, stoppedAt, [&](std::exception_ptr thrown) { result.set_value(thrown); });
    return result.get_future().get();
}

// A tone's next `frames` frames, interleaved.
struct Tone {
    double hertz;
    int sampleRate;
    int channels;
    // Carried over from call to call, so the sine goes on where the last chunk ended: the second
    // chunk of 4800 frames starts at frame 4800, not at 0.
    qint64 written = 0;

    std::vector<qint16> s16(int frames)
    {
        std::vector<qint16> samples(size_t(frames * channels));
        for (int i = 0; i < frames; ++i) {
            // Each channel of a frame gets the same value. The peak is 0.4 of full scale, about
            // 13106, so the tone's RMS is 0.4 / √2 ≈ 0.283, the level looked for after decoding.
            for (int c = 0; c < channels; ++c)
                samples[size_t(i * channels + c)]
                    = qint16(0.4 * 32767 * std::sin(2 * M_PI * hertz * double(written + i) / sampleRate));
        }
        written += frames;
        return samples;
    }
};

TEST(RecordingWriterFile, AStillScreenWithBothSoundsLastsUntilTheStopAndCarriesBothTones)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("take.mp4"));
    FfmpegMediaFileEncoder encoder;
    // Never moved on: the writer's `now` stays at 500 s while the samples' times advance.
    auto now = std::make_shared<MediaTime>(MediaTime::fromSeconds(500));
    RecordingWriter::Clock clock;
    clock.now = [now] { return *now; };
    std::vector<QString> failures;
    RecordingWriter::Callbacks callbacks;
    callbacks.failure = [&](const QString& message) { failures.push_back(message); };
    // Declared after `failures`, which its callback refers to, and so destroyed before it.
    RecordingWriter writer(encoder, path, 640, 360, {RecordingAudioKind::system, RecordingAudioKind::microphone},
                           callbacks, clock);

    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    MediaVideoSample frame;
    frame.status = MediaFrameStatus::complete;
    frame.image = MediaVideoFrame::fromImage(picture);
    frame.presentationTime = MediaTime::fromSeconds(500);
    frame.duration = MediaTime::fromRational(1, 30);
    onQueue(writer, [&] { writer.consume(frame); });
    // The screen never changes again; the sound goes on for three seconds,
    // the system's at 48 kHz stereo, the microphone's at 44.1 kHz mono.
    Tone system{440, 48000, 2};
    Tone microphone{1000, 44100, 1};
    // Thirty chunks of 0.1 s: 4800 frames at 48000 and 4410 at 44100 last equally long. The last
    // chunk starts at 502.9 s and ends at 503 s, just where the take is stopped.
    for (int tenth = 0; tenth < 30; ++tenth) {
        const MediaTime at = MediaTime::fromSeconds(500 + tenth * 0.1);
        std::vector<qint16> systemSamples = system.s16(4800);
        std::vector<qint16> microphoneSamples = microphone.s16(4410);
        onQueue(writer, [&] {
            // The sample only points into the two vectors, which live until the end of this pass,
            // after onQueue has returned. The system sound leaves channels and rate at the
            // buffer's defaults; the microphone's sample, reusing the same object, must set both.
            MediaAudioSample sample;
            sample.buffer.format = MediaAudioBuffer::SampleFormat::s16;
            sample.buffer.data = systemSamples.data();
            sample.buffer.frameCount = 4800;
            sample.presentationTime = at;
            writer.consumeAudio(sample, RecordingAudioKind::system);
            sample.buffer.channels = 1;
            sample.buffer.sampleRate = 44100;
            sample.buffer.data = microphoneSamples.data();
            sample.buffer.frameCount = 4410;
            writer.consumeAudio(sample, RecordingAudioKind::microphone);
        });
    }
    EXPECT_FALSE(finish(writer, MediaTime::fromSeconds(503)));
    EXPECT_TRUE(failures.empty());

    const QJsonObject probed = probe(path);
    const QJsonArray video = streamsOf(probed, QStringLiteral("video"));
    const QJsonArray sound = streamsOf(probed, QStringLiteral("audio"));
    ASSERT_EQ(video.size(), 1);
    ASSERT_EQ(sound.size(), 2);
    EXPECT_EQ(video[0].toObject().value("index").toInt(), 0);
    EXPECT_EQ(video[0].toObject().value("codec_name").toString(), QStringLiteral("h264"));
    EXPECT_EQ(video[0].toObject().value("width").toInt(), 640);
    EXPECT_EQ(video[0].toObject().value("color_space").toString(), QStringLiteral("bt709"));
    // The first picture, and its copy shown at the stop.
    EXPECT_EQ(readFrames(path), 2);
    // The stop plus one frame, after the AAC priming (1024 samples).
    EXPECT_NEAR(video[0].toObject().value("duration").toString().toDouble(), 3.0 + 1.0 / 30 + 0.0213, 0.005);
    // Both tracks come back as 48 kHz stereo, though the microphone went in as 44.1 kHz mono.
    for (int track = 0; track < 2; ++track) {
        EXPECT_EQ(sound[track].toObject().value("codec_name").toString(), QStringLiteral("aac"));
        EXPECT_EQ(sound[track].toObject().value("sample_rate").toString(), QStringLiteral("48000"));
        EXPECT_EQ(sound[track].toObject().value("channels").toInt(), 2);
    }
    // Each track carries its own tone; which one comes first is not fixed.
    std::vector<double> pitches;
    for (int track = 0; track < 2; ++track) {
        const std::vector<float> samples = decodedSound(path, track);
        ASSERT_GT(samples.size(), size_t(48000 * 2.9));
        EXPECT_NEAR(rms(samples, 24000, 120000), 0.283, 0.03);
        pitches.push_back(frequency(samples, 24000, 120000));
    }
    // In ascending order the 440 Hz tone comes first. The 5 Hz margin also tells conversion from
    // relabelling: 44.1 kHz samples played as 48 kHz would turn 1000 Hz into about 1088 Hz.
    std::sort(pitches.begin(), pitches.end());
    EXPECT_NEAR(pitches[0], 440, 5);
    EXPECT_NEAR(pitches[1], 1000, 5);
}

} // namespace
