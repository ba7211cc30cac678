// The recorder's webcam over the test camera and a webcam writer that keeps
// what it was given: which camera a take records, the failures of a start in
// their sentences, a fresh pipeline for each take, no frame after the end,
// the empty take, and the flush before the file is handed on.
#include "recorder/capture/RecordingCameraCapture.h"

#include "platform/memory/MemoryCameraCapture.h"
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

// What one webcam writer was handed, shared with the test.
struct WebcamWriterLog {
    std::mutex mutex;
    QString path;
    RecordingCameraCapture::WebcamEncoding encoding;
    QList<double> times;
    QList<QSize> sizes;
    bool finished = false;
    bool cancelled = false;
    bool appendedAfterEnd = false;
};

class LoggingWebcamWriter : public RecordingCameraCapture::WebcamWriter {
public:
    LoggingWebcamWriter(std::shared_ptr<WebcamWriterLog> log, bool writesFile, QString finishFailure, bool finishes)
        : m_log(std::move(log))
        , m_writesFile(writesFile)
        , m_finishFailure(std::move(finishFailure))
        , m_finishes(finishes)
    {
    }
    bool appendVideo(const QImage& frame, double seconds) override
    {
        std::lock_guard lock(m_log->mutex);
        if (m_log->finished || m_log->cancelled)
            m_log->appendedAfterEnd = true;
        m_log->times.append(seconds);
        m_log->sizes.append(frame.size());
        return true;
    }
    bool finish(QString* failure) override
    {
        std::lock_guard lock(m_log->mutex);
        m_log->finished = true;
        if (!m_finishes) {
            *failure = m_finishFailure;
            return false;
        }
        if (m_writesFile) {
            QFile file(m_log->path);
            if (file.open(QIODevice::WriteOnly))
                file.write("webcam");
        }
        return true;
    }
    void cancel() override
    {
        std::lock_guard lock(m_log->mutex);
        m_log->cancelled = true;
    }

private:
    std::shared_ptr<WebcamWriterLog> m_log;
    bool m_writesFile;
    QString m_finishFailure;
    bool m_finishes;
};

// The writers a test hands the capture: each new one logs into a log of its
// own; `refuse` makes the next creations fail.
struct WebcamWriters {
    QList<std::shared_ptr<WebcamWriterLog>> logs;
    bool writesFile = true;
    bool finishes = true;
    QString finishFailure;
    bool refuse = false;
    bool refuseAsUnsupported = false;
    QString refusal;

    RecordingCameraCapture::WebcamWriterFactory factory()
    {
        return [this](const QString& path, const RecordingCameraCapture::WebcamEncoding& encoding, QString* failure,
                      bool* unsupported) -> std::unique_ptr<RecordingCameraCapture::WebcamWriter> {
            if (refuse) {
                *failure = refusal;
                *unsupported = refuseAsUnsupported;
                return nullptr;
            }
            auto log = std::make_shared<WebcamWriterLog>();
            log->path = path;
            log->encoding = encoding;
            logs.append(log);
            return std::make_unique<LoggingWebcamWriter>(log, writesFile, finishFailure, finishes);
        };
    }
};

QList<Camera> webcamTestCameras()
{
    return {{QStringLiteral("/dev/video0"), QStringLiteral("Integrated Camera")},
            {QStringLiteral("/dev/video2"), QStringLiteral("USB Camera")}};
}

bool waitForFrames(const RecordingCameraCapture& capture, int frames)
{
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

TEST(RecordingCameraCapture, ATakeRecordsTheChosenCameraOrTheDefaultAndSaysWhenItReplacedOne)
{
    struct Case {
        const char* name;
        QList<Camera> cameras;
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
        WebcamWriters writers;
        RecordingCameraCapture capture(camera, [&] { return c.cameras; }, writers.factory());
        const QString path = folder.filePath(QStringLiteral("Demo-webcam.mp4"));
        EXPECT_EQ(webcamStartFailure(capture, path, c.deviceID), c.failure);
        EXPECT_EQ(capture.replacementNotice(), c.notice);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(camera.opens().isEmpty());
            EXPECT_TRUE(writers.logs.isEmpty());
            continue;
        }
        ASSERT_EQ(camera.opens().size(), 1);
        EXPECT_EQ(camera.opens().first().device, c.opened);
        EXPECT_EQ(camera.opens().first().request.size, QSize(1280, 720));
        EXPECT_EQ(camera.opens().first().request.frameRate, 30);
        ASSERT_EQ(writers.logs.size(), 1);
        EXPECT_EQ(writers.logs.first()->path, path);
        EXPECT_EQ(writers.logs.first()->encoding.size, QSize(1280, 720));
        EXPECT_EQ(writers.logs.first()->encoding.frameRate, 30);
        EXPECT_EQ(writers.logs.first()->encoding.bitRate, 5000000);
        capture.discard();
    }
}

