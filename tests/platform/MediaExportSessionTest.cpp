#include "platform/MediaExportSession.h"

#include "platform/MediaComposition.h"
#include "platform/MediaVideoCompositor.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "platform/memory/MemoryMediaFileEncoder.h"

#include <QColor>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

using namespace pierlane;

// Named: the test program's files are compiled together.
namespace exportsessiontest {

using Kind = MemoryMediaFileEncoder::Event::Kind;

MediaTime atSeconds(double value)
{
    return MediaTime::fromSeconds(value, MediaTime::renderTimescale);
}

MediaTimeRange spanOf(double start, double duration)
{
    return MediaTimeRange::fromSeconds(start, duration, MediaTime::renderTimescale);
}

// A compositor that hands each request to a test's function, on the
// caller's thread.
class ScriptedCompositor : public MediaVideoCompositor {
public:
    // The function receives the request and how many this compositor was given before it. The
    // count belongs to one compositor, so with several at work it is not the number of the output
    // frame.
    explicit ScriptedCompositor(std::function<void(MediaVideoCompositionRequest&, int)> draw)
        : m_draw(std::move(draw))
    {
    }
    void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) override { m_draw(*request, m_count++); }
    // Has nothing to cancel: the scripts used here finish their request before startRequest
    // returns.
    void cancelAllPendingRequests() override {}

private:
    std::function<void(MediaVideoCompositionRequest&, int)> m_draw;
    // Needs no lock as long as one compositor is not asked from two threads at once; a count
    // across compositors has to be atomic.
    int m_count = 0;
};

// A compositor that never draws: what it holds finishes only when it is
// told to cancel.
class StalledCompositor : public MediaVideoCompositor {
public:
    // Keeps the request alive and unanswered. The lock is needed because the cancel may come from
    // another thread than the requests.
    void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) override
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(request));
    }
    void cancelAllPendingRequests() override
    {
        // The list is emptied under the lock but the requests are finished outside it. Finishing
        // may run the caller's code, and if that came back into this compositor it would wait for
        // a mutex its own thread holds. The swap also means that a second cancel finds nothing to
        // finish twice.
        std::vector<std::shared_ptr<MediaVideoCompositionRequest>> pending;
        {
            std::lock_guard lock(m_mutex);
            pending.swap(m_pending);
        }
        for (const auto& request : pending)
            request->finishCancelled();
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<MediaVideoCompositionRequest>> m_pending;
};

class MediaExportSessionTest : public testing::Test {
protected:
    MediaExportSessionTest()
    {
        MemoryMediaAssetReader::File file;
        file.duration = atSeconds(8);
        file.video = MemoryMediaAssetReader::Video{};
        file.audio = MemoryMediaAssetReader::Audio{};
        reader.addFile("/media/clip.mp4", file);
        clip = reader.loadAsset("/media/clip.mp4");
        MemoryMediaFileEncoder::Behaviour behaviour;
        // Makes the recorded picture events carry their pixels, which encodedFrameNumbers and the
        // colour checks read.
        behaviour.keepsPixels = true;
        encoder.setBehaviour(behaviour);
    }

    // A composition of the clip's picture and sound from `from` for
    // `length` seconds, played at `speed`.
    std::shared_ptr<MediaComposition> scene(double from, double length, double speed) const
    {
        auto composition = std::make_shared<MediaComposition>();
        // The order fixes the numbers: picture is added first and becomes track 1, sound becomes
        // track 2. standardVideo and the volume tests name the tracks by these numbers.
        for (const MediaType type : {MediaType::video, MediaType::audio}) {
            MediaCompositionTrack* track = composition->addMutableTrack(type);
            track->insertTimeRange(spanOf(from, length), clip, clip->tracks(type).front().trackID, atSeconds(0));
            // Two seconds at speed 0.5 are scaled to 4 s, at speed 2 to 1 s. At speed 1 the
            // inserted length is already right.
            if (speed != 1)
                track->scaleTimeRange(spanOf(0, length), atSeconds(length / speed));
        }
        return composition;
    }

