/*
 * Checks the frame generator that readerTextFrames() builds over a media reader, with synthetic
 * files in place of real recordings. A test adds a file to the reader, makes a generator for its
 * path and asks for pictures by time, then looks at the status, the size, the frame number in the
 * picture and the time reported. The reader is passed by reference and also counts its loads, so
 * it is declared before the generators that use it. The last test joins the generator to
 * RecorderTextAnalysis and runs a whole scan.
 */
#include "recorder/render/RecorderTextFrames.h"

#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryTextRecognizer.h"
#include "recorder/render/RecorderTextAnalysis.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QString takePath = QStringLiteral("/videos/take.mp4");

// The length is counted in 600ths of a second, with any rest cut off: 10 s is 6000 / 600. One
// frame at 30 a second is 20 such units, so these lengths hold a whole number of frames.
MemoryMediaAssetReader::File videoFile(QSize size, MediaTime frameDuration, double seconds,
                                       QTransform transform = {})
{
    MemoryMediaAssetReader::File file;
    file.duration = MediaTime::fromRational(qint64(seconds * 600), 600);
    MemoryMediaAssetReader::Video video;
    video.size = size;
    video.frameDuration = frameDuration;
    video.preferredTransform = transform;
    file.video = video;
    return file;
}

// readerTextFrames() gives a function of path and settings, the same shape that the analysis takes
// as its source. Calling it makes a new generator, which is needed after a file has been replaced,
// since a generator probes its file only once.
std::shared_ptr<RecorderTextFrameGenerator> generatorFor(MemoryMediaAssetReader& reader,
                                                         RecorderTextFrameSettings settings = {})
{
    return readerTextFrames(reader)(takePath, settings);
}

// Compares the whole pixel, alpha included, so only opaque white matches.
bool isWhite(const QImage& image, QPoint at)
{
    return image.pixel(at) == qRgb(255, 255, 255);
}

TEST(RecorderTextFrames, DeliversThePictureShownAtEachTimeScaledIntoTheBox)
{
    MemoryMediaAssetReader reader;
    reader.addFile(takePath, videoFile(QSize(1280, 720), MediaTime::fromRational(1, 30), 10));
    auto frames = generatorFor(reader);
    struct Case {
        double asked;
        int frameNumber;
        double shown;
    };
    // The picture on screen is the last one begun: 1.25 s × 30 = 37.5, so number 37, shown since
    // 37 / 30 = 1.233 s. 0.5 s falls exactly on the start of number 15.
    for (const Case& c : std::vector<Case>{{1.25, 37, 37.0 / 30}, {8.75, 262, 262.0 / 30}, {0.5, 15, 0.5}}) {
        const RecorderTextFrame frame = frames->frame(c.asked);
        ASSERT_EQ(frame.status, RecorderTextFrame::Status::delivered) << c.asked;
        EXPECT_EQ(frame.image.size(), QSize(640, 360)) << c.asked;
        EXPECT_EQ(MemoryMediaAssetReader::frameNumber(frame.image), c.frameNumber) << c.asked;
        EXPECT_NEAR(frame.actualTime, c.shown, 1e-9) << c.asked;
    }
    // Probed once for all its frames.
    EXPECT_EQ(reader.loadCount(), 1);
}

// A recording that repeats no frame while the screen is still: the picture
// on screen at the time asked is older than the tolerance.
TEST(RecorderTextFrames, APictureOlderThanTheToleranceCountsAsShownAtTheTimeAsked)
{
    MemoryMediaAssetReader reader;
    reader.addFile(takePath, videoFile(QSize(640, 360), MediaTime::fromRational(1, 1), 10));
    auto frames = generatorFor(reader);
    // With one picture a second, number 2 has been up since 2.0 s, which is 0.6 s before the time
    // asked and too old, so the asked time is reported.
    const RecorderTextFrame late = frames->frame(2.6);
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(late.image), 2);
    EXPECT_DOUBLE_EQ(late.actualTime, 2.6);
    // Number 3 has been up for exactly 0.25 s, which is still within the tolerance, so its own
    // time is kept.
    const RecorderTextFrame near = frames->frame(3.25);
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(near.image), 3);
    EXPECT_DOUBLE_EQ(near.actualTime, 3.0);
}

TEST(RecorderTextFrames, ATurnedRecordingComesUprightUnlessAskedOtherwise)
{
    MemoryMediaAssetReader reader;
    // A phone's portrait take: the turn alone, and as files store it, moved
    // back into view.
    const QTransform quarterTurn = QTransform().rotate(90);
    // Turning by 90° sends (x, y) to (-y, x), so the 720 rows land at x from -720 to 0, outside
    // the view. The second transform then moves them right by 720. Both have to give the same
    // upright picture: 720 × 1280, scaled to 360 × 640.
    for (const QTransform& turn : {quarterTurn, quarterTurn * QTransform::fromTranslate(720, 0)}) {
        reader.addFile(takePath, videoFile(QSize(1280, 720), MediaTime::fromRational(1, 30), 10, turn));
        const RecorderTextFrame upright = generatorFor(reader)->frame(1);
        ASSERT_EQ(upright.status, RecorderTextFrame::Status::delivered);
        EXPECT_EQ(upright.image.size(), QSize(360, 640));
        // The stored picture's top-left corner mark is now at the top right.
        EXPECT_TRUE(isWhite(upright.image, QPoint(upright.image.width() - 3, 2)));
        EXPECT_FALSE(isWhite(upright.image, QPoint(2, 2)));
    }

    RecorderTextFrameSettings stored;
    stored.appliesPreferredTrackTransform = false;
    // Reads the file left by the last turn of the loop, which carries a transform, so the 640 ×
    // 360 result shows that the transform was passed over.
    const RecorderTextFrame asStored = generatorFor(reader, stored)->frame(1);
    EXPECT_EQ(asStored.image.size(), QSize(640, 360));
    EXPECT_TRUE(isWhite(asStored.image, QPoint(2, 2)));
}

