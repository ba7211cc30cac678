/*
 * Exercises an in-memory media reader whose files are declared by duration, picture track and tone
 * instead of being read from disk. A test adds a file under a path, loads it as an asset and opens
 * a video or audio stream on one of its track numbers from a start time. Pictures carry their own
 * frame number, which lets the tests tell exactly which one a read or a seek returned. Problems
 * come as MediaAssetError, either on loading, on opening or part of the way through a stream. The
 * decode hook shows how much work a seek cost.
 */
#include "platform/memory/MemoryMediaAssetReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pierlane;

namespace {

TEST(MemoryMediaAssetReader, ProbesTheDeclaredTracksAndRefusesOtherPaths)
{
    MemoryMediaAssetReader reader;
    MemoryMediaAssetReader::File file;
    file.duration = MediaTime::fromRational(3, 1);
    // The transform maps (x, y) to (360 - y, x): the corner (0, 0) goes to (360, 0) and (640, 360)
    // goes to (0, 640).
    file.video = MemoryMediaAssetReader::Video{QSize(640, 360), MediaTime::fromRational(1, 30), QTransform(0, 1, -1, 0, 360, 0), 0};
    file.audio = MemoryMediaAssetReader::Audio{44100, 1, 440, 0.5};
    reader.addFile("/m/clip.mp4", file);
    reader.addUnreadable("/m/garbage.mp4");

    const auto asset = reader.loadAsset("/m/clip.mp4");
    EXPECT_EQ(asset->duration(), MediaTime::fromRational(3, 1));
    const auto tracks = asset->tracks();
    ASSERT_EQ(tracks.size(), 2u);
    // Track numbers start at 1 with the video; the sound follows as 2, or is 1 itself in a file
    // without video.
    EXPECT_EQ(tracks[0].trackID, 1);
    EXPECT_EQ(tracks[0].mediaType, MediaType::video);
    // One frame lasts 1/30 s, which gives the rate of 30.
    EXPECT_DOUBLE_EQ(tracks[0].nominalFrameRate, 30);
    // A quarter turn: shown as 360 wide, 640 high, from the origin.
    EXPECT_EQ(tracks[0].transformedBounds(), QRectF(0, 0, 360, 640));
    EXPECT_EQ(tracks[1].mediaType, MediaType::audio);
    EXPECT_EQ(tracks[1].sampleRate, 44100);
    EXPECT_TRUE(asset->hasAudio());

    // Turns the thrown error into a value. A load that succeeds gives an empty optional, so the
    // comparison fails instead of passing unnoticed.
    const auto kindOf = [&](const QString& path) {
        try {
            reader.loadAsset(path);
        } catch (const MediaAssetError& error) {
            return std::optional(error.kind());
        }
        return std::optional<MediaAssetError::Kind>();
    };
    // A path declared as unreadable and a path that was not declared at all are told apart.
    EXPECT_EQ(kindOf("/m/garbage.mp4"), MediaAssetError::Kind::unreadable);
    EXPECT_EQ(kindOf("/m/none.mp4"), MediaAssetError::Kind::missing);
    EXPECT_STREQ(MediaAssetError(MediaAssetError::Kind::unreadable).what(),
                 "The file is not a video or sound file that can be read.");
}

TEST(MemoryMediaAssetReader, VideoFramesCarryTheirNumberAndSeekShowsTheFrameAtATime)
{
    MemoryMediaAssetReader reader;
    MemoryMediaAssetReader::File file;
    file.duration = MediaTime::fromRational(1, 1);
    file.video = MemoryMediaAssetReader::Video{QSize(64, 48), MediaTime::fromRational(1, 30), {}, 0};
    reader.addFile("/m/v.mp4", file);
    const auto asset = reader.loadAsset("/m/v.mp4");

    struct Case {
        MediaTime start;
        int frame; // -1: none
    };
    // The frame is the start time × 30, rounded down: 20/600 s is exactly frame 1, 19/600 s is
    // 0.95 and still frame 0, 599/600 s is 29.95 and frame 29. A start before zero gives the first
    // frame, and a start at the very end gives none. The last row is 0.1 s in another time scale.
    const Case cases[] = {
        {MediaTime::fromRational(0, 600), 0},      {MediaTime::fromRational(20, 600), 1},
        {MediaTime::fromRational(19, 600), 0},     {MediaTime::fromRational(599, 600), 29},
        {MediaTime::fromRational(-5, 600), 0},     {MediaTime::fromRational(600, 600), -1},
        {MediaTime::fromRational(6000, 60000), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.seconds());
        auto video = reader.openVideo(*asset, 1, c.start);
        const auto frame = video->nextFrame();
        ASSERT_EQ(frame.has_value(), c.frame >= 0);
        if (frame) {
            EXPECT_EQ(MemoryMediaAssetReader::frameNumber(frame->image), c.frame);
            // The time is that of the frame's own beginning, not the start that was asked for:
            // 19/600 s returns a frame stamped 0.
            EXPECT_EQ(frame->presentationTime, MediaTime::fromRational(c.frame, 30));
            EXPECT_EQ(frame->image.size(), QSize(64, 48));
            EXPECT_EQ(frame->image.format(), QImage::Format_RGB32);
        }
    }
    // The size is a box to fit into with the proportions kept: 64 × 48 in 32 × 32 is halved to 32
    // × 24. The frame number must survive the scaling and the other pixel format.
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1), {QImage::Format_ARGB32, QSize(32, 32)});
    int count = 0;
    while (const auto frame = video->nextFrame()) {
        EXPECT_EQ(MemoryMediaAssetReader::frameNumber(frame->image), count);
        EXPECT_EQ(frame->image.size(), QSize(32, 24));
        ++count;
    }
    EXPECT_EQ(count, 30);
    // The file has a video track only, so there is no track 2 to open.
    EXPECT_THROW(reader.openVideo(*asset, 2, MediaTime::fromRational(0, 1)), MediaAssetError);
}