    // The standard video composition of the composition's first track, 30
    // frames a second at the clip's size.
    static MediaVideoComposition standardVideo(const MediaComposition& composition)
    {
        auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
        // Covers the whole length, so every output frame finds an instruction.
        instruction->setTimeRange({atSeconds(0), composition.duration()});
        instruction->setLayerInstructions({MediaVideoCompositionLayerInstruction(1)});
        MediaVideoComposition video;
        video.renderSize = QSize(320, 180);
        video.frameDuration = MediaTime::fromRational(1, 30);
        video.instructions = {instruction};
        return video;
    }

    // Runs the export to its end; false when it did not end in time.
    bool run(MediaExportSession& session)
    {
        // The callback fulfils the promise, possibly on another thread, and this thread waits for
        // it. A true result means only that the export ended; the caller still has to check the
        // status.
        std::promise<void> ended;
        session.setOutputPath(output);
        session.exportAsynchronously([&] { ended.set_value(); });
        return ended.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    }

    // The frame numbers the encoded pictures carry.
    std::vector<int> encodedFrameNumbers() const
    {
        std::vector<int> numbers;
        for (const auto& event : encoder.lastRecord().eventsOf(Kind::appendVideo)) {
            // The image uses the event's bytes without copying them, so it must not outlive the
            // event. Four bytes a pixel with no padding gives the row length of width * 4.
            const QImage picture(reinterpret_cast<const uchar*>(event.data.constData()), event.width, event.height,
                                 event.width * 4, QImage::Format_RGB32);
            numbers.push_back(MemoryMediaAssetReader::frameNumber(picture));
        }
        return numbers;
    }

    // The encoded sound's left channel, end to end.
    std::vector<float> encodedSound() const
    {
        std::vector<float> left;
        for (const auto& event : encoder.lastRecord().eventsOf(Kind::appendAudio)) {
            // Samples are interleaved floats, so the left one of a frame is at frame * channels.
            const auto* samples = reinterpret_cast<const float*>(event.data.constData());
            for (int frame = 0; frame < event.frameCount; ++frame)
                left.push_back(samples[frame * event.channels]);
        }
        return left;
    }

    // The left channel of the composition's export with `mix`; empty when
    // the export did not complete.
    std::vector<float> exportedSound(const std::shared_ptr<MediaComposition>& composition, const MediaAudioMix& mix)
    {
        MediaExportSession session(composition, reader, timeStretch, encoder);
        session.setVideoComposition(standardVideo(*composition));
        session.setAudioMix(mix);
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // noted instead, and the empty result then stops the caller at its size check.
        if (!run(session) || session.status() != MediaExportSession::Status::completed) {
            ADD_FAILURE() << session.errorDescription().toStdString();
            return {};
        }
        return encodedSound();
    }

    // The loudest sample within 10 ms after `seconds`.
    static float peakAt(const std::vector<float>& sound, double seconds)
    {
        float peak = 0;
        // The window is 480 samples, 10 ms at 48000 a second. That holds more than four periods of
        // the 440 Hz tone, so a crest falls into it wherever it starts. Past the end of the sound
        // the peak stays 0.
        const size_t from = size_t(seconds * 48000);
        for (size_t i = from; i < std::min(sound.size(), from + 480); ++i)
            peak = std::max(peak, std::abs(sound[i]));
        return peak;
    }

    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch timeStretch;
    MemoryMediaFileEncoder encoder;
    std::shared_ptr<const MediaFileAsset> clip;
    // Has to be declared before `output`, whose initialiser asks it for a path. The directory and
    // what is left in it are removed when the fixture is destroyed.
    QTemporaryDir folder;
    QString output = folder.filePath(QStringLiteral("export.mp4"));
};

// One speed with what two seconds of source must become: 60 frames divided by the speed. The
// tempos are those the time stretch is asked for, none at speed 1.
struct SpeedCase {
    double speed;
    // Output frames, and the source frame each of the first ones shows.
    int frames;
    std::vector<int> firstSourceFrames;
    std::vector<double> tempos;
};

// Adds the parameter to the common fixture, so the same helpers serve the parameterised tests.
class MediaExportSessionSpeeds : public MediaExportSessionTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(MediaExportSessionSpeeds, EachFrameShowsTheSourceFrameTheEditMapsItTo)
{
    // Two seconds of the clip from 1 s (source frames 30...89).
    const SpeedCase& tested = GetParam();
    auto composition = scene(1, 2, tested.speed);
    MediaExportSession session(composition, reader, timeStretch, encoder);
    session.setVideoComposition(standardVideo(*composition));
    ASSERT_TRUE(run(session));
    ASSERT_EQ(session.status(), MediaExportSession::Status::completed) << session.errorDescription().toStdString();
    EXPECT_EQ(session.progress(), 1.0);

