// The FFmpeg media reader over files the ffmpeg tool makes in a fresh folder:
// what the probe reports, the pictures and sound it decodes (compared with
// ffmpeg's own decoding), exact seeks, orientation, colour matrices, and the
// sentence a broken or hostile file gets instead of a crash or a hang.

#include "platform/linux/FfmpegMediaAssetReader.h"

#include "support/MediaProbe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include <sys/stat.h>

using namespace pierlane;

namespace {

// Every test runs on a fixture of its own, so tests may reuse a name such as plain.mp4 without
// meeting each other's files. The helpers build on one another: `clip` and `reference` go through
// `make`, which is the one place that runs ffmpeg and reports its failure.
class FfmpegMediaAssetReaderTest : public testing::Test {
protected:
    // Runs ffmpeg with `arguments` followed by the output file `name` in the
    // test's folder; the path, or an empty string after a failure.
    QString make(const QString& name, const QStringList& arguments)
    {
        const QString path = folder.filePath(name);
        QProcess ffmpeg;
        // With -nostdin ffmpeg can't ask whether to overwrite and fails when the output exists. A
        // name can therefore be made once in a test, and `reference` can be called once for an
        // index, since its file is named by the index alone.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     QStringList{"-nostdin", "-v", "error"} + arguments + QStringList{path});
        // The wait is also false when ffmpeg could not be started or takes longer than 60 s. The
        // exit code means something only once the process has ended, so it is read second. The
        // failure recorded here does not stop the test, which goes on with an empty path.
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
            ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
            return {};
        }
        return path;
    }
    // testsrc2 pictures of `size` at `rate` for `seconds`, H.264 with a key
    // frame every second, and a 440 Hz tone unless `withSound` is false.
    QString clip(const QString& name, const QString& size, int rate, double seconds, bool withSound = true,
                 const QStringList& extra = {})
    {
        QStringList arguments{"-f", "lavfi", "-i",
                              QStringLiteral("testsrc2=size=%1:rate=%2").arg(size).arg(rate)};
        // The sine source is the second input. In the finished file the pictures are track 1 and
        // the sound track 2, the numbers the tests pass to `openVideo` and `openAudio`.
        if (withSound)
            arguments += {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
        // Both sources are endless, and -t ends the output. A -g equal to the rate puts key frames
        // one second apart: at 30 a second, pictures 0, 30 and 60. The ultrafast preset adds none
        // at scene changes, so the tests can count on these places.
        arguments += {"-t", QString::number(seconds), "-c:v", "libx264", "-preset", "ultrafast", "-g",
                      QString::number(rate), "-pix_fmt", "yuv420p"};
        if (withSound)
            arguments += {"-c:a", "aac"};
        // `extra` stands after the inputs and codecs and before the output's name, so ffmpeg takes
        // it as output options.
        return make(name, arguments + extra);
    }
    // Picture `index` of `path` as ffmpeg itself decodes it (turned as the
    // file says, as ffmpeg's players show it).
    QImage reference(const QString& path, int index)
    {
        // `n` counts decoded pictures from 0, as the tests do. The comma is escaped because a bare
        // one would end the filter in ffmpeg's filter syntax. Without -frames:v 1 ffmpeg would
        // read on to the end of the file.
        const QString png = make(QStringLiteral("ref-%1.png").arg(index),
                                 {"-i", path, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(index), "-frames:v", "1"});
        // If ffmpeg failed, the path is empty and the picture null, which `meanDifference` answers
        // with 255.
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }
    // The mean difference of the colour channels of two pictures of one size.
    static double meanDifference(const QImage& a, const QImage& b)
    {
        // 255 is the most a channel can differ, so pictures that can't be compared fail any limit
        // the tests set. Two null pictures have equal sizes, hence the second check; it also keeps
        // the division below from being by zero.
        if (a.size() != b.size() || a.isNull())
            return 255;
        double total = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        }
        // Three channels for each pixel, alpha left out. If one channel is 6 off at every pixel
        // and the others agree, the result is 6 / 3 = 2.0, just too much for the tests' limit.
        return total / (3.0 * a.width() * a.height());
    }
    // Nothing is returned when the file loads, and `message` is then left as it was. Any exception
    // other than a MediaAssetError passes through and fails the test.
    std::optional<MediaAssetError::Kind> loadFailure(const QString& path, QString* message = nullptr)
    {
        try {
            reader.loadAsset(path);
        } catch (const MediaAssetError& error) {
            if (message)
                *message = error.message();
            return error.kind();
        }
        return std::nullopt;
    }

    // Declared before the reader, so it is destroyed after it: the files are removed once the
    // reader is gone.
    QTemporaryDir folder;
    FfmpegMediaAssetReader reader;
};

TEST_F(FfmpegMediaAssetReaderTest, TheProbeReportsLengthTracksSizeRateAndSound)
{
    const QString path = clip("plain.mp4", "320x240", 30, 2);
    const auto asset = reader.loadAsset(path);
    // AAC codes sound in blocks of 1024 samples, about 0.021 s at 48000, so the sound need not end
    // exactly at 2 s. The tolerance leaves room for one such block. The picture track, 60 pictures
    // of 1/30 s, is held to 2 s far more tightly below.
    EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.03);
    const auto video = asset->tracks(MediaType::video);
    const auto audio = asset->tracks(MediaType::audio);
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(video[0].trackID, 1);
    EXPECT_EQ(audio[0].trackID, 2);
    EXPECT_EQ(video[0].naturalSize, QSizeF(320, 240));
    EXPECT_EQ(video[0].preferredTransform, QTransform());
    EXPECT_DOUBLE_EQ(video[0].nominalFrameRate, 30);
    EXPECT_EQ(video[0].timeRange.start, MediaTime::fromRational(0, 1));
    EXPECT_NEAR(video[0].timeRange.end.seconds(), 2.0, 1e-9);
    EXPECT_EQ(audio[0].sampleRate, 48000);
    EXPECT_EQ(audio[0].channelCount, 1);
    EXPECT_NEAR(audio[0].timeRange.duration().seconds(), 2.0, 0.03);
    EXPECT_TRUE(asset->hasAudio());
}