TEST(MemoryMediaAssetReader, WithKeyFramesASeekDecodesOnOrFromItsKeyFrameAndKeepsWhatItPassed)
{
    // A key frame every ten pictures; four pictures of 40 × 20 at 1.5 bytes
    // a pixel are kept.
    MemoryMediaAssetReader reader;
    MemoryMediaAssetReader::File file;
    file.duration = MediaTime::fromRational(2, 1);
    file.video = MemoryMediaAssetReader::Video{QSize(40, 20), MediaTime::fromRational(1, 30), {}, 0, 10};
    reader.addFile("/m/take.mp4", file);
    std::vector<int> decoded;
    // Called for each picture decoded, including those passed on the way to a target, which is
    // what makes the cost of a seek visible.
    reader.setDecodeHook([&](int frame) { decoded.push_back(frame); });
    const auto asset = reader.loadAsset("/m/take.mp4");
    MediaVideoReadSettings settings;
    // One picture takes 40 × 20 × 1.5 = 1200 bytes, so the limit is 4800.
    settings.keptDecodedBytes = 4 * 40 * 20 * 3 / 2;
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1), settings);
    // Decodes picture 0 and leaves the reader there. The first step relies on this: it goes on
    // with 1 instead of starting at the key frame.
    ASSERT_TRUE(video->nextFrame());
    struct Step {
        const char* name;
        int target;
        std::vector<int> decodes;
    };
    // The steps share one reader, so their order matters. After the seek to 14 the last four
    // pictures, 11 to 14, are kept: 11 needs no decoding, while 10 has been dropped and is decoded
    // again. A seek ahead into another group skips to its key frame, so 4 to 9 are not decoded on
    // the way to 14.
    const Step steps[] = {
        {"on within the group", 3, {1, 2, 3}},
        {"across a key frame", 14, {10, 11, 12, 13, 14}},
        {"back among the kept", 11, {}},
        {"back past the kept", 10, {10}},
        {"on to the next group's start", 20, {20}},
        {"back to another group", 5, {0, 1, 2, 3, 4, 5}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        decoded.clear();
        video->seek(MediaTime::fromRational(step.target, 30));
        const auto frame = video->nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(MemoryMediaAssetReader::frameNumber(frame->image), step.target);
        EXPECT_EQ(decoded, step.decodes);
    }
    // Many more than four pictures were decoded by now, yet the reader holds no more than its
    // limit.
    EXPECT_EQ(video->heldBytes(), 4 * 40 * 20 * 3 / 2);

    // Interrupted on its way after two pictures: nothing is handed out, and
    // the next call goes on from there.
    int asked = 0;
    // Answers no twice and yes on the third call. As it is asked before each picture, 0 and 1 get
    // decoded and 2 does not.
    settings.interrupted = [&] { return ++asked > 2; };
    // Picture 7 lies in the group that starts at 0, so eight pictures have to be decoded to reach
    // it.
    auto interrupted = reader.openVideo(*asset, 1, MediaTime::fromRational(7, 30), settings);
    decoded.clear();
    EXPECT_FALSE(interrupted->nextFrame().has_value());
    EXPECT_EQ(decoded, (std::vector<int>{0, 1}));
    // The reader asks through its copy of the settings: no longer stop.
    asked = -100;
    const auto frame = interrupted->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(frame->image), 7);
    // The list was not cleared in between: 0 and 1 appear once, so the second call did not go back
    // to the key frame.
    EXPECT_EQ(decoded, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(MemoryMediaAssetReader, SoundIsTheToneAtTheAskedRateFromTheStart)
{
    MemoryMediaAssetReader reader;
    MemoryMediaAssetReader::File file;
    file.duration = MediaTime::fromRational(1, 2);
    file.audio = MemoryMediaAssetReader::Audio{44100, 2, 100, 0.5};
    reader.addFile("/m/a.wav", file);
    const auto asset = reader.loadAsset("/m/a.wav");
    // The file is stereo at 44100 Hz, and the stream is asked for 8000 Hz mono, so both rate and
    // channels have to be changed.
    auto audio = reader.openAudio(*asset, 1, MediaTime::fromRational(1, 400), {8000, 1});
    qint64 frames = 0;
    std::optional<MediaTime> first;
    std::vector<float> samples;
    while (auto buffer = audio->nextBuffer()) {
        // Only the first buffer's time is kept, to show that the sound begins exactly at the
        // requested start.
        if (!first)
            first = buffer->presentationTime;
        frames += buffer->frameCount;
        samples.insert(samples.end(), buffer->samples.begin(), buffer->samples.end());
    }
    // From 1/400 s (sample 20 at 8000 Hz) to 0.5 s (sample 4000).
    EXPECT_EQ(first, MediaTime::fromRational(20, 8000));
    EXPECT_EQ(frames, 3980);
    // 100 Hz from 1/400 s: a quarter period in, the crest.
    EXPECT_NEAR(samples[0], 0.5, 1e-6);
    // Index 20 is 40 samples from the start of the file, as the stream began at sample 20. That is
    // 5 ms, half a period of 100 Hz, where the tone crosses zero.
    EXPECT_NEAR(samples[20], 0.5 * std::sin(2 * M_PI * 100 * 40 / 8000.0), 1e-6);
}

TEST(MemoryMediaAssetReader, ADamagedFileBreaksOffWhereItSays)
{
    MemoryMediaAssetReader reader;
    MemoryMediaAssetReader::File file;
    file.duration = MediaTime::fromRational(1, 1);
    file.video = MemoryMediaAssetReader::Video{QSize(32, 32), MediaTime::fromRational(1, 10), {}, 0};
    file.audio = MemoryMediaAssetReader::Audio{8000, 1, 100, 0.5};
    // The damage begins halfway and applies to both tracks.
    file.damagedFrom = MediaTime::fromRational(1, 2);
    reader.addFile("/m/broken.mp4", file);
    const auto asset = reader.loadAsset("/m/broken.mp4");
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
    int pictures = 0;
    try {
        // At ten pictures a second, 0 to 4 begin before 0.5 s and are handed out; picture 5 begins
        // at 0.5 s and throws.
        while (video->nextFrame())
            ++pictures;
        // Reached only when the stream ends in the ordinary way, which must not pass for a break.
        ADD_FAILURE() << "the pictures did not break off";
    } catch (const MediaAssetError& error) {
        EXPECT_EQ(error.kind(), MediaAssetError::Kind::damaged);
    }
    EXPECT_EQ(pictures, 5);
    auto audio = reader.openAudio(*asset, 2, MediaTime::fromRational(0, 1), {8000, 1});
    qint64 frames = 0;
    try {
        // Buffers begin at 0, 1024, 2048 and 3072. The last of these runs past sample 4000 and is
        // still handed out whole, giving 4096 frames; the next one throws.
        while (auto buffer = audio->nextBuffer())
            frames += buffer->frameCount;
        ADD_FAILURE() << "the sound did not break off";
    } catch (const MediaAssetError& error) {
        EXPECT_EQ(error.kind(), MediaAssetError::Kind::damaged);
    }
    // Buffers of 1024 frames: the first that begins at or after 4000 breaks.
    EXPECT_EQ(frames, 4096);
}

} // namespace