    const std::vector<int> numbers = encodedFrameNumbers();
    // Fatal, because the comparison below takes a range from the front of the vector and the loop
    // indexes all the expected frames.
    ASSERT_EQ(int(numbers.size()), tested.frames);
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.begin() + qsizetype(tested.firstSourceFrames.size())),
              tested.firstSourceFrames);
    // Frame 30 is the source at 1 s. At speed 0.5 output frame 3 is at 1.5 source frames and shows
    // 31, the frame already begun and not the nearest one. The small addend keeps a product that
    // lands just under a whole number from falling to the frame before.
    for (int n = 0; n < tested.frames; ++n)
        EXPECT_EQ(numbers[size_t(n)], 30 + int(std::floor(n * tested.speed + 1e-9))) << "frame " << n;

    // The sound lasts as long as the pictures, stretched at the scene's speed.
    EXPECT_EQ(encodedSound().size(), size_t(std::lround(2 / tested.speed * 48000)));
    EXPECT_EQ(timeStretch.tempos(), tested.tempos);
    const auto record = encoder.lastRecord();
    // No test step asks for this layout; it is what the session chooses without being told.
    EXPECT_EQ(record.layout, MediaFileLayout::faststart);
    EXPECT_EQ(record.status, MediaFileWriter::Status::completed);
    EXPECT_TRUE(QFileInfo::exists(output));
}

INSTANTIATE_TEST_SUITE_P(Speeds, MediaExportSessionSpeeds,
                         testing::Values(SpeedCase{1, 60, {30, 31, 32, 33}, {}},
                                         SpeedCase{2, 30, {30, 32, 34, 36}, {2}},
                                         SpeedCase{0.5, 120, {30, 30, 31, 31}, {0.5}}),
                         [](const testing::TestParamInfo<SpeedCase>& info) {
                             // Test names may hold only letters, digits and underscores, so 0.5
                             // becomes speed50percent and the decimal point never appears.
                             return "speed" + std::to_string(int(info.param.speed * 100)) + "percent";
                         });

// Guards the cost of an export as well as its result: opening a reader for every frame would give
// the same pictures.
TEST_F(MediaExportSessionTest, EachSegmentIsReadInOrderByOneReader)
{
    // 0-1 s of the clip, then 3-4 s: one reader for each segment of each
    // track, never one per frame.
    auto composition = std::make_shared<MediaComposition>();
    for (const MediaType type : {MediaType::video, MediaType::audio}) {
        MediaCompositionTrack* track = composition->addMutableTrack(type);
        const MediaTrackID source = clip->tracks(type).front().trackID;
        track->insertTimeRange(spanOf(0, 1), clip, source, atSeconds(0));
        track->insertTimeRange(spanOf(3, 1), clip, source, atSeconds(1));
    }
    // Only the difference counts, so anything opened while the fixture loaded its clip is left
    // out.
    const int opensBefore = reader.openCount();
    MediaExportSession session(composition, reader, timeStretch, encoder);
    session.setVideoComposition(standardVideo(*composition));
    ASSERT_TRUE(run(session));
    ASSERT_EQ(session.status(), MediaExportSession::Status::completed) << session.errorDescription().toStdString();
    // Two segments on each of two tracks.
    EXPECT_EQ(reader.openCount() - opensBefore, 4);
    const std::vector<int> numbers = encodedFrameNumbers();
    ASSERT_EQ(numbers.size(), 60u);
    // The second segment starts at 3 s of the clip, frame 90, and output frame 30 shows it: 60 +
    // 30.
    for (int n = 0; n < 60; ++n)
        EXPECT_EQ(numbers[size_t(n)], n < 30 ? n : 60 + n) << "frame " << n;
}