TEST_F(FfmpegMediaAssetReaderTest, PicturesComeInOrderWithExactTimesAndMatchFfmpegsOwn)
{
    const QString path = clip("plain.mp4", "320x240", 30, 2, false);
    const auto asset = reader.loadAsset(path);
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
    int count = 0;
    QImage frame40;
    while (const auto frame = video->nextFrame()) {
        // Times are compared as exact fractions: picture 40 is at 40/30 s, with no rounding error
        // adding up over the file.
        EXPECT_EQ(frame->presentationTime, MediaTime::fromRational(count, 30)) << count;
        EXPECT_EQ(frame->duration, MediaTime::fromRational(1, 30)) << count;
        EXPECT_EQ(frame->image.format(), QImage::Format_RGB32);
        // Picture 40 lies ten after the key frame at 30, so its pixels are right only if the
        // pictures between were decoded too.
        if (count == 40)
            frame40 = frame->image;
        ++count;
    }
    EXPECT_EQ(count, 60);
    // The end stays the end: asking once more gives nothing again, neither an error nor the last
    // picture.
    EXPECT_FALSE(video->nextFrame());
    EXPECT_LT(meanDifference(frame40, reference(path, 40)), 2.0);
}

TEST_F(FfmpegMediaAssetReaderTest, TheNextPicturesTimeIsToldBeforeItIsTaken)
{
    // Key frames at 0 s and 1 s; each step reads the next time, then maybe
    // takes the picture, as an export does to see whether it shows yet.
    const QString path = clip("plain.mp4", "320x240", 30, 2, false);
    const auto asset = reader.loadAsset(path);
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
    struct Step {
        std::optional<MediaTime> seekTo;
        // The time `nextTime` must give, after the seek if the step has one.
        std::optional<MediaTime> told; // none: after the last picture
        bool take;
    };
    // The steps share one reader, so their order matters. The fourth is told 2/30 and leaves that
    // picture; the seek to 3/2 s must drop it and tell 45/30. The seventh goes back from 46/30 to
    // 10/30. After picture 59 is taken nothing is left, and a seek to 5 s, past the end, also
    // tells nothing.
    const std::vector<Step> steps{
        {std::nullopt, MediaTime::fromRational(0, 30), false},
        // Asking again takes nothing.
        {std::nullopt, MediaTime::fromRational(0, 30), true},
        {std::nullopt, MediaTime::fromRational(1, 30), true},
        {std::nullopt, MediaTime::fromRational(2, 30), false},
        // A seek on, and one back past the key frame.
        {MediaTime::fromRational(3, 2), MediaTime::fromRational(45, 30), true},
        {std::nullopt, MediaTime::fromRational(46, 30), false},
        {MediaTime::fromRational(1, 3), MediaTime::fromRational(10, 30), true},
        {MediaTime::fromRational(59, 30), MediaTime::fromRational(59, 30), true},
        {std::nullopt, std::nullopt, false},
        {MediaTime::fromRational(5, 1), std::nullopt, false},
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& step = steps[k];
        SCOPED_TRACE(k);
        if (step.seekTo)
            video->seek(*step.seekTo);
        const std::optional<MediaTime> told = video->nextTime();
        // This has to stop the test on a mismatch, since both values are read below once `told` is
        // known to be there.
        ASSERT_EQ(told.has_value(), step.told.has_value());
        if (!told)
            continue;
        EXPECT_EQ(*told, *step.told);
        if (step.take) {
            const auto frame = video->nextFrame();
            ASSERT_TRUE(frame);
            // The picture taken must be the one whose time was told; a look ahead that lost a
            // picture would show here as a time one further on.
            EXPECT_EQ(frame->presentationTime, *step.told);
        }
    }
    // The last step sought 5 s, so taking a picture agrees with the time told: there is none.
    EXPECT_FALSE(video->nextFrame());
}

TEST_F(FfmpegMediaAssetReaderTest, ASeekShowsThePictureOnScreenAtThatTime)
{
    // Key frames at 0 s and 1 s: most targets decode forward from one.
    const QString path = clip("plain.mp4", "320x240", 30, 2, false);
    const auto asset = reader.loadAsset(path);
    struct Case {
        MediaTime time;
        int frame; // -1: nothing
    };
    // Picture n is on screen from n/30 s up to, but not including, (n+1)/30 s. 1/30 s is
    // 2000/60000, so 1999/60000 still shows picture 0 and 2000/60000 shows picture 1. 1199/600 s
    // is 59.95 pictures in and shows 59. The end at 2 s belongs to no picture, while a time before
    // the start shows the first.
    const Case cases[] = {
        {MediaTime::fromRational(0, 1), 0},
        {MediaTime::fromRational(-1, 2), 0},
        {MediaTime::fromRational(1999, 60000), 0},
        {MediaTime::fromRational(2000, 60000), 1},
        {MediaTime::fromRational(1, 1), 30},
        {MediaTime::fromRational(59999, 60000), 29},
        {MediaTime::fromRational(900, 600), 45},
        {MediaTime::fromRational(1199, 600), 59},
        {MediaTime::fromRational(2, 1), -1},
        {MediaTime::fromRational(5, 1), -1},
    };
    // One reader serves all the cases, so each seek starts from wherever the last one left it,
    // forwards or backwards.
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.seconds());
        video->seek(c.time);
        const auto frame = video->nextFrame();
        ASSERT_EQ(frame.has_value(), c.frame >= 0);
        if (frame) {
            EXPECT_EQ(frame->presentationTime, MediaTime::fromRational(c.frame, 30));
        }
    }
    // The picture after a seek is that picture, not the key frame before it.
    video->seek(MediaTime::fromRational(900, 600));
    // The last two cases left the reader past the end, so this seek must also bring it back from
    // there.
    const auto frame = video->nextFrame();
    ASSERT_TRUE(frame);
    // The time alone could be right on the wrong pixels, so the picture itself is compared with
    // ffmpeg's.
    EXPECT_LT(meanDifference(frame->image, reference(path, 45)), 2.0);
    const auto next = video->nextFrame();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->presentationTime, MediaTime::fromRational(46, 30));
    // A reader opened at a time starts there.
    auto later = reader.openVideo(*asset, 1, MediaTime::fromRational(1, 2));
    EXPECT_EQ(later->nextFrame()->presentationTime, MediaTime::fromRational(15, 30));
}