TEST(RecorderTextFrames, AFileWithoutReadableVideoFailsEveryRequest)
{
    MemoryMediaAssetReader reader;
    reader.addUnreadable(QStringLiteral("/videos/garbage.mp4"));
    MemoryMediaAssetReader::File soundOnly;
    soundOnly.audio = MemoryMediaAssetReader::Audio{};
    reader.addFile(QStringLiteral("/videos/sound.mp4"), soundOnly);
    // Three ways to have no video: a path the reader does not know, a file it cannot read, and one
    // with sound only.
    for (const char* path : {"/videos/missing.mp4", "/videos/garbage.mp4", "/videos/sound.mp4"}) {
        auto frames = readerTextFrames(reader)(QString::fromLatin1(path), {});
        EXPECT_EQ(frames->frame(0.5).status, RecorderTextFrame::Status::failed) << path;
        EXPECT_EQ(frames->frame(1.5).status, RecorderTextFrame::Status::failed) << path;
    }
    // Each file was probed once, not once per request.
    EXPECT_EQ(reader.loadCount(), 3);
}

TEST(RecorderTextFrames, NoFrameAtOrPastTheEnd)
{
    MemoryMediaAssetReader reader;
    reader.addFile(takePath, videoFile(QSize(640, 360), MediaTime::fromRational(1, 30), 2));
    auto frames = generatorFor(reader);
    // The end itself is outside: a 2 s clip at 30 a second ends with picture 59. The request after
    // it shows that a failure does not spoil the generator.
    EXPECT_EQ(frames->frame(2).status, RecorderTextFrame::Status::failed);
    EXPECT_EQ(frames->frame(1).status, RecorderTextFrame::Status::delivered);
}

TEST(RecorderTextFrames, CancelledRequestsEndCancelled)
{
    MemoryMediaAssetReader reader;
    reader.addFile(takePath, videoFile(QSize(640, 360), MediaTime::fromRational(1, 30), 10));
    auto frames = generatorFor(reader);
    ASSERT_EQ(frames->frame(1).status, RecorderTextFrame::Status::delivered);
    // Nothing is pending here, yet the cancel still holds for what follows: both later requests
    // end cancelled, though their times lie within the clip.
    frames->cancelAllRequests();
    EXPECT_EQ(frames->frame(2).status, RecorderTextFrame::Status::cancelled);
    EXPECT_EQ(frames->frame(3).status, RecorderTextFrame::Status::cancelled);
}

// The whole scan over a synthetic file: the recogniser sees the pictures at
// the sample times and the moments carry the times they showed.
TEST(RecorderTextFrames, AScanReadsTheFramesOfTheFile)
{
    MemoryMediaAssetReader reader;
    reader.addFile(takePath, videoFile(QSize(1920, 1080), MediaTime::fromRational(1, 30), 10));
    MemoryTextRecognizer recognizer;
    // The text holds the frame number, so the four lines differ and none is dropped as a repeat.
    // It also ties each moment to the picture it came from.
    recognizer.setScript([](const QImage& image) {
        TextRecognitionResult result;
        result.observations.append(
            {QStringLiteral("frame %1").arg(MemoryMediaAssetReader::frameNumber(image)), 0.9, QRectF(0.1, 0.1, 0.2, 0.1)});
        return result;
    });
    const RecorderTextAnalysis analysis(readerTextFrames(reader), recognizer);
    const QList<RecorderTextMoment> moments = analysis.analyze(QUrl::fromLocalFile(takePath), 10);
    ASSERT_EQ(moments.size(), 4);
    // The sample times 1.25, 3.75, 6.25 and 8.75 s times 30 give 37.5, 112.5, 187.5 and 262.5, and
    // the pictures on screen are those numbers rounded down. Each is 1/60 s old, well within the
    // tolerance, so the moments carry the pictures' own times.
    const QStringList texts{QStringLiteral("frame 37"), QStringLiteral("frame 112"), QStringLiteral("frame 187"),
                            QStringLiteral("frame 262")};
    const std::vector<double> times{37.0 / 30, 112.0 / 30, 187.0 / 30, 262.0 / 30};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(moments[i].text, texts[i]);
        EXPECT_NEAR(moments[i].time, times[std::size_t(i)], 1e-9);
    }
    // 1920 × 1080 is scaled down by three before recognition, so the recogniser does not see the
    // full-size picture.
    for (const QImage& image : recognizer.performedImages())
        EXPECT_EQ(image.size(), QSize(640, 360));
}

} // namespace