// The session takes a file in place of a composition. Layers then name the file's own track
// numbers, and times are the file's times.
TEST_F(MediaExportSessionTest, AFileAssetPlaysWholeWithItsTransform)
{
    // The direct path: the source file itself, its picture drawn by the
    // standard composing at the layer's transform (shifted right by 10).
    auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
    instruction->setTimeRange({atSeconds(0), clip->duration()});
    MediaVideoCompositionLayerInstruction layer(clip->tracks(MediaType::video).front().trackID);
    layer.setTransform(QTransform::fromTranslate(10, 0), atSeconds(0));
    instruction->setLayerInstructions({layer});
    MediaVideoComposition video;
    video.renderSize = QSize(320, 180);
    video.frameDuration = MediaTime::fromRational(1, 30);
    video.instructions = {instruction};
    MediaExportSession session(clip, reader, timeStretch, encoder);
    session.setVideoComposition(video);
    // Exports only 3-4 s of the file: at 30 frames a second these are source frames 90 to 119,
    // while the instruction still covers the whole clip.
    session.setTimeRange(spanOf(3, 1));
    ASSERT_TRUE(run(session));
    ASSERT_EQ(session.status(), MediaExportSession::Status::completed) << session.errorDescription().toStdString();
    const std::vector<int> numbers = encodedFrameNumbers();
    ASSERT_EQ(numbers.size(), 30u);
    EXPECT_EQ(numbers.front(), 90);
    EXPECT_EQ(numbers.back(), 119);
    // A copy and not a reference: the image below reads this event's bytes for as long as it is
    // used.
    const auto event = encoder.lastRecord().eventsOf(Kind::appendVideo).front();
    const QImage picture(reinterpret_cast<const uchar*>(event.data.constData()), event.width, event.height,
                         event.width * 4, QImage::Format_RGB32);
    // Black left of the shifted picture, its white corner square after it.
    EXPECT_EQ(picture.pixel(5, 5), qRgb(0, 0, 0));
    // Output point (12, 2) is source point (2, 2), inside the white corner square. The point at x
    // = 5 lies left of the shift, where the unset background shows as black.
    EXPECT_EQ(picture.pixel(12, 2), qRgb(255, 255, 255));
}

// One layer and its picture, as the standard composing draws them: the
// picture at the layer's transform over the background colour.
// In a case's points: the colour of the source frame shown.
constexpr QRgb ownColour = 0;

// One picture size and transform with the points that tell them apart. Points sit close to edges,
// so a picture off by a few pixels would already fail.
struct OneLayerCase {
    const char* name;
    QSize pictureSize;
    QTransform transform;
    // Points of the 320 x 180 frame and the colour each must have.
    std::vector<std::pair<QPoint, QRgb>> expected;
    // Found by the test library through the argument's type; it makes a failing case show its name
    // in place of its raw bytes.
    friend void PrintTo(const OneLayerCase& c, std::ostream* out) { *out << c.name; }
};

class MediaExportSessionOneLayer : public MediaExportSessionTest,
                                   public testing::WithParamInterface<OneLayerCase> {};

TEST_P(MediaExportSessionOneLayer, ThePictureIsDrawnAtItsTransformOverTheBackground)
{
    const OneLayerCase& c = GetParam();
    MemoryMediaAssetReader::File file;
    file.duration = atSeconds(1);
    MemoryMediaAssetReader::Video picture;
    picture.size = c.pictureSize;
    file.video = picture;
    reader.addFile("/media/layer.mp4", file);
    const std::shared_ptr<const MediaFileAsset> layerClip = reader.loadAsset("/media/layer.mp4");
    auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
    instruction->setTimeRange({atSeconds(0), layerClip->duration()});
    // Not black, so an area that was never painted cannot pass for the background.
    instruction->setBackgroundColor(QColor(200, 30, 40));
    MediaVideoCompositionLayerInstruction layer(layerClip->tracks(MediaType::video).front().trackID);
    layer.setTransform(c.transform, atSeconds(0));
    instruction->setLayerInstructions({layer});
    MediaVideoComposition video;
    video.renderSize = QSize(320, 180);
    video.frameDuration = MediaTime::fromRational(1, 30);
    video.instructions = {instruction};
    MediaExportSession session(layerClip, reader, timeStretch, encoder);
    session.setVideoComposition(video);
    // A tenth of a second at 30 frames a second gives the three frames checked below, enough to
    // see the picture change from frame to frame.
    session.setTimeRange(spanOf(0, 0.1));
    ASSERT_TRUE(run(session));
    ASSERT_EQ(session.status(), MediaExportSession::Status::completed) << session.errorDescription().toStdString();
    const auto events = encoder.lastRecord().eventsOf(Kind::appendVideo);
    ASSERT_EQ(events.size(), 3u);
    for (std::size_t frame = 0; frame < events.size(); ++frame) {
        const auto& event = events[frame];
        // The output has the render size, whatever the size of the source picture.
        ASSERT_EQ(QSize(event.width, event.height), QSize(320, 180));
        const QImage drawn(reinterpret_cast<const uchar*>(event.data.constData()), event.width, event.height,
                           event.width * 4, QImage::Format_RGB32);
        for (const auto& [point, colour] : c.expected) {
            // A zero in the table means the colour of the source frame. It cannot clash with a
            // real entry, since qRgb always sets full alpha and so never gives zero. The export
            // starts at 0 s and at speed 1, so the output index is the source frame number.
            const QRgb wanted = colour == ownColour ? MemoryMediaAssetReader::frameColour(int(frame)) : colour;
            EXPECT_EQ(drawn.pixel(point), wanted) << "frame " << frame << " at " << point.x() << ", " << point.y();
        }
    }
}