TEST_F(FfmpegMediaAssetReaderTest, ScrubbingSeeksOnOrBackAmongKeptPicturesShowTheSamePicturesAsAFreshReader)
{
    // Key frames at 0, 1 and 2 s. The seeks go on within a second, across a
    // key frame, back among the pictures passed and back past them, with
    // and without pictures kept; each shows the picture a reader opened at
    // that time shows, and the one after it follows.
    const QString path = clip("scrub.mp4", "320x240", 30, 3, false);
    const auto asset = reader.loadAsset(path);
    struct Step {
        MediaTime time;
        int frame; // -1: nothing
    };
    // Each time is 30 pictures a second, rounded down: 19/20 s is 28.5 and shows 28, 59/20 s is
    // 88.5 and shows 88. The step to 36 crosses the key frame at 30, the one to 28 goes back over
    // it, and the one to 3 s runs off the end, from which the last step must return.
    const Step steps[] = {
        {MediaTime::fromRational(1, 2), 15},   {MediaTime::fromRational(7, 10), 21},
        {MediaTime::fromRational(3, 5), 18},   {MediaTime::fromRational(6, 5), 36},
        {MediaTime::fromRational(19, 20), 28}, {MediaTime::fromRational(19, 10), 57},
        {MediaTime::fromRational(11, 10), 33}, {MediaTime::fromRational(1, 30), 1},
        {MediaTime::fromRational(59, 20), 88}, {MediaTime::fromRational(0, 1), 0},
        {MediaTime::fromRational(3, 1), -1},   {MediaTime::fromRational(89, 30), 89},
    };
    // The same walk with nothing kept, 67,108,864 bytes and 204,800 bytes. A 320x240 picture takes
    // 115,200 bytes as yuv420p and 307,200 as RGB32. All 90 fit in the second amount either way,
    // while the third holds one of the former and none of the latter, so pictures have to be
    // dropped on the way.
    for (const qint64 kept : {qint64(0), qint64(64) << 20, qint64(200) << 10}) {
        SCOPED_TRACE(kept);
        MediaVideoReadSettings settings;
        settings.keptDecodedBytes = kept;
        auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1), settings);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.time.seconds());
            video->seek(step.time);
            const auto frame = video->nextFrame();
            ASSERT_EQ(frame.has_value(), step.frame >= 0);
            if (!frame)
                continue;
            EXPECT_EQ(frame->presentationTime, MediaTime::fromRational(step.frame, 30));
            // The reference is a second reader over the same asset with default settings, opened
            // at the step's time, so it has no earlier seeks behind it.
            const auto fresh = reader.openVideo(*asset, 1, step.time)->nextFrame();
            ASSERT_TRUE(fresh);
            // Equal to the last bit, with no tolerance: both pictures come from the same decoder
            // and conversion, so any difference means a wrong or half-decoded picture.
            EXPECT_TRUE(frame->image == fresh->image);
            const auto next = video->nextFrame();
            // 3 s at 30 a second end with picture 89; after it nothing follows. Reading one
            // further also moves the reader on, so the next seek starts two pictures past this
            // target.
            ASSERT_EQ(next.has_value(), step.frame < 89);
            if (next) {
                EXPECT_EQ(next->presentationTime, MediaTime::fromRational(step.frame + 1, 30));
            }
        }
    }
}

TEST_F(FfmpegMediaAssetReaderTest, AnInterruptedSeekStopsOnItsWayAndGoesOnToTheSamePicture)
{
    // Key frames at 0 and 1 s. The seek to 1.9 s decodes on from the key
    // frame at 1 s; it is interrupted after `allowed` of the questions
    // asked on its way, then asked for again, or a seek elsewhere follows.
    const QString path = clip("interrupted.mp4", "320x240", 30, 2, false);
    const auto asset = reader.loadAsset(path);
    struct Case {
        const char* name;
        int allowed;
        // Where the reader is asked to go after the interruption, and the picture shown there.
        // 39/20 s is 58.5 pictures in and shows 58.
        MediaTime then;
        int thenFrame;
    };
    const Case cases[] = {
        {"at once, then the same place", 0, MediaTime::fromRational(19, 10), 57},
        {"on the way, then the same place", 10, MediaTime::fromRational(19, 10), 57},
        {"on the way, then back", 10, MediaTime::fromRational(1, 2), 15},
        {"on the way, then on", 10, MediaTime::fromRational(39, 20), 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        bool interrupting = false;
        MediaVideoReadSettings settings;
        settings.keptDecodedBytes = qint64(64) << 20;
        // While `interrupting` is false the count stands still, so opening the file and reading
        // the first picture use up none of the allowance. With 10 allowed, questions 1 to 10 are
        // answered no and the 11th yes; with 0 the first is already yes. The function refers to
        // locals declared before `video`, which therefore outlive it.
        settings.interrupted = [&] { return interrupting && ++asked > c.allowed; };
        auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1), settings);
        ASSERT_TRUE(video->nextFrame());
        interrupting = true;
        video->seek(MediaTime::fromRational(19, 10));
        // No picture here means interrupted, not ended: the file has one at 1.9 s. The count below
        // shows that the question was asked often enough to be answered yes.
        EXPECT_FALSE(video->nextFrame().has_value());
        EXPECT_GT(asked, c.allowed);
        interrupting = false;
        // For the same place no second seek is made: the next `nextFrame` must still remember
        // 19/10 s and finish the way there. Another place replaces the target that was not
        // reached.
        if (c.then != MediaTime::fromRational(19, 10))
            video->seek(c.then);
        const auto frame = video->nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->presentationTime, MediaTime::fromRational(c.thenFrame, 30));
        const auto fresh = reader.openVideo(*asset, 1, c.then)->nextFrame();
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(frame->image == fresh->image);
        // Reading goes on in order after the resumed seek. A picture delivered twice or skipped by
        // the interruption would show in this time.
        const auto next = video->nextFrame();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->presentationTime, MediaTime::fromRational(c.thenFrame + 1, 30));
    }
}

