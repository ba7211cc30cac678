/*
 * Runs an MP4 writer end to end and judges the finished file from outside, by what ffprobe and
 * ffmpeg read back from it. A test opens a writer in a temporary folder, adds its tracks, starts
 * writing, starts a session at a host clock time, appends pictures and sound, ends the session and
 * finishes; only after that is the file probed or decoded. Take does the opening steps, Tone makes
 * sound whose pitch and loudness can be measured later, and writeSeconds feeds both at 30 frames a
 * second. Session starts are mostly far from zero, so a file that kept host clock times would show
 * wrong durations. Other tests cover refusals, a live take's thread count and a writer process
 * that is killed halfway.
 */
#include "platform/linux/FfmpegMediaFileEncoder.h"

#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <csignal>
#include <vector>

using namespace pierlane;

using namespace pierlane::testsupport;

namespace {

// The rate is five bits a second for each pixel, so 320 by 240 asks for 384000. Widening the width
// first keeps the whole product in 64 bits. Fields not set here keep the defaults of the settings
// type.
MediaVideoTrackSettings videoSettings(int width, int height)
{
    MediaVideoTrackSettings settings;
    settings.width = width;
    settings.height = height;
    settings.averageBitRate = qint64(width) * height * 5;
    return settings;
}

// A new file in a folder of its own, its writer started with a video track
// of the given size and `soundTracks` AAC tracks.
struct Take {
    // The order of these members matters. The path is built from the folder, so the folder must be
    // declared first. Destruction runs the other way, so the writer goes before the encoder that
    // made it, and the folder with its file is removed last.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("take.mp4"));
    FfmpegMediaFileEncoder encoder;
    std::unique_ptr<MediaFileWriter> writer;
    // Track numbers as the writer gave them, in the order the tracks were added. A refused track
    // leaves no entry, so this can be shorter than the number asked for.
    std::vector<int> tracks;

    // A constructor cannot use the ASSERT macros, because they return a value expression. Failures
    // are recorded with ADD_FAILURE instead and the constructor returns early, which leaves the
    // object half set up; a test must therefore check started() before it touches the writer.
    Take(int width, int height, int soundTracks, MediaFileLayout layout = MediaFileLayout::fragmented)
    {
        QString error;
        writer = encoder.createWriter(path, &error, layout);
        if (!writer) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        if (!writer->addVideoTrack(videoSettings(width, height))) {
            ADD_FAILURE() << "video track refused";
            return;
        }
        for (int i = 0; i < soundTracks; ++i) {
            if (const auto track = writer->addAudioTrack({}))
                tracks.push_back(*track);
            else
                ADD_FAILURE() << "sound track refused";
        }
        // Tracks have to be added before this call; the tests here add none afterwards.
        if (!writer->startWriting())
            ADD_FAILURE() << writer->errorDescription().toStdString();
    }

    // False when no writer was made, when the video track was refused before writing began, or
    // when the start itself failed.
    bool started() const
    {
        return writer && writer->status() == MediaFileWriter::Status::writing;
    }
};

// A sound source of one tone in a given format.
struct Tone {
    // The defaults, 48 kHz stereo float, are what most tests append; a test changes the fields
    // before the first call of next().
    double hertz = 440;
    int sampleRate = 48000;
    int channels = 2;
    MediaAudioBuffer::SampleFormat format = MediaAudioBuffer::SampleFormat::f32;
    // Frames handed out so far. It gives the phase of the next buffer here, and writeSeconds also
    // derives the next timestamp from it.
    qint64 written = 0;
    std::vector<float> f32;
    std::vector<qint16> s16;