// Each case pins both sides of an edge. With the picture moved down by 20, row 19 is the last of
// the background and row 22 shows source row 2, white from the corner square. For the smaller
// picture, x = 200 is beyond its width of 160 and y = 120 beneath its height of 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediaExportSessionOneLayer,
    testing::Values(
        // The frame's own size, unmoved: the picture is the frame, its white
        // corner square (22 pixels) at the top left.
        OneLayerCase{"fillsTheFrame", QSize(320, 180), QTransform(),
                     {{QPoint(2, 2), qRgb(255, 255, 255)}, {QPoint(21, 21), qRgb(255, 255, 255)},
                      {QPoint(319, 179), ownColour}}},
        // Smaller: the background shows right of it and beneath it.
        OneLayerCase{"smallerThanTheFrame", QSize(160, 90), QTransform(),
                     {{QPoint(2, 2), qRgb(255, 255, 255)}, {QPoint(100, 60), ownColour},
                      {QPoint(200, 40), qRgb(200, 30, 40)}, {QPoint(40, 120), qRgb(200, 30, 40)}}},
        // The frame's size but moved down by 20: the background above it.
        OneLayerCase{"movedDown", QSize(320, 180), QTransform::fromTranslate(0, 20),
                     {{QPoint(2, 2), qRgb(200, 30, 40)}, {QPoint(2, 19), qRgb(200, 30, 40)},
                      {QPoint(2, 22), qRgb(255, 255, 255)}, {QPoint(300, 170), ownColour}}}),
    [](const testing::TestParamInfo<OneLayerCase>& info) { return info.param.name; });

TEST_F(MediaExportSessionTest, CancellingMidWayLeavesNoFile)
{
    auto composition = scene(0, 4, 1);
    // A local copy, because the compositor has to be put in before the session is given the video
    // composition.
    MediaVideoComposition video = standardVideo(*composition);
    MediaExportSession session(composition, reader, timeStretch, encoder);
    // The export draws several frames at once on compositors of their own:
    // the frames are counted across all of them, in the order asked.
    std::atomic<int> asked{0};
    // This is a factory: each call makes a new compositor, which is why the shared counter lives
    // outside them.
    video.customVideoCompositor = [&session, &asked] {
        return std::make_unique<ScriptedCompositor>([&session, &asked](MediaVideoCompositionRequest& request, int) {
            // The increment is atomic, so exactly one request sees 10, the eleventh asked for, and
            // the cancel is sent once. It is sent from within a drawing call, so the session must
            // accept it there.
            if (asked++ == 10)
                session.cancelExport();
            // The request is finished even after the cancel; one left open would keep whoever
            // waits for it.
            request.finish(request.newFrame());
        });
    };
    session.setVideoComposition(video);
    ASSERT_TRUE(run(session));
    EXPECT_EQ(session.status(), MediaExportSession::Status::cancelled);
    // A cancel is not a failure, so there is no sentence to show.
    EXPECT_TRUE(session.errorDescription().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(output));
    const auto record = encoder.lastRecord();
    EXPECT_EQ(record.status, MediaFileWriter::Status::cancelled);
    // Nothing after the frame that was drawing when the cancel came; frames
    // drawn ahead of the writer are dropped.
    EXPECT_GE(record.eventsOf(Kind::appendVideo).size(), 1u);
    // When the cancel comes, the frames asked for earlier number ten, and the eleventh is being
    // drawn.
    EXPECT_LE(record.eventsOf(Kind::appendVideo).size(), 11u);
}