TEST_F(FfmpegMediaAssetReaderTest, ASeekFarPastItsKeyFrameHandsTheKeyFrameOnFirst)
{
    // Key frames at 0 and 1 s; the reader stands at the start.
    const QString path = clip("keyframes.mp4", "320x240", 30, 2, false);
    const auto asset = reader.loadAsset(path);
    struct Case {
        const char* name;
        MediaTime time;
        // The key frame handed on, or -1.
        int keyFrame;
    };
    // 19/10 s shows picture 57, 27 after the key frame at 30; 11/10 s shows 33, only 3 after it.
    // The cases fix these two distances, not where between them the key frame begins to be handed
    // on. 2/3 s shows picture 20, in the group the reader already stands in.
    const Case cases[] = {
        {"27 pictures past its key frame", MediaTime::fromRational(19, 10), 30},
        {"3 pictures past it", MediaTime::fromRational(11, 10), -1},
        {"on the key frame", MediaTime::fromRational(1, 1), -1},
        // Decoded on from where the reader stands, with no key frame sought.
        {"on within the group", MediaTime::fromRational(2, 3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MediaDecodedVideoFrame> handed;
        MediaVideoReadSettings settings;
        settings.keyFrameReached = [&](const MediaDecodedVideoFrame& key) { handed.push_back(key); };
        auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1), settings);
        ASSERT_TRUE(video->nextFrame());
        // Opening and the first picture may have handed on a key frame of their own; only those of
        // the seek below count.
        handed.clear();
        video->seek(c.time);
        const auto frame = video->nextFrame();
        ASSERT_TRUE(frame);
        // The count is settled before `front` is read, which needs a picture to be there.
        ASSERT_EQ(handed.size(), c.keyFrame >= 0 ? 1u : 0u);
        if (c.keyFrame < 0)
            continue;
        EXPECT_EQ(handed.front().presentationTime, MediaTime::fromRational(c.keyFrame, 30));
        const auto fresh = reader.openVideo(*asset, 1, MediaTime::fromRational(c.keyFrame, 30))->nextFrame();
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(handed.front().image == fresh->image);
    }
}

TEST_F(FfmpegMediaAssetReaderTest, ASeekHandsOnThePicturesItPassesThatAreWanted)
{
    // Key frames at 0 and 1 s; the reader stands at the start.
    const QString path = clip("keyframes.mp4", "320x240", 30, 2, false);
    const auto asset = reader.loadAsset(path);
    struct Case {
        const char* name;
        MediaTime time;
        int target;
        // The pictures asked for, and those handed on, in order.
        std::vector<int> wanted;
        std::vector<int> handed;
    };
    // The reader has taken picture 0. The seek to 20 passes 1 to 19, so 5, 12 and 19 are handed on
    // and neither 20 nor 25 is. The seek to 57 starts again at the key frame at 30 and passes 30
    // to 56: 10 is never decoded, 31 and 56 are handed on.
    const Case cases[] = {
        {"decoding on within the group", MediaTime::fromRational(2, 3), 20, {5, 12, 19}, {5, 12, 19}},
        // The target itself is not passed; a picture after it is not
        // reached.
        {"the target and beyond", MediaTime::fromRational(2, 3), 20, {20, 25}, {}},
        // Gone back to the key frame at 1 s: what lies before it is not
        // passed.
        {"past the next key frame", MediaTime::fromRational(19, 10), 57, {10, 31, 56}, {31, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MediaDecodedVideoFrame> handed;
        MediaVideoReadSettings settings;
        // Asked with a picture's start and length, so that a caller can tell from the time it
        // covers whether it is wanted. Here a picture is wanted when its start is exactly that of
        // a listed one.
        settings.wantsPassedPicture = [&](MediaTime at, MediaTime length) {
            EXPECT_EQ(length, MediaTime::fromRational(1, 30));
            return std::any_of(c.wanted.begin(), c.wanted.end(),
                               [&](int frame) { return MediaTime::fromRational(frame, 30) == at; });
        };
        settings.passedPicture = [&](const MediaDecodedVideoFrame& picture) { handed.push_back(picture); };
        auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1), settings);
        ASSERT_TRUE(video->nextFrame());
        handed.clear();
        video->seek(c.time);
        const auto frame = video->nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->presentationTime, MediaTime::fromRational(c.target, 30));
        // Stops the test on a mismatch, because the loop reads both lists by the same index.
        ASSERT_EQ(handed.size(), c.handed.size());
        for (std::size_t i = 0; i < handed.size(); ++i) {
            SCOPED_TRACE(c.handed[i]);
            EXPECT_EQ(handed[i].presentationTime, MediaTime::fromRational(c.handed[i], 30));
            const auto fresh = reader.openVideo(*asset, 1, MediaTime::fromRational(c.handed[i], 30))->nextFrame();
            ASSERT_TRUE(fresh);
            EXPECT_TRUE(handed[i].image == fresh->image);
        }
    }
}

TEST_F(FfmpegMediaAssetReaderTest, ASeekInATransportStreamShowsThePictureAtThatTimeToo)
{
    // Its demuxer searches by timestamps and may land past the key frame.
    const QString plain = clip("plain.mp4", "320x240", 30, 2, false);
    // The coded pictures are copied, not coded again: the key frames stay at pictures 0 and 30 and
    // only the container differs.
    const QString path = make("plain.ts", {"-i", plain, "-c", "copy"});
    const auto asset = reader.loadAsset(path);
    // A transport stream need not begin at 0, so the times sought and expected are counted from
    // where the track starts.
    const MediaTime first = asset->tracks(MediaType::video).at(0).timeRange.start;
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
    // The order mixes jumps back and on: 45 to 0, 31 to 59, 59 to 15. 30 is a key frame itself, 31
    // and 1 are right after one, and 59 is the last picture.
    for (const int picture : {45, 0, 31, 59, 15, 30, 1}) {
        SCOPED_TRACE(picture);
        video->seek(first + MediaTime::fromRational(picture, 30));
        const auto frame = video->nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->presentationTime, first + MediaTime::fromRational(picture, 30));
    }
}

