// The recorder's webcam over the test camera and the test encoder: which
// camera a take records, the failures of a start in their sentences, a fresh
// pipeline for each take, no frame after the end, the empty take, and the
// flush before the file is handed on.
#include "recorder/capture/RecordingCameraCapture.h"

#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/capture/CaptureInputError.h"
#include "recorder/capture/RecordingError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace pierlane;

namespace {

using Camera = RecordingCameraCapture::Camera;

using Kind = MemoryMediaFileEncoder::Event::Kind;

// Each case starts from the encoder's default behaviour and alters only what its row is about. The
// parameter is a plain function pointer, so a lambda passed here cannot capture; without one the
// defaults come back unchanged.
MemoryMediaFileEncoder::Behaviour webcamBehaviour(void (*change)(MemoryMediaFileEncoder::Behaviour&) = nullptr)
{
    MemoryMediaFileEncoder::Behaviour behaviour;
    if (change)
        change(behaviour);
    return behaviour;
}

// Whether the writer took a picture after it was told the track ended or
// was finished or cancelled.
bool webcamAppendedAfterEnd(const MemoryMediaFileEncoder::Record& record)
{
    // Never goes back to false, so a picture anywhere after the first ending event counts. Events
    // appendVideo, markAsFinished, appendVideo give true at the third; appendVideo,
    // markAsFinished, finishWriting run through to false.
    bool ended = false;
    for (const MemoryMediaFileEncoder::Event& event : record.events) {
        if (event.kind == Kind::markAsFinished || event.kind == Kind::finishWriting
            || event.kind == Kind::cancelWriting)
            ended = true;
        else if (event.kind == Kind::appendVideo && ended)
            return true;
    }
    return false;
}

// The order matters: the tests expect the first entry, /dev/video0, as the default camera. The
// list only names cameras; whether one opens depends on the devices each test gives
// MemoryCameraCapture.
QList<Camera> webcamTestCameras()
{
    return {{QStringLiteral("/dev/video0"), QStringLiteral("Integrated Camera")},
            {QStringLiteral("/dev/video2"), QStringLiteral("USB Camera")}};
}

bool waitForFrames(const RecordingCameraCapture& capture, int frames)
{
    // Polls every 5 ms for at least five seconds in all, then gives up with false so that the
    // caller's assertion ends the test instead of hanging. More frames than asked for may be
    // written by the time it returns, so callers may only rely on a minimum.
    for (int waited = 0; waited < 5000; waited += 5) {
        if (capture.framesWritten() >= frames)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The description a failed start gives, whichever kind it threw.
QString webcamStartFailure(RecordingCameraCapture& capture, const QString& path, const std::optional<QString>& id)
{
    // The two exception types are told apart by the "input: " prefix, which lets a table of plain
    // strings check the type as well as the text. A start that succeeds returns an empty string,
    // the value the successful rows expect. Any other exception passes through and fails the test.
    try {
        capture.startRecording(path, id);
    } catch (const RecordingException& error) {
        return error.error().errorDescription();
    } catch (const CaptureInputError& error) {
        return QStringLiteral("input: ") + error.description();
    }
    return {};
}

} // namespace

// Every row gets its own camera, encoder and capture, so the counts of opens and records start at
// zero. The listed cameras and the devices that can be opened are set separately: in the last row
// both devices exist but the list is empty, and the list decides.
TEST(RecordingCameraCapture, ATakeRecordsTheChosenCameraOrTheDefaultAndSaysWhenItReplacedOne)
{
    struct Case {
        const char* name;
        QList<Camera> cameras;
        // No value and an empty string both mean that nothing was chosen, so neither gives a
        // notice. Only an id that is set and not in the list does: /dev/video4 opens /dev/video0,
        // and the notice quotes that camera's name, not its path.
        std::optional<QString> deviceID;
        QString opened;            // empty: nothing opens
        QString failure;           // the start's failure
        std::optional<QString> notice;
    };
    const Case cases[] = {
        {"no choice: the default", webcamTestCameras(), std::nullopt, QStringLiteral("/dev/video0"), {}, std::nullopt},
        {"an empty choice: the default", webcamTestCameras(), QString(), QStringLiteral("/dev/video0"), {},
         std::nullopt},
        {"the chosen one", webcamTestCameras(), QStringLiteral("/dev/video2"), QStringLiteral("/dev/video2"), {},
         std::nullopt},
        {"a vanished one: the default, said", webcamTestCameras(), QStringLiteral("/dev/video4"),
         QStringLiteral("/dev/video0"), {},
         QStringLiteral("The chosen camera is not connected. Recording the default camera “Integrated Camera” "
                        "instead.")},
        {"no camera at all", {}, QStringLiteral("/dev/video0"), {},
         QStringLiteral("Video could not be written: No camera is available."), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MemoryCameraCapture camera;
        camera.setDevices({QStringLiteral("/dev/video0"), QStringLiteral("/dev/video2")});
        MemoryMediaFileEncoder encoder;
        // The lambda reads the row through a reference, which holds because the capture does not
        // outlive its turn of the loop.
        RecordingCameraCapture capture(camera, [&] { return c.cameras; }, encoder);
        const QString path = folder.filePath(QStringLiteral("Demo-webcam.mp4"));
        EXPECT_EQ(webcamStartFailure(capture, path, c.deviceID), c.failure);
        EXPECT_EQ(capture.replacementNotice(), c.notice);
        // The refusal has to come before a device is opened and before a writer is made, so
        // neither log may have an entry.
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(camera.opens().isEmpty());
            EXPECT_TRUE(encoder.records().empty());
            continue;
        }
        ASSERT_EQ(camera.opens().size(), 1);
        EXPECT_EQ(camera.opens().first().device, c.opened);
        // The camera is asked for the same size and rate that the video track below is set up
        // with, so frames fit the track without a change of size.
        EXPECT_EQ(camera.opens().first().request.size, QSize(1280, 720));
        EXPECT_EQ(camera.opens().first().request.frameRate, 30);
        ASSERT_EQ(encoder.records().size(), 1u);
        const MemoryMediaFileEncoder::Record record = encoder.lastRecord();
        EXPECT_EQ(record.path, path);
        ASSERT_TRUE(record.video.has_value());
        EXPECT_EQ(record.video->width, 1280);
        EXPECT_EQ(record.video->height, 720);
        EXPECT_EQ(record.video->averageBitRate, 5000000);
        EXPECT_EQ(record.video->nominalFrameRate, 30);
        // At the nominal 30 frames per second, one second between key frames comes to a key frame
        // about every 30 frames.
        EXPECT_EQ(record.video->keyFrameIntervalSeconds, 1.0);
        EXPECT_TRUE(record.video->expectsMediaDataInRealTime);
        // The webcam file carries pictures only; an audio track here would be one that this take
        // never feeds.
        EXPECT_TRUE(record.audio.empty());
        // Ends the take inside the row, while the temporary folder, the camera and the encoder it
        // was given are all still there.
        capture.discard();
    }
}

// Walks through the points at which a start can fail: opening the camera, creating the file,
// adding the video track and starting the encoder. Whatever had been set up by then must be
// stopped again.
TEST(RecordingCameraCapture, AStartThatFailsSaysWhyAndLeavesNothingRunning)
{
    struct Case {
        const char* name;
        // Empty means that the camera opens normally and the failure comes from the encoder's
        // behaviour instead.
        QString openFailure;
        MemoryMediaFileEncoder::Behaviour behaviour;
        QString failure;
    };
    // The first two rows expect the input error with its text untouched; the others expect a
    // RecordingException, whose sentence begins with "Video could not be written: ". In the last
    // row the start fails with an empty reason, so a fixed sentence takes its place rather than
    // leaving the user with nothing after the colon.
    const Case cases[] = {
        {"the camera cannot be opened",
         QStringLiteral("The camera “/dev/video0” could not be opened: Device or resource busy"), webcamBehaviour(),
         QStringLiteral("input: The camera “/dev/video0” could not be opened: Device or resource busy")},
        {"the file cannot be created", {},
         webcamBehaviour([](auto& b) { b.createFailure = QStringLiteral("Permission denied"); }),
         QStringLiteral("input: Permission denied")},
        {"the encoding is refused", {}, webcamBehaviour([](auto& b) { b.refuseVideoTrack = true; }),
         QStringLiteral("Video could not be written: Unsupported webcam format.")},
        {"the encoder does not start, saying why", {},
         webcamBehaviour([](auto& b) { b.startFailure = QStringLiteral("Encoder libx264 is missing"); }),
         QStringLiteral("Video could not be written: Encoder libx264 is missing")},
        {"the encoder does not start, silent", {}, webcamBehaviour([](auto& b) { b.startFailure = QString(); }),
         QStringLiteral("Video could not be written: Webcam encoder did not start.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MemoryCameraCapture camera;
        camera.setDevices({QStringLiteral("/dev/video0")});
        if (!c.openFailure.isEmpty())
            camera.setOpenFailure(QStringLiteral("/dev/video0"), c.openFailure);
        MemoryMediaFileEncoder encoder;
        encoder.setBehaviour(c.behaviour);
        RecordingCameraCapture capture(camera, webcamTestCameras, encoder);
        EXPECT_EQ(webcamStartFailure(capture, folder.filePath(QStringLiteral("a-webcam.mp4")), std::nullopt),
                  c.failure);
        // Even where the camera opened first and the encoder failed afterwards, the camera must be
        // released, or the next start would find it still in use.
        EXPECT_EQ(camera.running(), 0);
        // A writer that was made is left stopped, never writing.
        for (const MemoryMediaFileEncoder::Record& record : encoder.records()) {
            // Both end states are accepted, since a writer may have failed by itself or been
            // cancelled by the capture. A row that made no writer has no record and nothing to
            // check here.
            EXPECT_TRUE(record.status == MediaFileWriter::Status::cancelled
                        || record.status == MediaFileWriter::Status::failed);
            EXPECT_TRUE(record.eventsOf(Kind::appendVideo).empty());
        }
        // Nothing is left to finish.
        try {
            // A failed start must not count as a take. The call is expected to throw the empty
            // error, the same one a take without frames gives, so a normal return is reported as a
            // failure.
            capture.finish();
            ADD_FAILURE() << "finish() after a failed start";
        } catch (const RecordingException& error) {
            EXPECT_EQ(error.error(), RecordingError::empty());
        }
    }
}

// Camera, encoder and capture are shared by all three takes on purpose: anything one take leaves
// behind, such as a frame count, a time zero or an open device, shows up in the next one's checks.
TEST(RecordingCameraCapture, ThreeTakesInARowEachRecordTheirOwnFileFromAFreshPipeline)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video0")});
    // At 200 frames per second the five frames waited for take about 25 ms, which keeps three
    // takes short.
    camera.setFramesPerSecond(200);
    MemoryMediaFileEncoder encoder;
    RecordingCameraCapture capture(camera, webcamTestCameras, encoder);
    for (int take = 0; take < 3; ++take) {
        SCOPED_TRACE(take);
        const QString path = folder.filePath(QStringLiteral("Take-%1-webcam.mp4").arg(take));
        capture.startRecording(path, std::nullopt);
        EXPECT_EQ(camera.running(), 1);
        ASSERT_TRUE(waitForFrames(capture, 5));
        EXPECT_NO_THROW(capture.finish());
        EXPECT_EQ(camera.running(), 0);
        // Opens add up over the takes, 1, 2, then 3, while the running count returns to 0 after
        // each. The camera is therefore opened anew every time and not kept between takes.
        EXPECT_EQ(camera.opens().size(), take + 1);
        ASSERT_EQ(encoder.records().size(), size_t(take + 1));
        const MemoryMediaFileEncoder::Record record = encoder.lastRecord();
        EXPECT_EQ(record.path, path);
        EXPECT_EQ(record.status, MediaFileWriter::Status::completed);
        EXPECT_FALSE(webcamAppendedAfterEnd(record));
        const std::vector<MemoryMediaFileEncoder::Event> frames = record.eventsOf(Kind::appendVideo);
        ASSERT_GE(frames.size(), 5u);
        // The count must start again with each take yet stay readable after finish(). Were it
        // carried over, the second take would report its own frames plus the first take's.
        EXPECT_EQ(capture.framesWritten(), int(frames.size()));
        // Each file's time zero is its own first frame, and time only grows.
        const std::vector<MemoryMediaFileEncoder::Event> sessions = record.eventsOf(Kind::startSession);
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions.front().time, frames.front().time);
        // Starts at 1 so that each frame has one before it. The comparison is strict: two frames
        // with the same time fail as well as a step backwards.
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_GT(frames.at(i).time.nanoseconds(), frames.at(i - 1).time.nanoseconds());
        for (const MemoryMediaFileEncoder::Event& frame : frames) {
            EXPECT_EQ(frame.width, 1280);
            EXPECT_EQ(frame.height, 720);
            EXPECT_EQ(frame.pixelFormat, MediaVideoFrame::PixelFormat::bgra);
        }
        // The file ends at its last frame: nothing extends it.
        EXPECT_TRUE(record.eventsOf(Kind::endSession).empty());
        // The track is closed exactly once; a second call from another path through finish() would
        // raise the count to 2.
        EXPECT_EQ(record.eventsOf(Kind::markAsFinished, MediaFileWriter::videoTrack).size(), 1u);
        EXPECT_TRUE(QFile::exists(path));
    }
}

// Each row ends its take with finish() and compares two separate results, the error thrown and the
// writer's last status. They can differ: in the last row the writer completes, but the flush then
// finds no file, so the take still fails.
TEST(RecordingCameraCapture, EndingATakeSaysWhatBecameOfTheFile)
{
    struct Case {
        const char* name;
        // A rate of 0.2 means one frame every five seconds, far longer than the 60 ms the test
        // waits.
        double framesPerSecond;
        MemoryMediaFileEncoder::Behaviour behaviour;
        std::optional<RecordingError> error; // none: finished
        MediaFileWriter::Status status;
    };
    const Case cases[] = {
        {"frames, closed and flushed", 200, webcamBehaviour(), std::nullopt, MediaFileWriter::Status::completed},
        {"no frame ever came", 0.2, webcamBehaviour(), RecordingError::empty(), MediaFileWriter::Status::cancelled},
        {"the encoder never took a frame", 200, webcamBehaviour([](auto& b) { b.ready = false; }),
         RecordingError::empty(), MediaFileWriter::Status::cancelled},
        {"closing failed with a reason", 200,
         webcamBehaviour([](auto& b) {
             b.finishFails = true;
             b.finishError = QStringLiteral("No space left on device");
         }),
         RecordingError::writer(QStringLiteral("No space left on device")), MediaFileWriter::Status::failed},
        {"closing failed without one", 200, webcamBehaviour([](auto& b) { b.finishFails = true; }),
         RecordingError::writer(QStringLiteral("Finishing the webcam video failed.")),
         MediaFileWriter::Status::failed},
        {"the closed file is not there to flush", 200, webcamBehaviour([](auto& b) { b.createsFiles = false; }),
         RecordingError::writer(QStringLiteral("The webcam video could not be saved to disk: No such file or directory")),
         MediaFileWriter::Status::completed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MemoryCameraCapture camera;
        camera.setDevices({QStringLiteral("/dev/video0")});
        camera.setFramesPerSecond(c.framesPerSecond);
        MemoryMediaFileEncoder encoder;
        encoder.setBehaviour(c.behaviour);
        RecordingCameraCapture capture(camera, webcamTestCameras, encoder);
        capture.startRecording(folder.filePath(QStringLiteral("Demo-webcam.mp4")), std::nullopt);
        // Waiting for written frames makes sense only where some can be written. At 0.2 frames per
        // second, or with an encoder that is never ready, waitForFrames() would use up its five
        // seconds and fail the row, so those rows just give the pipeline a moment.
        if (c.framesPerSecond > 1 && c.behaviour.ready)
            ASSERT_TRUE(waitForFrames(capture, 3));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        // Stays empty when finish() returns normally, so one comparison covers the rows that
        // succeed and those that fail.
        std::optional<RecordingError> error;
        try {
            capture.finish();
        } catch (const RecordingException& thrown) {
            error = thrown.error();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(camera.running(), 0);
        ASSERT_EQ(encoder.records().size(), 1u);
        EXPECT_EQ(encoder.lastRecord().status, c.status);
        EXPECT_FALSE(webcamAppendedAfterEnd(encoder.lastRecord()));
    }
}

TEST(RecordingCameraCapture, DiscardingAbandonsTheFileQuietly)
{
    // One rate brings frames within the 20 ms wait and the other does not, so discarding is tried
    // both with and without pictures in the file.
    for (const double rate : {200.0, 0.2}) {
        SCOPED_TRACE(rate);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MemoryCameraCapture camera;
        camera.setDevices({QStringLiteral("/dev/video0")});
        camera.setFramesPerSecond(rate);
        MemoryMediaFileEncoder encoder;
        RecordingCameraCapture capture(camera, webcamTestCameras, encoder);
        capture.startRecording(folder.filePath(QStringLiteral("Demo-webcam.mp4")), std::nullopt);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NO_THROW(capture.discard());
        // The second call finds no take and must do nothing: no exception, no further record, and
        // the status stays cancelled.
        EXPECT_NO_THROW(capture.discard());
        EXPECT_EQ(camera.running(), 0);
        ASSERT_EQ(encoder.records().size(), 1u);
        EXPECT_EQ(encoder.lastRecord().status, MediaFileWriter::Status::cancelled);
        // The file is abandoned by cancelling the writer; closing it first would do the work of
        // finishing a file nobody wants.
        EXPECT_TRUE(encoder.lastRecord().eventsOf(Kind::finishWriting).empty());
        EXPECT_FALSE(webcamAppendedAfterEnd(encoder.lastRecord()));
    }
}

// The steps run on one capture, so each expected count depends on the steps before it, and a step
// cannot be moved or removed alone.
TEST(RecordingCameraCapture, ThePreviewKeepsItsCameraSwapsForAnotherAndLetsGoBeforeATake)
{
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video0"), QStringLiteral("/dev/video2")});
    camera.setFramesPerSecond(200);
    // Atomic because the test reads and resets it while the preview may be counting frames on
    // another thread.
    std::atomic<int> previewFrames {0};
    MemoryMediaFileEncoder encoder;
    RecordingCameraCapture capture(camera, webcamTestCameras, encoder, [&](const CameraFrame&) { ++previewFrames; });
    // A preview change runs on the camera queue, and the old preview's
    // frames keep coming until it has: wait (a while at most) for the
    // camera the step expects and for frames after it.
    auto settle = [&](qsizetype opens, const QString& showing) {
        for (int waited = 0; waited < 4000; waited += 5) {
            // The size is compared first, so last() is reached only when there is an entry; every
            // step expects at least one open. For a step that changes nothing, the condition holds
            // at once.
            if (camera.opens().size() == opens && camera.opens().last().device == showing)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Reset only after the expected camera is in place, so that a positive count later proves
        // frames are still arriving now. Neither loop reports a timeout itself; the step's
        // expectations do that.
        previewFrames = 0;
        for (int waited = 0; waited < 2000; waited += 5) {
            if (previewFrames > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    struct Step {
        const char* name;
        std::optional<QString> deviceID;
        qsizetype opens;
        QString showing;
    };
    // Opens go 1, 1, 2, 3, 3. Asking for /dev/video9 falls back to /dev/video0, which is a real
    // change because /dev/video2 was showing. The last step then resolves to the camera already
    // open and opens nothing.
    const Step steps[] = {
        {"the default", std::nullopt, 1, QStringLiteral("/dev/video0")},
        {"the same again", QStringLiteral("/dev/video0"), 1, QStringLiteral("/dev/video0")},
        {"another", QStringLiteral("/dev/video2"), 2, QStringLiteral("/dev/video2")},
        {"a missing one: the default", QStringLiteral("/dev/video9"), 3, QStringLiteral("/dev/video0")},
        {"the default again", std::nullopt, 3, QStringLiteral("/dev/video0")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        capture.startPreview(step.deviceID);
        settle(step.opens, step.showing);
        EXPECT_GT(previewFrames.load(), 0);
        EXPECT_EQ(camera.opens().size(), step.opens);
        EXPECT_EQ(camera.opens().last().device, step.showing);
        EXPECT_EQ(camera.running(), 1);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    capture.stopPreview();
    capture.startRecording(folder.filePath(QStringLiteral("Demo-webcam.mp4")), std::nullopt);
    // Only the take's own pipeline runs: the preview let go first.
    EXPECT_EQ(camera.running(), 1);
    // Three opens came from the preview steps and the fourth from the take, which opens the
    // default camera itself instead of taking over the preview's.
    EXPECT_EQ(camera.opens().size(), 4);
    capture.discard();
    EXPECT_EQ(camera.running(), 0);
}

// Covers two ways of having no camera: an empty list although the device could be opened, and a
// listed camera that the platform does not have.
TEST(RecordingCameraCapture, NoCameraLeavesThePreviewAsItIs)
{
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video0")});
    // Guards the list, which the test changes while the capture may be reading it through the
    // lambda.
    std::mutex listedMutex;
    QList<Camera> listed;
    MemoryMediaFileEncoder encoder;
    RecordingCameraCapture capture(camera, [&] {
        std::lock_guard lock(listedMutex);
        return listed;
    }, encoder);
    capture.startPreview(std::nullopt);
    capture.stopPreview();
    capture.startPreview(QStringLiteral("/dev/video0"));
    // Nothing is expected to happen, so there is no event to wait for; the pause gives queued
    // preview work time to open a camera wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(camera.opens().isEmpty());
    // A listed camera that refuses to open: nothing either.
    {
        std::lock_guard lock(listedMutex);
        listed = {{QStringLiteral("/dev/video5"), QStringLiteral("Gone")}};
    }
    capture.startPreview(std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The camera logs the attempt even though it was refused, so one open together with nothing
    // running shows that the capture tried and gave up.
    EXPECT_EQ(camera.opens().size(), 1);
    EXPECT_EQ(camera.running(), 0);
}