    // The next `frames` frames of the tone.
    MediaAudioBuffer next(int frames)
    {
        // Both sample vectors are filled whatever the format is, and the returned buffer points
        // into one of them. The pointer holds only until the next call on the same tone, which
        // overwrites or reallocates the storage, so a buffer must be appended before another is
        // asked for.
        f32.assign(size_t(frames) * channels, 0);
        s16.assign(size_t(frames) * channels, 0);
        for (int i = 0; i < frames; ++i) {
            // Counting from all frames written keeps the sine unbroken across buffers. Restarting
            // at zero for each buffer would put a click at every join and disturb the measured
            // frequency. The peak of 0.4 is what the RMS checks are computed from.
            const double value = 0.4 * std::sin(2 * M_PI * hertz * double(written + i) / sampleRate);
            for (int channel = 0; channel < channels; ++channel) {
                // Samples are interleaved: with two channels, frame 3 fills elements 6 and 7, both
                // with the same value.
                f32[size_t(i * channels + channel)] = float(value);
                // The largest magnitude is 0.4 times 32767, about 13106, so the conversion cannot
                // overflow 16 bits.
                s16[size_t(i * channels + channel)] = qint16(value * 32767);
            }
        }
        written += frames;
        MediaAudioBuffer buffer;
        buffer.format = format;
        buffer.sampleRate = sampleRate;
        buffer.channels = channels;
        buffer.frameCount = frames;
        buffer.data = format == MediaAudioBuffer::SampleFormat::f32 ? static_cast<const void*>(f32.data())
                                                                    : static_cast<const void*>(s16.data());
        return buffer;
    }
};

// Appends frames at 30 a second from `start` (host clock seconds), with each
// tone's sound beside them, waiting for the encoder rather than dropping.
void writeSeconds(MediaFileWriter& writer, double start, int frames, QImage& picture, std::vector<Tone>& tones,
                  const std::vector<int>& tracks)
{
    // An ASSERT that fails in here returns from this helper only; the calling test is marked as
    // failed but carries on with its next line.
    for (int frame = 0; frame < frames; ++frame) {
        // The hue moves 11 degrees a frame and wraps at 360, so neighbouring pictures differ and
        // the encoder has real changes to code.
        picture.fill(QColor::fromHsv(frame * 11 % 360, 180, 200));
        const double at = start + frame / 30.0;
        ASSERT_TRUE(testsupport::waitUntil([&] { return writer.isReadyForMoreMediaData(MediaFileWriter::videoTrack); },
                                           20000));
        ASSERT_TRUE(writer.appendVideo(MediaVideoFrame::fromImage(picture), MediaTime::fromSeconds(at),
                                       MediaTime::fromRational(1, 30)))
            << writer.errorDescription().toStdString();
        // Tone t goes to tracks[t], so there must be at least as many tracks as tones. With no
        // tones the loop does nothing and an empty track list is fine.
        for (size_t t = 0; t < tones.size(); ++t) {
            Tone& tone = tones[t];
            // The sound of one frame's span.
            const qint64 due = qint64(std::llround((frame + 1) * double(tone.sampleRate) / 30.0));
            // Must be read before next() is called, since that call advances the written count.
            // For a start of 12.5 and 1470 frames already written at 44100 Hz, the buffer begins
            // at about 12.5333.
            const double soundAt = start + double(tone.written) / tone.sampleRate;
            const MediaAudioBuffer buffer = tone.next(int(due - tone.written));
            ASSERT_TRUE(testsupport::waitUntil([&] { return writer.isReadyForMoreMediaData(tracks[t]); }, 20000));
            ASSERT_TRUE(writer.appendAudio(tracks[t], buffer, MediaTime::fromSeconds(soundAt)));
        }
    }
}

// The size asked for and the size found in the file are kept apart because they differ for odd
// input: 321 by 181 comes out as 320 by 180, as 4:2:0 chroma covers pixels in pairs both ways.
struct FileCase {
    const char* name;
    int width;
    int height;
    int audioTracks;
    int frames;
    // As ffprobe must report them.
    int fileWidth;
    int fileHeight;
};

class FfmpegMediaFileEncoderFiles : public testing::TestWithParam<FileCase> {};

TEST_P(FfmpegMediaFileEncoderFiles, WriteH264AndAacTracksTaggedBt709)
{
    const FileCase& c = GetParam();
    Take take(c.width, c.height, c.audioTracks);
    ASSERT_TRUE(take.started());
    auto& writer = take.writer;
    const QString& path = take.path;
    const std::vector<int>& tracks = take.tracks;
    // One default tone for each track that was accepted, so the indices of tones and tracks match
    // as writeSeconds needs.
    std::vector<Tone> tones(tracks.size());
    const double start = 5000.25;
    writer->startSession(MediaTime::fromSeconds(start));
    QImage picture(c.width, c.height, QImage::Format_RGB32);
    writeSeconds(*writer, start, c.frames, picture, tones, tracks);
    // The end is the moment the last picture's thirtieth of a second runs out: 45 frames end 1.5
    // seconds after the start.
    writer->endSession(MediaTime::fromSeconds(start + c.frames / 30.0));
    // Marking tracks as finished is not a condition for finishWriting; several tests below skip it
    // and still expect success.
    for (int track : tracks)
        writer->markAsFinished(track);
    writer->markAsFinished(MediaFileWriter::videoTrack);
    ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().toStdString();
    EXPECT_EQ(writer->status(), MediaFileWriter::Status::completed);

    const QJsonObject probed = probe(path);
    ASSERT_FALSE(probed.isEmpty());
    const QJsonArray video = streamsOf(probed, QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1);
    const QJsonObject picture0 = video[0].toObject();
    EXPECT_EQ(picture0.value("index").toInt(), 0) << "the video track comes first";
    EXPECT_EQ(picture0.value("codec_name").toString(), QStringLiteral("h264"));
    EXPECT_EQ(picture0.value("width").toInt(), c.fileWidth);
    EXPECT_EQ(picture0.value("height").toInt(), c.fileHeight);
    EXPECT_EQ(picture0.value("pix_fmt").toString(), QStringLiteral("yuv420p"));
    // Matrix, primaries and transfer are separate tags in the stream, so each is checked by
    // itself. The range "tv" means luma runs from 16 to 235 rather than over the full 0 to 255.
    EXPECT_EQ(picture0.value("color_space").toString(), QStringLiteral("bt709"));
    EXPECT_EQ(picture0.value("color_primaries").toString(), QStringLiteral("bt709"));
    EXPECT_EQ(picture0.value("color_transfer").toString(), QStringLiteral("bt709"));
    EXPECT_EQ(picture0.value("color_range").toString(), QStringLiteral("tv"));
    EXPECT_EQ(picture0.value("r_frame_rate").toString(), QStringLiteral("30/1"));
    // Frames are counted by reading the file, so a dropped or doubled picture shows up even when
    // the duration is right.
    EXPECT_EQ(readFrames(path), c.frames);
    // With sound every track starts after the AAC priming, 1024 samples.
    EXPECT_NEAR(picture0.value("duration").toString().toDouble(), c.frames / 30.0 + (c.audioTracks ? 0.0213 : 0),
                0.004);

    const QJsonArray sound = streamsOf(probed, QStringLiteral("audio"));
    ASSERT_EQ(sound.size(), c.audioTracks);
    // The tolerance is wider than for video because AAC codes sound in blocks of 1024 samples,
    // 21.3 ms at 48 kHz, so a track's length can be off by about one block. Thirty frames give
    // 1.0213 seconds, give or take 0.03.
    for (const QJsonValue& track : sound) {
        EXPECT_EQ(track.toObject().value("codec_name").toString(), QStringLiteral("aac"));
        EXPECT_EQ(track.toObject().value("sample_rate").toString(), QStringLiteral("48000"));
        EXPECT_EQ(track.toObject().value("channels").toInt(), 2);
        EXPECT_NEAR(track.toObject().value("duration").toString().toDouble(), c.frames / 30.0 + 0.0213, 0.03);
    }
    // ffprobe gives this one list of names to the whole family of related containers, so the check
    // proves the family and not MP4 in particular.
    EXPECT_EQ(probed.value("format").toObject().value("format_name").toString(),
              QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FfmpegMediaFileEncoderFiles,
                         testing::Values(FileCase{"videoOnly", 640, 360, 0, 45, 640, 360},
                                         FileCase{"twoSoundTracks", 320, 240, 2, 60, 320, 240},
                                         FileCase{"oneSoundTrackHd", 1280, 720, 1, 30, 1280, 720},
                                         FileCase{"oddSizeIsCropped", 321, 181, 0, 20, 320, 180}),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// A band of one colour and the BT.709 video-range values it must arrive as:
// Y = 16 + 219 (0.2126 R + 0.7152 G + 0.0722 B), Cb = 128 + 224 (B - Y') / 1.8556,
// Cr = 128 + 224 (R - Y') / 1.5748, with R, G, B and Y' in 0…1.
struct ColourBand {
    const char* name;
    QColor colour;
    int y;
    int cb;
    int cr;
};

TEST(FfmpegMediaFileEncoder, EachColourArrivesAsItsBt709VideoRangeValues)
{
    // Red worked through: Y is 16 + 219 × 0.2126, about 63; Cb is 128 − 224 × 0.2126 / 1.8556,
    // about 102; Cr is 128 + 224 × 0.7874 / 1.5748, which is 240. With the BT.601 matrix its Y
    // would be near 81, far outside the tolerance of 2, so a wrong matrix is caught.
    const ColourBand bands[] = {
        {"red", QColor(255, 0, 0), 63, 102, 240},    {"green", QColor(0, 255, 0), 173, 42, 26},
        {"blue", QColor(0, 0, 255), 32, 240, 118},   {"white", QColor(255, 255, 255), 235, 128, 128},
        {"grey", QColor(128, 128, 128), 126, 128, 128}, {"skin", QColor(224, 172, 140), 171, 109, 152},
    };
    const int bandWidth = 64;
    // Six bands of 64 pixels make a picture 384 wide.
    const int width = bandWidth * int(std::size(bands));
    const int height = 64;
    Take take(width, height, 0);
    ASSERT_TRUE(take.started());
    QImage picture(width, height, QImage::Format_RGB32);
    for (int b = 0; b < int(std::size(bands)); ++b) {
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < bandWidth; ++column)
                picture.setPixelColor(b * bandWidth + column, row, bands[b].colour);
        }
    }
    const int frames = 10;
    take.writer->startSession(MediaTime::fromSeconds(0));
    for (int frame = 0; frame < frames; ++frame) {
        ASSERT_TRUE(waitUntil([&] { return take.writer->isReadyForMoreMediaData(MediaFileWriter::videoTrack); }, 20000));
        ASSERT_TRUE(take.writer->appendVideo(MediaVideoFrame::fromImage(picture), MediaTime::fromRational(frame, 30),
                                             MediaTime::fromRational(1, 30)));
    }
    take.writer->endSession(MediaTime::fromRational(frames, 30));
    take.writer->markAsFinished(MediaFileWriter::videoTrack);
    ASSERT_TRUE(take.writer->finishWriting()) << take.writer->errorDescription().toStdString();

    // The pictures as the stream holds them, planes unconverted; the last
    // one is read.
    const QString raw = take.folder.filePath(QStringLiteral("pictures.yuv"));
    // The output format equals the one the stream is stored in, so no colour conversion comes
    // between the file and the values compared.
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-i"), take.path, QStringLiteral("-f"), QStringLiteral("rawvideo"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A 4:2:0 picture is a full luma plane and two chroma planes of a quarter its size, hence one
    // and a half bytes a pixel: 384 × 64 × 3 / 2 is 36864 bytes.
    const int pictureBytes = width * height * 3 / 2;
    const QByteArray all = file.readAll();
    // The offsets used below hold only if the output is exactly ten whole pictures, so the size is
    // settled first.
    ASSERT_EQ(all.size(), qsizetype(pictureBytes) * frames);
    const QByteArray planes = all.right(pictureBytes);
    // QByteArray yields char, which may be signed; without the cast a chroma value of 240 would
    // read as −16.
    const auto at = [&](int offset) { return int(quint8(planes.at(offset))); };
    const int chromaWidth = width / 2;
    // Planes follow one another as Y, Cb, Cr. Here Cb starts at byte 24576 and Cr, 192 × 32 bytes
    // further, at 30720.
    const int cbPlane = width * height;
    const int crPlane = cbPlane + chromaWidth * (height / 2);
    for (int b = 0; b < int(std::size(bands)); ++b) {
        SCOPED_TRACE(bands[b].name);
        // The middle of the band, away from its edges' filtering.
        const int x = b * bandWidth + bandWidth / 2;
        const int y = height / 2;
        // For the second band x is 96 and y is 32, so luma is at 32 × 384 + 96 = 12384. Chroma has
        // half the columns and half the rows, which gives 16 × 192 + 48 = 3120 from the start of
        // its plane.
        EXPECT_NEAR(at(y * width + x), bands[b].y, 2);
        EXPECT_NEAR(at(cbPlane + (y / 2) * chromaWidth + x / 2), bands[b].cb, 2);
        EXPECT_NEAR(at(crPlane + (y / 2) * chromaWidth + x / 2), bands[b].cr, 2);
    }
}

// Frames at a steady spacing, with the key frames that must follow from it. The times are relative
// to the session start, not to the host clock.
struct CadenceCase {
    const char* name;
    // Seconds between frames.
    double spacing;
    int frames;
    // The key frames' times as ffprobe must show them.
    std::vector<double> keyFrames;
};

class FfmpegMediaFileEncoderKeyFrames : public testing::TestWithParam<CadenceCase> {};

TEST_P(FfmpegMediaFileEncoderKeyFrames, ComeAtLeastEverySecondOfMediaTime)
{
    const CadenceCase& c = GetParam();
    Take take(320, 240, 0);
    ASSERT_TRUE(take.started());
    auto& writer = take.writer;
    const QString& path = take.path;
    const double start = 77.0;
    writer->startSession(MediaTime::fromSeconds(start));
    QImage picture(320, 240, QImage::Format_RGB32);
    for (int frame = 0; frame < c.frames; ++frame) {
        // A calm picture, so that no scene cut adds key frames of its own.
        picture.fill(QColor(100, 120 + frame % 4, 140));
        ASSERT_TRUE(testsupport::waitUntil([&] { return writer->isReadyForMoreMediaData(0); }, 20000));
        ASSERT_TRUE(writer->appendVideo(MediaVideoFrame::fromImage(picture),
                                        MediaTime::fromSeconds(start + frame * c.spacing), MediaTime::invalid()));
    }
    writer->endSession(MediaTime::fromSeconds(start + c.frames * c.spacing));
    ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().toStdString();
    const std::vector<double> keys = keyFrameTimes(path);
    ASSERT_FALSE(keys.empty());
    // Those by the clock are there; the encoder may add more at scene cuts.
    for (double expected : c.keyFrames) {
        // Two milliseconds allow for rounding of timestamps yet are far below the closest spacing
        // of 33 ms, so a key frame one picture off does not pass as a match.
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](double key) { return std::abs(key - expected) < 0.002; }))
            << "no key frame at " << expected;
    }
    // A key frame can only fall on a picture that exists, so the gap may exceed a second by up to
    // one spacing. At 0.7 seconds apart, the picture at 0.7 is too early and the one at 1.4 is the
    // first past the second: a gap of 1.4, under the limit of 1.702.
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_LE(keys[i] - keys[i - 1], 1.0 + c.spacing + 0.002) << "after the key frame at " << keys[i - 1];
}