TEST_F(FfmpegMediaAssetReaderTest, ARotatedFileKeepsItsPicturesAndSaysHowToTurnThem)
{
    const QString plain = clip("plain.mp4", "320x240", 30, 1, false);
    // The pictures are copied as they are and only the note about turning them is added.
    const QString path = make("rotated.mp4", {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    const auto asset = reader.loadAsset(path);
    const auto track = asset->tracks(MediaType::video).at(0);
    EXPECT_EQ(track.naturalSize, QSizeF(320, 240));
    // The track keeps the size as coded; turned a quarter, its bounds have width and height
    // exchanged.
    EXPECT_EQ(track.transformedBounds().size(), QSizeF(240, 320));
    auto video = reader.openVideo(*asset, track.trackID, MediaTime::fromRational(10, 30));
    const auto frame = video->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.size(), QSize(320, 240));
    // Turned by its transform, the picture is what ffmpeg shows.
    const QImage turned = frame->image.transformed(track.preferredTransform);
    // ffmpeg turns the reference by itself. A turn the wrong way would also give 240x320, so the
    // sizes can't tell the two apart and the pixels have to.
    EXPECT_LT(meanDifference(turned, reference(path, 10)), 2.0);
}

TEST_F(FfmpegMediaAssetReaderTest, AFastFileReportsItsRateAndEveryPicture)
{
    const QString path = clip("fast.mp4", "160x120", 120, 1, false);
    const auto asset = reader.loadAsset(path);
    EXPECT_DOUBLE_EQ(asset->tracks(MediaType::video).at(0).nominalFrameRate, 120);
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(1, 2));
    const auto frame = video->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->presentationTime, MediaTime::fromRational(60, 120));
    EXPECT_EQ(frame->duration, MediaTime::fromRational(1, 120));
    // Starts at 1 for the picture already taken. From 1/2 s on these are pictures 60 to 119, 60 in
    // all.
    int rest = 1;
    while (video->nextFrame())
        ++rest;
    EXPECT_EQ(rest, 60);
}

TEST_F(FfmpegMediaAssetReaderTest, PicturesAreScaledDownToTheLargestSizeAsked)
{
    const QString path = clip("plain.mp4", "320x240", 30, 1, false);
    const auto asset = reader.loadAsset(path);
    // The largest size is a box to fit in with the shape kept: 320x240 into 160x160 is halved, to
    // 160x120, not stretched to a square.
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1), {QImage::Format_ARGB32, QSize(160, 160)});
    const auto frame = video->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.size(), QSize(160, 120));
    EXPECT_EQ(frame->image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(frame->image.pixel(80, 60)), 255);
}

TEST_F(FfmpegMediaAssetReaderTest, PicturesOfEveryWidthAreWholeToTheirRightEdge)
{
    // One flat colour, coded losslessly, at widths that are no multiple of
    // the scaler's blocks of pixels, read at the file's size and scaled down:
    // every pixel of every picture is that colour, the last columns too (the
    // scaler's fast rounding may take a channel a few steps off; a pixel
    // never written is black or whatever the memory held).
    struct Case {
        QSize size;
        QSize largest; // empty: the file's own size
        QSize expected;
    };
    // The last two round: 240 * 30 / 320 is 22.5 and gives 22 lines, and 16 * 10 / 640 is 0.25,
    // where a height of 0 would be no picture at all, so 1 is expected.
    const Case cases[] = {
        {QSize(854, 480), {}, QSize(854, 480)},
        {QSize(1366, 24), {}, QSize(1366, 24)},
        {QSize(100, 36), {}, QSize(100, 36)},
        {QSize(18, 10), {}, QSize(18, 10)},
        {QSize(2, 2), {}, QSize(2, 2)},
        {QSize(320, 240), QSize(30, 30), QSize(30, 22)},
        {QSize(640, 16), QSize(10, 10), QSize(10, 1)},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("flat-%1x%2.mp4").arg(c.size.width()).arg(c.size.height());
        SCOPED_TRACE(name.toStdString());
        const QString path
            = make(name, {"-f", "lavfi", "-i",
                          QStringLiteral("color=c=0x20C040:size=%1x%2:rate=10").arg(c.size.width()).arg(c.size.height()),
                          "-t", "0.3", "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"});
        const auto asset = reader.loadAsset(path);
        auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1), {QImage::Format_RGB32, c.largest});
        int pictures = 0;
        while (const auto frame = video->nextFrame()) {
            ASSERT_EQ(frame->image.size(), c.expected);
            int wrong = 0;
            for (int y = 0; y < c.expected.height(); ++y) {
                for (int x = 0; x < c.expected.width(); ++x) {
                    const QRgb pixel = frame->image.pixel(x, y);
                    // The tolerance is far from what an unwritten black pixel gives: its green
                    // would be 192 off.
                    if (std::abs(qRed(pixel) - 0x20) > 10 || std::abs(qGreen(pixel) - 0xC0) > 10
                        || std::abs(qBlue(pixel) - 0x40) > 10)
                        ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << "picture " << pictures;
            ++pictures;
        }
        // 0.3 s at 10 pictures a second. This also catches a reader that gives no picture, for
        // which the loop would have checked nothing.
        EXPECT_EQ(pictures, 3);
    }
}