// With the stalled compositor no frame is ever finished, so the export can end only if the cancel
// is passed on to the compositor and its held requests come back cancelled.
TEST_F(MediaExportSessionTest, CancellingFromAnotherThreadReachesARequestTheCompositorHolds)
{
    auto composition = scene(0, 2, 1);
    MediaVideoComposition video = standardVideo(*composition);
    video.customVideoCompositor = [] { return std::make_unique<StalledCompositor>(); };
    MediaExportSession session(composition, reader, timeStretch, encoder);
    session.setVideoComposition(video);
    session.setOutputPath(output);
    std::promise<void> ended;
    session.exportAsynchronously([&] { ended.set_value(); });
    std::future<void> done = ended.get_future();
    // Still running after 200 ms is the wanted result here: it gives the export time to reach the
    // compositor and shows that it does not end by itself.
    ASSERT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(session.status(), MediaExportSession::Status::exporting);
    // Joining at once means that the cancel call has returned before the wait below begins.
    std::thread([&session] { session.cancelExport(); }).join();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(session.status(), MediaExportSession::Status::cancelled);
    // No picture was ever completed, so nothing was reported as done.
    EXPECT_EQ(session.progress(), 0.0);
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(MediaExportSessionTest, CancellingBeforeTheStartEndsCancelledWithoutAWriter)
{
    auto composition = scene(0, 1, 1);
    MediaExportSession session(composition, reader, timeStretch, encoder);
    session.setVideoComposition(standardVideo(*composition));
    // There is no export yet to stop, so the session has to remember the cancel. The later start
    // still calls its callback, or run would time out.
    session.cancelExport();
    ASSERT_TRUE(run(session));
    EXPECT_EQ(session.status(), MediaExportSession::Status::cancelled);
    // No record at all, not even a cancelled one: the encoder was never asked for a writer.
    EXPECT_TRUE(encoder.records().empty());
}

TEST_F(MediaExportSessionTest, TheCompositorsErrorFailsTheExportWithItsSentence)
{
    auto composition = scene(0, 2, 1);
    MediaVideoComposition video = standardVideo(*composition);
    video.customVideoCompositor = [] {
        // The index counts within one compositor, so the error comes at the sixth request of one
        // of them, which need not be output frame 5. One failed request is enough to fail the
        // export.
        return std::make_unique<ScriptedCompositor>([](MediaVideoCompositionRequest& request, int index) {
            if (index == 5)
                request.finishWithError(QStringLiteral("The frame could not be drawn."));
            else
                request.finish(request.newFrame());
        });
    };
    MediaExportSession session(composition, reader, timeStretch, encoder);
    session.setVideoComposition(video);
    ASSERT_TRUE(run(session));
    EXPECT_EQ(session.status(), MediaExportSession::Status::failed);
    // The compositor's sentence arrives unchanged, with no general text put around it or in its
    // place.
    EXPECT_EQ(session.errorDescription(), QStringLiteral("The frame could not be drawn."));
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(MediaExportSessionTest, AWriterWithoutWordsFailsWithTheExportsOwnSentence)
{
    // Starts from the behaviour already set, so the choice to keep pixels made by the fixture is
    // not lost.
    MemoryMediaFileEncoder::Behaviour behaviour = encoder.behaviour();
    behaviour.failVideoAppendAt = 3;
    encoder.setBehaviour(behaviour);
    auto composition = scene(0, 2, 1);
    MediaExportSession session(composition, reader, timeStretch, encoder);
    session.setVideoComposition(standardVideo(*composition));
    ASSERT_TRUE(run(session));
    EXPECT_EQ(session.status(), MediaExportSession::Status::failed);
    // The failed append brings no text of its own, so the session falls back to its general
    // sentence and never leaves the description empty.
    EXPECT_EQ(session.errorDescription(), QStringLiteral("Video export failed."));
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(MediaExportSessionTest, AnUnreadableSourceFailsWithTheReadersSentence)
{
    MemoryMediaAssetReader::File file;
    file.duration = atSeconds(2);
    file.video = MemoryMediaAssetReader::Video{};
    // The file loads and its first second can be read; the damage is met only once the export is
    // under way.
    file.damagedFrom = atSeconds(1);
    reader.addFile("/media/broken.mp4", file);
    auto broken = reader.loadAsset("/media/broken.mp4");
    auto composition = std::make_shared<MediaComposition>();
    // Only a picture track is added, so the error can come from nowhere but the video reading. It
    // gets number 1, the one standardVideo draws.
    composition->addMutableTrack(MediaType::video)->insertTimeRange(spanOf(0, 2), broken, 1, atSeconds(0));
    MediaExportSession session(composition, reader, timeStretch, encoder);
    session.setVideoComposition(standardVideo(*composition));
    ASSERT_TRUE(run(session));
    EXPECT_EQ(session.status(), MediaExportSession::Status::failed);
    // Taken from the same function the error uses, so the test does not depend on the wording.
    EXPECT_EQ(session.errorDescription(), MediaAssetError::message(MediaAssetError::Kind::damaged));
    EXPECT_FALSE(QFileInfo::exists(output));
}

struct SoundProbe {
    double seconds;
    // The loudest sample there (the tone is 0.5 loud).
    float peak;
};

// Measures volume as the peak of a steady tone, which shows the gain at a moment without regard to
// the phase of the wave.
TEST_F(MediaExportSessionTest, VolumeRampsShowInTheEncodedSamples)
{
    // Two seconds: fading in over the first, then a ramp down to a quarter
    // over 1.5...2 s.
    auto composition = scene(0, 2, 1);
    MediaAudioMix mix;
    // Track 2 is the sound track that `scene` adds after the picture.
    MediaAudioMixInputParameters parameters(2);
    parameters.setVolumeRamp(0, 1, spanOf(0, 1));
    // Between the ramps, from 1 s to 1.5 s, the volume stays where the first one ended, as the
    // probe at 1.2 s shows.
    parameters.setVolumeRamp(1, 0.25f, spanOf(1.5, 0.5));
    mix.inputParameters = {parameters};
    const std::vector<float> sound = exportedSound(composition, mix);
    ASSERT_EQ(sound.size(), 96000u);
    // The peak is the gain times 0.5. At 1.75 s the second ramp is halfway, gain 0.625, which
    // gives 0.3125; at 1.98 s it is 96 percent through, gain 0.28, which gives 0.14. At 0 s the
    // ramp climbs to 0.01 within the 10 ms window, hence 0.005 and not zero. The tolerance covers
    // such movement inside a window.
    for (const SoundProbe probe : {SoundProbe{0.0, 0.005f}, SoundProbe{0.25, 0.125f}, SoundProbe{0.5, 0.25f},
                                   SoundProbe{1.2, 0.5f}, SoundProbe{1.75, 0.3125f}, SoundProbe{1.98, 0.14f}})
        EXPECT_NEAR(peakAt(sound, probe.seconds), probe.peak, 0.01) << probe.seconds << " s";
}

TEST_F(MediaExportSessionTest, EmptyStretchesAreSilentAndSoundTracksAddUp)
{
    // Track 2 plays the tone from 0 s, track 3 only from 1 s on: the first
    // second carries one tone, the second both.
    auto composition = scene(0, 2, 1);
    // No number is asked for, so it gets the next free one, 3.
    MediaCompositionTrack* late = composition->addMutableTrack(MediaType::audio);
    // Placed at 1 s on an empty track, which leaves the first second of it empty.
    late->insertTimeRange(spanOf(0, 1), clip, clip->tracks(MediaType::audio).front().trackID, atSeconds(1));
    MediaAudioMix mix;
    // Only track 2 is turned down; track 3 has no parameters and plays at full volume.
    MediaAudioMixInputParameters quiet(2);
    quiet.setVolume(0.5f, atSeconds(0));
    mix.inputParameters = {quiet};
    const std::vector<float> sound = exportedSound(composition, mix);
    ASSERT_EQ(sound.size(), 96000u);
    // Both tones start in phase (the late one from its file's start, the
    // first from 1 s of the file: 440 whole periods later).
    for (const SoundProbe probe : {SoundProbe{0.5, 0.25f}, SoundProbe{1.5, 0.75f}})
        EXPECT_NEAR(peakAt(sound, probe.seconds), probe.peak, 0.01) << probe.seconds << " s";
}

} // namespace exportsessiontest