// Each run goes past its last expected key frame: 100 frames reach 3.3 seconds, 35 reach 3.4, and
// the sparse six reach 3.5, which is only 0.7 after the key frame at 2.8 and so needs none.
INSTANTIATE_TEST_SUITE_P(
    Cases, FfmpegMediaFileEncoderKeyFrames,
    testing::Values(CadenceCase{"thirtyAFrameSecond", 1.0 / 30.0, 100, {0.0, 1.0, 2.0, 3.0}},
                    CadenceCase{"tenASecond", 0.1, 35, {0.0, 1.0, 2.0, 3.0}},
                    // A still screen: a frame now and then; each one past the
                    // second is a key frame.
                    CadenceCase{"sparse", 0.7, 6, {0.0, 1.4, 2.8}}),
    [](const testing::TestParamInfo<CadenceCase>& info) { return info.param.name; });

TEST(FfmpegMediaFileEncoder, BothSoundTracksCarryTheirToneAtItsPitchWhateverTheInputFormat)
{
    Take take(320, 240, 2);
    ASSERT_TRUE(take.started());
    auto& writer = take.writer;
    const QString& path = take.path;
    // The two tracks differ in pitch, so swapped or mixed tracks fail the frequency checks as
    // well.
    std::vector<Tone> tones(2);
    tones[0].hertz = 440;
    // A microphone's mono 16-bit sound at 44.1 kHz.
    tones[1].hertz = 1000;
    // The rate matters to the result: samples taken at 44100 but treated as 48000 would sound at
    // about 1088 Hz, well outside the 5 Hz allowed around 1000.
    tones[1].sampleRate = 44100;
    tones[1].channels = 1;
    tones[1].format = MediaAudioBuffer::SampleFormat::s16;
    const double start = 12.5;
    writer->startSession(MediaTime::fromSeconds(start));
    QImage picture(320, 240, QImage::Format_RGB32);
    writeSeconds(*writer, start, 90, picture, tones, take.tracks);
    writer->endSession(MediaTime::fromSeconds(start + 3));
    ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().toStdString();

    const std::vector<float> first = decodedSound(path, 0);
    const std::vector<float> second = decodedSound(path, 1);
    // Ninety frames make three seconds, so 2.9 seconds of samples at 48000 a second must be there
    // before the measuring windows are used. Those windows run from 0.5 to 2.5 seconds and stay
    // clear of both ends of the sound.
    ASSERT_GT(first.size(), size_t(48000 * 2.9));
    ASSERT_GT(second.size(), size_t(48000 * 2.9));
    // 0.4 peak is 0.28 RMS; AAC keeps it within a few percent.
    EXPECT_NEAR(rms(first, 24000, 120000), 0.283, 0.03);
    EXPECT_NEAR(rms(second, 24000, 120000), 0.283, 0.03);
    EXPECT_NEAR(frequency(first, 24000, 120000), 440, 5);
    EXPECT_NEAR(frequency(second, 24000, 120000), 1000, 5);
}