TEST_F(FfmpegMediaAssetReaderTest, ColoursFollowTheMatrixTheFileUses)
{
    // The colour (0x20, 0xC0, 0x40) as video-range YUV through each matrix,
    // coded losslessly, with and without tags: untagged HD is BT.709 by
    // convention, untagged SD BT.601, and a tag wins over the convention.
    // Read through the other matrix, red or green would be 12 to 26 off.
    struct Case {
        const char* name;
        QSize size;
        int y;
        int cb;
        int cr;
        QStringList tags;
    };
    const QStringList tags709{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"};
    // The BT.709 luma of the colour is 0.2126 * 32 + 0.7152 * 192 + 0.0722 * 64 = 148.7, in video
    // range 16 + 148.7 * 219 / 255 = 144. With BT.601's weights 0.299, 0.587 and 0.114 it is
    // 129.6, which gives 127. Both tags smpte170m and bt470bg stand for the BT.601 matrix.
    const Case cases[] = {
        {"hd709.mp4", QSize(1280, 720), 144, 88, 63, tags709},
        {"sd709.mp4", QSize(640, 480), 144, 88, 63, tags709},
        {"hd709plain.mp4", QSize(1280, 720), 144, 88, 63, {}},
        {"sd601.mp4", QSize(640, 480), 127, 95, 67, {"-colorspace", "smpte170m"}},
        {"sd601plain.mp4", QSize(640, 480), 127, 95, 67, {}},
        {"hd601.mp4", QSize(1280, 720), 127, 95, 67, {"-colorspace", "bt470bg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = c.size.width();
        const int h = c.size.height();
        // yuv420p is the whole luma plane followed by the two chroma planes at half width and half
        // height. For 640x480 that is 307,200 bytes and twice 76,800.
        QByteArray picture(w * h, char(c.y));
        picture += QByteArray(w * h / 4, char(c.cb)) + QByteArray(w * h / 4, char(c.cr));
        QFile raw(folder.filePath(QStringLiteral("%1.yuv").arg(c.name)));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(picture.repeated(3));
        // Closed before ffmpeg runs, so that what is still buffered is in the file it reads.
        raw.close();
        // Raw pictures carry no header, so their format, size and rate stand before -i. The tags
        // come after it and describe the output; the values themselves are coded without a change
        // of matrix.
        const QString path = make(c.name, QStringList{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
                                                      QStringLiteral("%1x%2").arg(w).arg(h), "-r", "10", "-i",
                                                      raw.fileName(), "-c:v", "libx264", "-qp", "0"}
                                              + c.tags);
        const auto asset = reader.loadAsset(path);
        const auto frame = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1))->nextFrame();
        ASSERT_TRUE(frame);
        const QRgb pixel = frame->image.pixel(w / 2, h / 2);
        EXPECT_NEAR(qRed(pixel), 0x20, 3);
        EXPECT_NEAR(qGreen(pixel), 0xC0, 3);
        EXPECT_NEAR(qBlue(pixel), 0x40, 3);
    }
}

TEST_F(FfmpegMediaAssetReaderTest, SoundComesAtTheAskedRateAndLayoutFromTheStartTime)
{
    const QString path = clip("plain.mp4", "160x120", 30, 2);
    const auto asset = reader.loadAsset(path);
    struct Case {
        int rate;
        int channels;
    };
    for (const Case c : {Case{48000, 2}, Case{44100, 1}, Case{16000, 1}}) {
        SCOPED_TRACE(c.rate);
        auto audio = reader.openAudio(*asset, 2, MediaTime::fromRational(1, 2), {c.rate, c.channels});
        EXPECT_EQ(audio->sampleRate(), c.rate);
        EXPECT_EQ(audio->channels(), c.channels);
        std::vector<float> first;
        std::optional<MediaTime> start;
        qint64 frames = 0;
        // Half a second counted in frames of the asked rate: 24000 of 48000, 22050 of 44100, 8000
        // of 16000.
        MediaTime expected = MediaTime::fromRational(c.rate / 2, c.rate);
        while (auto buffer = audio->nextBuffer()) {
            if (!start)
                start = buffer->presentationTime;
            // Each buffer follows the last without a gap.
            EXPECT_EQ(buffer->presentationTime, expected);
            expected = expected + MediaTime::fromRational(buffer->frameCount, c.rate);
            // Samples are interleaved, one for each channel in every frame. The loop below keeps
            // the first channel, so the checks further down index by frame.
            ASSERT_EQ(buffer->samples.size(), std::size_t(buffer->frameCount) * c.channels);
            for (int i = 0; i < buffer->frameCount; ++i)
                first.push_back(buffer->samples[std::size_t(i) * c.channels]);
            frames += buffer->frameCount;
        }
        // Fails too if no buffer came at all, as `start` is then empty.
        EXPECT_EQ(start, MediaTime::fromRational(c.rate / 2, c.rate));
        EXPECT_NEAR(double(frames) / c.rate, 1.5, 0.03);
        // The tone, at its pitch, whatever the rate: resampled, not retimed.
        if (c.rate == 48000) {
            // The helper is not told a rate, so it is asked at 48000 alone; the crossings counted
            // below cover all three rates.
            EXPECT_NEAR(testsupport::frequency(first, 4800, 48000), 440, 2);
        }
        // ffmpeg's tone has an amplitude of 1/8, kept in every channel.
        EXPECT_NEAR(testsupport::rms(first, std::size_t(c.rate) / 10, std::size_t(c.rate)), 0.125 / std::sqrt(2.0),
                    0.004);
        // A zero crossing count gives the pitch at any rate.
        int crossings = 0;
        // From 0.1 s to 1.1 s is one second of sound, so the number of upward crossings is the
        // pitch in Hz. The first 0.1 s is left out, and the extra 1 keeps `i - 1` inside the
        // window.
        for (std::size_t i = std::size_t(c.rate) / 10 + 1; i < std::size_t(c.rate) * 11 / 10; ++i)
            crossings += first[i - 1] < 0 && first[i] >= 0;
        EXPECT_NEAR(crossings, 440, 3);
    }
}

TEST_F(FfmpegMediaAssetReaderTest, SoundThatStartsLateIsPrecededBySilenceFromTheStartTime)
{
    // The tone's track begins 1 s into the file (an empty edit before it).
    const QString path = make("late.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30", "-itsoffset", "1",
                                           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "2",
                                           "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest"});
    const auto asset = reader.loadAsset(path);
    const auto track = asset->tracks(MediaType::audio).at(0);
    EXPECT_NEAR(track.timeRange.start.seconds(), 1.0, 0.03);
    auto audio = reader.openAudio(*asset, track.trackID, MediaTime::fromRational(1, 2), {48000, 1});
    std::vector<float> samples;
    // Sound is asked for from 0.5 s, before the track begins. The buffers must cover the wait as
    // well, starting at the asked time and not at the track's.
    MediaTime expected = MediaTime::fromRational(1, 2);
    while (auto buffer = audio->nextBuffer()) {
        EXPECT_EQ(buffer->presentationTime, expected);
        expected = expected + MediaTime::fromRational(buffer->frameCount, 48000);
        samples.insert(samples.end(), buffer->samples.begin(), buffer->samples.end());
    }
    ASSERT_GT(samples.size(), 48000u);
    // Silent from 0.5 s to 1 s, the tone from 1 s on.
    EXPECT_LT(testsupport::rms(samples, 0, 23000), 0.001);
    // Sample 0 is at 0.5 s, so the tone begins near sample 24000. The windows end at 23000 and
    // begin at 26000 to keep clear of that edge, which AAC's blocks may blur or shift a little.
    EXPECT_NEAR(testsupport::rms(samples, 26000, 48000), 0.125 / std::sqrt(2.0), 0.004);
}