TEST(RecordingCameraCapture, AStartThatFailsSaysWhyAndLeavesNothingRunning)
{
    struct Case {
        const char* name;
        QString openFailure;
        bool refuseWriter;
        bool unsupported;
        QString writerRefusal;
        QString failure;
    };
    const Case cases[] = {
        {"the camera cannot be opened", QStringLiteral("The camera “/dev/video0” could not be opened: Device or "
                                                       "resource busy"),
         false, false, {}, QStringLiteral("input: The camera “/dev/video0” could not be opened: Device or resource busy")},
        {"the file cannot be created", {}, true, false, QStringLiteral("Permission denied"),
         QStringLiteral("input: Permission denied")},
        {"the encoding is refused", {}, true, true, {}, QStringLiteral("Video could not be written: Unsupported webcam "
                                                                       "format.")},
        {"the encoder does not start", {}, true, false, {},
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
        WebcamWriters writers;
        writers.refuse = c.refuseWriter;
        writers.refuseAsUnsupported = c.unsupported;
        writers.refusal = c.writerRefusal;
        RecordingCameraCapture capture(camera, webcamTestCameras, writers.factory());
        EXPECT_EQ(webcamStartFailure(capture, folder.filePath(QStringLiteral("a-webcam.mp4")), std::nullopt),
                  c.failure);
        EXPECT_EQ(camera.running(), 0);
        // Nothing is left to finish.
        EXPECT_EQ(webcamStartFailure(capture, folder.filePath(QStringLiteral("b-webcam.mp4")), std::nullopt),
                  c.failure);
        try {
            capture.finish();
            ADD_FAILURE() << "finish() after a failed start";
        } catch (const RecordingException& error) {
            EXPECT_EQ(error.error(), RecordingError::empty());
        }
    }
}

TEST(RecordingCameraCapture, ThreeTakesInARowEachRecordTheirOwnFileFromAFreshPipeline)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video0")});
    camera.setFramesPerSecond(200);
    WebcamWriters writers;
    RecordingCameraCapture capture(camera, webcamTestCameras, writers.factory());
    for (int take = 0; take < 3; ++take) {
        SCOPED_TRACE(take);
        const QString path = folder.filePath(QStringLiteral("Take-%1-webcam.mp4").arg(take));
        capture.startRecording(path, std::nullopt);
        EXPECT_EQ(camera.running(), 1);
        ASSERT_TRUE(waitForFrames(capture, 5));
        EXPECT_NO_THROW(capture.finish());
        EXPECT_EQ(camera.running(), 0);
        EXPECT_EQ(camera.opens().size(), take + 1);
        ASSERT_EQ(writers.logs.size(), take + 1);
        const std::shared_ptr<WebcamWriterLog> log = writers.logs.last();
        std::lock_guard lock(log->mutex);
        EXPECT_EQ(log->path, path);
        EXPECT_TRUE(log->finished);
        EXPECT_FALSE(log->appendedAfterEnd);
        ASSERT_GE(log->times.size(), 5);
        EXPECT_EQ(capture.framesWritten(), log->times.size());
        // Each file's time zero is its own first frame, and time only grows.
        EXPECT_EQ(log->times.first(), 0.0);
        for (qsizetype i = 1; i < log->times.size(); ++i)
            EXPECT_GT(log->times.at(i), log->times.at(i - 1));
        for (const QSize& size : log->sizes)
            EXPECT_EQ(size, QSize(1280, 720));
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST(RecordingCameraCapture, EndingATakeSaysWhatBecameOfTheFile)
{
    struct Case {
        const char* name;
        double framesPerSecond;
        bool finishes;
        bool writesFile;
        QString finishFailure;
        std::optional<RecordingError> error; // none: finished
        bool cancelled;
    };
    const Case cases[] = {
        {"frames, closed and flushed", 200, true, true, {}, std::nullopt, false},
        {"no frame ever came", 0.2, true, true, {}, RecordingError::empty(), true},
        {"closing failed with a reason", 200, false, true, QStringLiteral("No space left on device"),
         RecordingError::writer(QStringLiteral("No space left on device")), false},
        {"closing failed without one", 200, false, true, {},
         RecordingError::writer(QStringLiteral("Finishing the webcam video failed.")), false},
        {"the closed file is not there to flush", 200, true, false, {},
         RecordingError::writer(QStringLiteral("The webcam video could not be saved to disk: No such file or directory")),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MemoryCameraCapture camera;
        camera.setDevices({QStringLiteral("/dev/video0")});
        camera.setFramesPerSecond(c.framesPerSecond);
        WebcamWriters writers;
        writers.finishes = c.finishes;
        writers.writesFile = c.writesFile;
        writers.finishFailure = c.finishFailure;
        RecordingCameraCapture capture(camera, webcamTestCameras, writers.factory());
        capture.startRecording(folder.filePath(QStringLiteral("Demo-webcam.mp4")), std::nullopt);
        if (c.framesPerSecond > 1)
            ASSERT_TRUE(waitForFrames(capture, 3));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::optional<RecordingError> error;
        try {
            capture.finish();
        } catch (const RecordingException& thrown) {
            error = thrown.error();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(camera.running(), 0);
        ASSERT_EQ(writers.logs.size(), 1);
        std::lock_guard lock(writers.logs.first()->mutex);
        EXPECT_EQ(writers.logs.first()->cancelled, c.cancelled);
        EXPECT_FALSE(writers.logs.first()->appendedAfterEnd);
    }
}

TEST(RecordingCameraCapture, DiscardingAbandonsTheFileQuietly)
{
    for (const double rate : {200.0, 0.2}) {
        SCOPED_TRACE(rate);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MemoryCameraCapture camera;
        camera.setDevices({QStringLiteral("/dev/video0")});
        camera.setFramesPerSecond(rate);
        WebcamWriters writers;
        RecordingCameraCapture capture(camera, webcamTestCameras, writers.factory());
        capture.startRecording(folder.filePath(QStringLiteral("Demo-webcam.mp4")), std::nullopt);
        EXPECT_NO_THROW(capture.discard());
        EXPECT_NO_THROW(capture.discard());
        EXPECT_EQ(camera.running(), 0);
        ASSERT_EQ(writers.logs.size(), 1);
        std::lock_guard lock(writers.logs.first()->mutex);
        EXPECT_TRUE(writers.logs.first()->cancelled);
        EXPECT_FALSE(writers.logs.first()->finished);
        EXPECT_FALSE(writers.logs.first()->appendedAfterEnd);
    }
}

TEST(RecordingCameraCapture, ThePreviewKeepsItsCameraSwapsForAnotherAndLetsGoBeforeATake)
{
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video0"), QStringLiteral("/dev/video2")});
    camera.setFramesPerSecond(200);
    std::atomic<int> previewFrames {0};
    WebcamWriters writers;
    RecordingCameraCapture capture(camera, webcamTestCameras, writers.factory(),
                                   [&](const CameraFrame&) { ++previewFrames; });
    // A preview change runs on the camera queue: wait for its frames.
    auto settle = [&] {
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
        previewFrames = 0;
        settle();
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
    EXPECT_EQ(camera.opens().size(), 4);
    capture.discard();
    EXPECT_EQ(camera.running(), 0);
}

TEST(RecordingCameraCapture, NoCameraLeavesThePreviewAsItIs)
{
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video0")});
    std::mutex listedMutex;
    QList<Camera> listed;
    WebcamWriters writers;
    RecordingCameraCapture capture(camera, [&] {
        std::lock_guard lock(listedMutex);
        return listed;
    }, writers.factory());
    capture.startPreview(std::nullopt);
    capture.stopPreview();
    capture.startPreview(QStringLiteral("/dev/video0"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(camera.opens().isEmpty());
    // A listed camera that refuses to open: nothing either.
    {
        std::lock_guard lock(listedMutex);
        listed = {{QStringLiteral("/dev/video5"), QStringLiteral("Gone")}};
    }
    capture.startPreview(std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(camera.opens().size(), 1);
    EXPECT_EQ(camera.running(), 0);
}