TEST(FfmpegMediaFileEncoder, TheLastPictureLastsUntilTheEndAndLaterSoundIsCut)
{
    Take take(320, 240, 1);
    ASSERT_TRUE(take.started());
    auto& writer = take.writer;
    const QString& path = take.path;
    const int track = take.tracks[0];
    const double start = 300;
    writer->startSession(MediaTime::fromSeconds(start));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Two pictures in the first tenth of a second, then nothing: a still screen.
    ASSERT_TRUE(writer->appendVideo(MediaVideoFrame::fromImage(picture), MediaTime::fromSeconds(start), MediaTime::invalid()));
    // This picture claims a thirtieth of a second, yet the video must still run to the session's
    // end; the given duration does not cut it short.
    ASSERT_TRUE(writer->appendVideo(MediaVideoFrame::fromImage(picture), MediaTime::fromSeconds(start + 0.1),
                                    MediaTime::fromRational(1, 30)));
    // Sound for three seconds, in tenths.
    Tone tone;
    // Thirty buffers of 4800 frames at 48 kHz last three seconds, one more than the session will
    // keep.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return writer->isReadyForMoreMediaData(track); }, 20000));
        ASSERT_TRUE(writer->appendAudio(track, tone.next(4800), MediaTime::fromSeconds(start + i * 0.1)));
    }
    // Ending at two seconds does two things at once: it stretches the last picture from 0.1 to
    // 2.0, and it drops the third second of sound that was already appended.
    writer->endSession(MediaTime::fromSeconds(start + 2.0));
    ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().toStdString();

    const QJsonObject probed = probe(path);
    const QJsonArray video = streamsOf(probed, QStringLiteral("video"));
    const QJsonArray sound = streamsOf(probed, QStringLiteral("audio"));
    ASSERT_EQ(video.size(), 1);
    ASSERT_EQ(sound.size(), 1);
    // Still two pictures: the gap is filled by the length of the last one, not by repeated frames.
    EXPECT_EQ(readFrames(path), 2);
    // Both after the AAC priming of 1024 samples.
    EXPECT_NEAR(video[0].toObject().value("duration").toString().toDouble(), 2.0213, 0.004);
    EXPECT_NEAR(sound[0].toObject().value("duration").toString().toDouble(), 2.0213, 0.03);
}