TEST_F(FfmpegMediaAssetReaderTest, OrdinaryContainersBesideMp4AreRead)
{
    struct Case {
        const char* name;
        QStringList arguments;
        std::size_t videoTracks;
        std::size_t audioTracks;
    };
    const QStringList picture{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10"};
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
    // The last two numbers are the picture and sound tracks expected; a file with sound alone must
    // load with no picture track.
    const Case cases[] = {
        {"clip.mkv", picture + tone + QStringList{"-t", "0.5", "-c:v", "mpeg4", "-c:a", "flac"}, 1, 1},
        {"clip.webm", picture + QStringList{"-t", "0.5", "-c:v", "libvpx", "-b:v", "100k"}, 1, 0},
        {"clip.avi", picture + QStringList{"-t", "0.5", "-c:v", "mjpeg"}, 1, 0},
        {"clip.ts", picture + tone + QStringList{"-t", "0.5", "-c:v", "libx264", "-c:a", "aac"}, 1, 1},
        {"tone.wav", tone + QStringList{"-t", "0.5"}, 0, 1},
        {"tone.flac", tone + QStringList{"-t", "0.5"}, 0, 1},
        {"tone.m4a", tone + QStringList{"-t", "0.5", "-c:a", "aac"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = make(c.name, c.arguments);
        std::shared_ptr<const MediaFileAsset> asset;
        try {
            asset = reader.loadAsset(path);
        } catch (const MediaAssetError& error) {
            // Prints the error's own detail, which tells more about a container that is refused
            // than the exception's type would.
            FAIL() << error.detail().toStdString();
        }
        // One picture at 10 a second lasts 0.1 s, and containers round the length in their own
        // way, so this much is allowed.
        EXPECT_NEAR(asset->duration().seconds(), 0.5, 0.1);
        EXPECT_EQ(asset->tracks(MediaType::video).size(), c.videoTracks);
        EXPECT_EQ(asset->tracks(MediaType::audio).size(), c.audioTracks);
        if (c.videoTracks) {
            const auto track = asset->tracks(MediaType::video).at(0);
            const auto frame = reader.openVideo(*asset, track.trackID, MediaTime::fromRational(0, 1))->nextFrame();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->image.size(), QSize(64, 48));
            // The first picture, where the track begins (a transport
            // stream's pictures start a little after its sound).
            EXPECT_EQ(frame->presentationTime, track.timeRange.start);
        }
        if (c.audioTracks) {
            const auto track = asset->tracks(MediaType::audio).at(0);
            EXPECT_TRUE(reader.openAudio(*asset, track.trackID, MediaTime::fromRational(0, 1))->nextBuffer());
        }
    }
}

TEST_F(FfmpegMediaAssetReaderTest, AGapInTheSoundIsDeliveredAsSilenceInBoundedBuffers)
{
    // Half a second of the tone, 12 s of nothing, then the rest of the tone.
    const QString path = make("gap.mkv", {"-t", "1", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                                          "-af", "asetpts='if(gte(T,0.5),PTS+12/TB,PTS)'", "-c:a", "pcm_s16le"});
    const auto asset = reader.loadAsset(path);
    EXPECT_NEAR(asset->duration().seconds(), 13.0, 0.03);
    auto audio = reader.openAudio(*asset, 1, MediaTime::fromRational(0, 1), {48000, 1});
    std::vector<float> samples;
    MediaTime expected = MediaTime::fromRational(0, 1);
    while (auto buffer = audio->nextBuffer()) {
        EXPECT_EQ(buffer->presentationTime, expected);
        // The bound is 484,096 frames. The gap alone is 12 * 48000 = 576,000, so it can't come as
        // a single buffer, and a file with a huge gap can't ask for memory to match.
        EXPECT_LE(buffer->frameCount, 48000 * 10 + 4096);
        expected = expected + MediaTime::fromRational(buffer->frameCount, 48000);
        samples.insert(samples.end(), buffer->samples.begin(), buffer->samples.end());
    }
    ASSERT_NEAR(double(samples.size()) / 48000, 13.0, 0.03);
    EXPECT_NEAR(testsupport::rms(samples, 0, 20000), 0.125 / std::sqrt(2.0), 0.004);
    // The silence lies between 0.5 s and 12.5 s, samples 24000 to 600000. This window runs from
    // 0.625 s to 12 s, and the one below from 12.625 s to about 12.92 s, inside the tone that
    // comes back and ends at 13 s.
    EXPECT_LT(testsupport::rms(samples, 30000, 48000 * 12), 0.001);
    EXPECT_NEAR(testsupport::rms(samples, 48000 * 12 + 30000, 48000 * 12 + 44000), 0.125 / std::sqrt(2.0), 0.004);
}

TEST_F(FfmpegMediaAssetReaderTest, APictureTooLargeToDecodeSafelyIsRefusedWithItsSentence)
{
    // 8200 x 8200: past 8192 x 8192 pixels in all, though each side is allowed.
    const QString path = make("huge.mkv", {"-f", "lavfi", "-i", "color=c=red:size=8200x8200:rate=1", "-frames:v",
                                           "1", "-c:v", "png", "-pix_fmt", "rgb24"});
    // Loading succeeds and reports the size, since the probe has no need to decode the picture.
    // The refusal comes when the track is opened: 8200 * 8200 is 67,240,000 pixels, against
    // 67,108,864 for 8192 * 8192.
    const auto asset = reader.loadAsset(path);
    EXPECT_EQ(asset->tracks(MediaType::video).at(0).naturalSize, QSizeF(8200, 8200));
    try {
        reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
        // Reached only if nothing was thrown.
        ADD_FAILURE() << "the picture was decoded";
    } catch (const MediaAssetError& error) {
        EXPECT_EQ(error.kind(), MediaAssetError::Kind::unreadable);
        EXPECT_EQ(error.message(), "The file is not a video or sound file that can be read.");
    }
}

TEST_F(FfmpegMediaAssetReaderTest, AFileWithoutSoundHasNoAudioTrackToRead)
{
    const QString path = clip("silent.mp4", "160x120", 30, 1, false);
    const auto asset = reader.loadAsset(path);
    EXPECT_FALSE(asset->hasAudio());
    EXPECT_EQ(asset->tracks().size(), 1u);
    // Track 1 is there but holds pictures, so it is refused as sound. The number 2 below belongs
    // to no track in this file.
    EXPECT_THROW(reader.openAudio(*asset, 1, MediaTime::fromRational(0, 1)), MediaAssetError);
    EXPECT_THROW(reader.openVideo(*asset, 2, MediaTime::fromRational(0, 1)), MediaAssetError);
}

TEST_F(FfmpegMediaAssetReaderTest, BrokenOrHostileFilesGetTheirSentenceNeverACrash)
{
    const QString plain = clip("plain.mp4", "160x120", 30, 1);
    QFile whole(plain);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    // The file is closed when the local `file` goes out of scope on return, so its content is on
    // disk before the caller uses the name.
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    QByteArray garbage(64 * 1024, '\0');
    // A fixed seed, so that a run that fails can be repeated with the same bytes.
    std::srand(7);
    for (char& byte : garbage)
        byte = char(std::rand());
    const QString fifo = folder.filePath("pipe.mp4");
    // Nobody writes to this pipe, so simply opening it to read would wait forever. It has to be
    // recognised by its type first, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A playlist naming another file is refused before it is followed.
    const QString playlist = write("list.m3u8", "#EXTM3U\n#EXTINF:1,\n" + QFile::encodeName(plain) + "\n");
    const QString concat = write("list.ffconcat", "ffconcat version 1.0\nfile '" + QFile::encodeName(plain) + "'\n");

    // A sound header claiming 536,878,912 samples a second.
    const QString wave = make("tone.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "0.1"});
    QFile waveFile(wave);
    ASSERT_TRUE(waveFile.open(QIODevice::ReadOnly));
    QByteArray absurd = waveFile.readAll();
    // Bytes 24 to 27 of a plain WAV header are the sample rate, lowest byte first: 40 1f 00 00 is
    // 0x1f40, 8000. The check makes sure that the replacement below hits that field and not some
    // other part of the header.
    ASSERT_EQ(absurd.mid(24, 4), QByteArray::fromHex("401f0000"));
    absurd.replace(24, 4, QByteArray::fromHex("40000020"));

    using Kind = MediaAssetError::Kind;
    // The first third of the MP4 is unreadable and not merely damaged because ffmpeg writes the
    // index at the end by default, and the cut removes it. The missing file is the one case of
    // another kind.
    const std::pair<QString, Kind> cases[] = {
        {write("absurd-rate.wav", absurd), Kind::unreadable},
        {write("cut.mp4", bytes.left(bytes.size() / 3)), Kind::unreadable},
        {write("garbage.mp4", garbage), Kind::unreadable},
        {write("empty.mp4", {}), Kind::unreadable},
        {write("text.mp4", "hello, this is not a video\n"), Kind::unreadable},
        {folder.path(), Kind::unreadable},
        {fifo, Kind::unreadable},
        {playlist, Kind::unreadable},
        {concat, Kind::unreadable},
        {folder.filePath("none.mp4"), Kind::missing},
    };
    for (const auto& [path, kind] : cases) {
        SCOPED_TRACE(path.toStdString());
        QString message;
        EXPECT_EQ(loadFailure(path, &message), kind);
        // Had the file loaded, the message would still be empty and fail here as well.
        EXPECT_EQ(message, MediaAssetError::message(kind));
    }
    // The loop compares with the same function the errors may draw on, so the wording itself is
    // pinned down once here.
    EXPECT_EQ(MediaAssetError::message(Kind::unreadable), "The file is not a video or sound file that can be read.");
}

TEST_F(FfmpegMediaAssetReaderTest, AFileCutShortPlaysUpToItsCut)
{
    // The index first, so that the probe succeeds on what is left.
    const QString path = clip("front.mp4", "160x120", 30, 2, true, {"-movflags", "+faststart"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // With the index kept whole, the tracks still claim 2 s, but the data for the later part is
    // gone.
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    const auto asset = reader.loadAsset(path);
    int pictures = 0;
    // Two outcomes are allowed: the reading just ends at the cut, or it reports the file as
    // damaged. `pictures` lives outside the block so that its count survives the exception. If the
    // video throws, the sound is not tried.
    try {
        auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
        while (video->nextFrame())
            ++pictures;
        auto audio = reader.openAudio(*asset, 2, MediaTime::fromRational(0, 1));
        while (audio->nextBuffer()) {
        }
    } catch (const MediaAssetError& error) {
        EXPECT_EQ(error.kind(), MediaAssetError::Kind::damaged);
    }
    EXPECT_GT(pictures, 0);
    // The whole file has 60 pictures, so a full count would mean that the cut took nothing away,
    // and 0 that the part still there was not played.
    EXPECT_LT(pictures, 60);
}

} // namespace