TEST(FfmpegMediaFileEncoder, SoundThatStartsLateIsPrecededBySilenceSoItStaysInStep)
{
    Take take(160, 120, 1);
    ASSERT_TRUE(take.started());
    auto& writer = take.writer;
    const QString& path = take.path;
    const int track = take.tracks[0];
    const double start = 40;
    writer->startSession(MediaTime::fromSeconds(start));
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (int frame = 0; frame < 60; ++frame) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return writer->isReadyForMoreMediaData(0); }, 20000));
        ASSERT_TRUE(writer->appendVideo(MediaVideoFrame::fromImage(picture),
                                        MediaTime::fromSeconds(start + frame / 30.0), MediaTime::invalid()));
    }
    // Sound from one second on only, with a half-second pause in it.
    Tone tone;
    for (int i = 0; i < 10; ++i) {
        // The first five buffers cover 1.0 to 1.5 seconds. The sixth, i = 5, is stamped 1.0 + 0.5
        // + 0.5 = 2.0, which is where the session ends, so the pause reaches to the end of the
        // file.
        const double at = start + 1.0 + i * 0.1 + (i >= 5 ? 0.5 : 0.0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return writer->isReadyForMoreMediaData(track); }, 20000));
        ASSERT_TRUE(writer->appendAudio(track, tone.next(4800), MediaTime::fromSeconds(at)));
    }
    writer->endSession(MediaTime::fromSeconds(start + 2.0));
    ASSERT_TRUE(writer->finishWriting());
    const std::vector<float> samples = decodedSound(path, 0);
    ASSERT_GT(samples.size(), size_t(48000 * 1.9));
    // The windows are sample positions at 48000 a second and keep 50 ms away from each change,
    // where the codec smears sound: 2400 to 45600 is 0.05 to 0.95 seconds, and the next two are
    // 1.05 to 1.45 and 1.55 to 1.95.
    EXPECT_LT(rms(samples, 2400, 45600), 0.01) << "silence before the sound began";
    EXPECT_GT(rms(samples, 50400, 69600), 0.25) << "the tone from one second";
    EXPECT_LT(rms(samples, 74400, 93600), 0.01) << "the pause stays a pause";
}

// The box order tells whether a player finds the index before the media, which is what the layouts
// are about.
struct LayoutCase {
    MediaFileLayout layout;
    // Top-level boxes the finished file has, in order, with repeats of the
    // same kind folded into one.
    std::vector<std::string> boxes;
};

class FfmpegMediaFileEncoderLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FfmpegMediaFileEncoderLayouts, PutTheIndexWhereTheLayoutSays)
{
    Take take(160, 120, 1, GetParam().layout);
    ASSERT_TRUE(take.started());
    take.writer->startSession(MediaTime::fromSeconds(0));
    QImage picture(160, 120, QImage::Format_RGB32);
    std::vector<Tone> tones(1);
    writeSeconds(*take.writer, 0, 75, picture, tones, take.tracks);
    take.writer->endSession(MediaTime::fromRational(75, 30));
    take.writer->markAsFinished(MediaFileWriter::videoTrack);
    take.writer->markAsFinished(take.tracks[0]);
    ASSERT_TRUE(take.writer->finishWriting()) << take.writer->errorDescription().toStdString();

    // Runs of one kind are folded because their number is not what is tested: moof, mdat, mdat,
    // moof becomes moof, mdat, moof.
    std::vector<std::string> folded;
    for (const std::string& box : topLevelBoxes(take.path))
        if (folded.empty() || folded.back() != box)
            folded.push_back(box);
    // A fragmented file alternates fragment headers and their media.
    if (GetParam().layout == MediaFileLayout::fragmented) {
        // The count is checked first because resize would pad a shorter list with empty strings.
        // Cutting to four leaves the header, the index and the first fragment, so the result does
        // not depend on how many fragments were written.
        ASSERT_GE(folded.size(), 4u);
        folded.resize(4);
    }
    EXPECT_EQ(folded, GetParam().boxes);
    // Sound and pictures of 2.5 s, behind the AAC priming.
    const QJsonObject probed = probe(take.path);
    // The allowance of 0.05 seconds takes in the 0.0213 of priming.
    EXPECT_NEAR(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
                2.5, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FfmpegMediaFileEncoderLayouts,
                         ::testing::Values(LayoutCase{MediaFileLayout::fragmented, {"ftyp", "moov", "moof", "mdat"}},
                                           LayoutCase{MediaFileLayout::faststart, {"ftyp", "moov", "free", "mdat"}}));

TEST(FfmpegMediaFileEncoder, NeverReplacesAFileOrFollowsALink)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("existing.mp4"));
    {
        // The inner scope closes the file, so its bytes are on disk before the writer is offered
        // the same path.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString link = folder.filePath(QStringLiteral("link.mp4"));
    // The link points to a file that does not exist. A writer that followed it would create
    // target.mp4, and the check further down would find it.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("target.mp4")), link));
    FfmpegMediaFileEncoder encoder;
    for (const QString& path : {existing, link}) {
        QString error;
        EXPECT_FALSE(encoder.createWriter(path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("target.mp4"))));
    EXPECT_EQ(QFile(folder.filePath(QStringLiteral("fresh.mp4"))).exists(), false);
    // The error pointer may be null. The file is there as soon as the writer is made, before any
    // track is added, which is why its permissions can be read at once.
    auto fresh = encoder.createWriter(folder.filePath(QStringLiteral("fresh.mp4")), nullptr);
    ASSERT_TRUE(fresh);
    // Qt reports the owner's rights a second time as those of the current user, so both pairs are
    // expected. The comparison is exact: any right for group or others makes it fail.
    EXPECT_EQ(QFile::permissions(folder.filePath(QStringLiteral("fresh.mp4"))),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

struct RefusalCase {
    const char* name;
    int width;
    int height;
    qint64 bitRate;
};

class FfmpegMediaFileEncoderRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(FfmpegMediaFileEncoderRefusals, AVideoTrackItCannotEncodeIsRefused)
{
    const RefusalCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FfmpegMediaFileEncoder encoder;
    auto writer = encoder.createWriter(folder.filePath(QStringLiteral("take.mp4")), nullptr);
    ASSERT_TRUE(writer);
    // The helper's bit rate is replaced, so that a case can ask for a rate unrelated to its size,
    // such as zero.
    MediaVideoTrackSettings settings = videoSettings(c.width, c.height);
    settings.averageBitRate = c.bitRate;
    EXPECT_FALSE(writer->addVideoTrack(settings));
    EXPECT_EQ(writer->errorDescription(), QStringLiteral("Unsupported video format."));
    // A refused track is final for the writer: it cannot be started afterwards, and its status is
    // failed rather than merely idle.
    EXPECT_FALSE(writer->startWriting());
    EXPECT_EQ(writer->status(), MediaFileWriter::Status::failed);
}

INSTANTIATE_TEST_SUITE_P(Cases, FfmpegMediaFileEncoderRefusals,
                         testing::Values(RefusalCase{"onePixelWide", 1, 100, 1000},
                                         RefusalCase{"tooTall", 64, 20000, 1000000},
                                         RefusalCase{"noBitRate", 64, 64, 0}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// The threads of this process, as the kernel lists them.
int processThreads()
{
    // Linux keeps one directory for each thread here, so counting directories without the dot
    // entries counts threads.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(FfmpegMediaFileEncoder, ALiveTakeRunsTheEncodersLookaheadInItsEncodingCall)
{
    // A small live picture gets two x264 frame threads on any machine. With
    // the writer's own encoding thread that is three; x264's threaded
    // lookahead would be a fourth, holding pictures of its own.
    const int before = processThreads();
    QTemporaryDir folder;
    FfmpegMediaFileEncoder encoder;
    QString error;
    auto writer = encoder.createWriter(folder.filePath(QStringLiteral("live.mp4")), &error);
    ASSERT_TRUE(writer) << error.toStdString();
    MediaVideoTrackSettings settings = videoSettings(320, 240);
    // This setting has to be made before the track is added, as the track is created from it.
    settings.expectsMediaDataInRealTime = true;
    ASSERT_TRUE(writer->addVideoTrack(settings));
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::fromSeconds(1));
    QImage picture(320, 240, QImage::Format_RGB32);
    // No tones and no sound track, so the threads counted below come from the video side alone.
    std::vector<Tone> tones;
    writeSeconds(*writer, 1, 30, picture, tones, {});
    // Counted while the take is still open, as a difference from the count before the writer
    // existed, so threads the test program already had cancel out.
    EXPECT_EQ(processThreads() - before, 3);
    writer->endSession(MediaTime::fromSeconds(2));
    writer->markAsFinished(MediaFileWriter::videoTrack);
    ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().toStdString();
    EXPECT_EQ(readFrames(folder.filePath(QStringLiteral("live.mp4"))), 30);
}

TEST(FfmpegMediaFileEncoder, APictureOfAnotherSizeStopsTheWriter)
{
    Take take(64, 64, 0);
    ASSERT_TRUE(take.started());
    auto& writer = take.writer;
    writer->startSession(MediaTime::fromSeconds(1));
    // The width of 66 is even and otherwise ordinary; only the mismatch with the track's 64 can be
    // the reason for the refusal.
    QImage other(66, 64, QImage::Format_RGB32);
    other.fill(Qt::red);
    EXPECT_FALSE(writer->appendVideo(MediaVideoFrame::fromImage(other), MediaTime::fromSeconds(1), MediaTime::invalid()));
    EXPECT_EQ(writer->status(), MediaFileWriter::Status::failed);
    // Once failed, the writer cannot be finished either, so a caller learns of the broken take
    // even if it ignored the result of the append.
    EXPECT_FALSE(writer->finishWriting());
}

TEST(FfmpegMediaFileEncoder, ATakeWhoseProcessIsKilledStillPlays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("killed.mp4"));
    QProcess child;
    child.start(testsupport::buildPath("pierlane_media_write_probe"), {path});
    ASSERT_TRUE(child.waitForStarted());
    // The wait also ends when the child exits, so a probe that fails at once is reported straight
    // away, with its error output, instead of after the full limit.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return child.canReadLine() || child.state() != QProcess::Running; }, 60000));
    ASSERT_EQ(child.readLine().trimmed(), QByteArray("written")) << child.readAllStandardError().toStdString();
    // Gives the child time to go on writing, so that the kill lands in the middle of its work.
    testsupport::spinFor(700);
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    // Also proves the kill did its job: a child that had ended by itself would report a normal
    // exit, and the file would not be an interrupted one.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QJsonObject probed = probe(path);
    ASSERT_FALSE(probed.isEmpty()) << "ffprobe cannot read the killed take";
    const QJsonArray video = streamsOf(probed, QStringLiteral("video"));
    const QJsonArray sound = streamsOf(probed, QStringLiteral("audio"));
    ASSERT_EQ(video.size(), 1);
    ASSERT_EQ(sound.size(), 1);
    EXPECT_EQ(video[0].toObject().value("codec_name").toString(), QStringLiteral("h264"));
    EXPECT_EQ(video[0].toObject().value("width").toInt(), 320);
    // Three seconds were written before the word and more after it; at most
    // the last second's fragment is lost.
    EXPECT_GE(readFrames(path), 90);
    // The sound is held to a looser measure than in the finished takes: 2.5 seconds must decode,
    // and the level from 0.5 to 2.0 seconds need only show that a real signal is there.
    const std::vector<float> samples = decodedSound(path, 0);
    EXPECT_GT(samples.size(), size_t(48000 * 2.5));
    EXPECT_GT(rms(samples, 24000, 96000), 0.15);
}

} // namespace
