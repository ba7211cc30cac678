// The session's take of a chosen source over in-memory screen streams and
// sound, with a writer of the test's own.
#include "recorder/capture/RecordingCaptureTake.h"

#include "platform/ScreenCapturePermission.h"
#include "platform/memory/MemoryScreenFrameStream.h"
#include "platform/memory/MemorySoundInput.h"
#include "recorder/capture/RecordingError.h"

#include <gtest/gtest.h>

#include <QThread>

#include <mutex>
#include <thread>

using namespace pierlane;

namespace {

// Lives in the fixture, outside the writer, so a test can still read it once the take has finished
// with its writer.
struct TakeWriterLog {
    QList<RecordingCaptureWriterRequest> requests;
    QList<bool> finishes; // the discard flag of each finish
};

// Drops pictures and sound and notes only how it was ended. These tests are about what a take asks
// for and when, not about what gets written.
class TakeLoggingWriter : public RecordingCaptureWriter {
public:
    explicit TakeLoggingWriter(TakeWriterLog& log)
        : m_log(log)
    {
    }
    void consume(const ScreenFrame&) override {}
    void consumeAudio(RecordingAudioKind, const MediaAudioBuffer&, double) override {}
    void finish(bool discard, qint64) override { m_log.finishes.append(discard); }

private:
    TakeWriterLog& m_log;
};

// Offers one 1920 x 1080 display with id 1 and one sound source, the computer's output. services()
// gives out pointers to the members and lambdas that hold this, so the fixture has to outlive
// every preparer and take made from it.
struct TakeFixture {
    MemoryScreenFrameStreams streams;
    MemorySoundInput sound;
    TakeWriterLog writer;
    // The screen access answer, and the threads it was asked on.
    bool allowed = true;
    // Guards askedOn, because a question asked on the wrong thread must be noted properly too if
    // the test is to catch it.
    std::mutex askedMutex;
    QList<QThread*> askedOn;

    TakeFixture()
    {
        ScreenShareableContent content;
        content.displays = {{1, QRect(0, 0, 1920, 1080), {}}};
        streams.setContent(content);
        sound.setSources({{SoundInput::defaultOutputMonitor, QStringLiteral("Speakers"), true}});
    }

    // Everything is looked up when it is called, not when the services are built, so a test can
    // change the access answer between preparing and starting.
    RecordingCapture::Services services()
    {
        RecordingCapture::Services services;
        services.streams = &streams;
        services.sound = &sound;
        services.ownPid = 500;
        // These two ids are what a take that hides the notch must leave out of its stream.
        services.ownWindows = [] { return QList<quint32>{0x600001, 0x600002}; };
        // The request is noted before the writer is made, so an empty request list proves that no
        // writer was ever asked for.
        services.makeWriter = [this](const RecordingCaptureWriterRequest& request) {
            writer.requests.append(request);
            return std::make_unique<TakeLoggingWriter>(writer);
        };
        services.preflight = [this] {
            std::lock_guard lock(askedMutex);
            askedOn.append(QThread::currentThread());
            return allowed;
        };
        return services;
    }
};

// The failure callback keeps the pointer, so the caller's list must outlive the take. The file is
// never created: the logging writer ignores the url.
RecordingTakeRequest takeRequest(QList<RecordingFailure>* failures, RecordingOptionsSnapshot options = {},
                             bool cursor = true)
{
    RecordingTakeRequest request;
    request.url = QUrl::fromLocalFile(QStringLiteral("/staged/take.mp4"));
    request.cursor = cursor;
    request.options = options;
    request.failure = [failures](const RecordingFailure& failure) { failures->append(failure); };
    return request;
}

} // namespace

// Compares the options one by one after translating a snapshot. The rows with a single flag set
// catch two options being swapped, which the rows with everything on or everything off would let
// through.
TEST(RecordingCaptureTake, TheTakesOptionsAreTheCapturesOptions)
{
    struct Case {
        RecordingOptionsSnapshot snapshot;
        RecordingCapture::Options expected;
    };
    RecordingOptionsSnapshot everything;
    everything.hideNotch = true;
    everything.followMouse = true;
    everything.autoZoom = true;
    everything.recordsPointer = true;
    everything.av.systemAudio = true;
    everything.av.microphone = true;
    everything.av.camera = true;
    everything.av.microphoneDeviceID = QStringLiteral("usb-mic");
    everything.av.cameraDeviceID = QStringLiteral("/dev/video0");
    RecordingOptionsSnapshot nothing;
    // Set outright, so that the row does not depend on what the snapshot starts with.
    nothing.hideNotch = false;
    RecordingOptionsSnapshot soundOnly = nothing;
    soundOnly.av.systemAudio = true;
    RecordingOptionsSnapshot pointerOnly = nothing;
    pointerOnly.recordsPointer = true;
    // The expected values follow the order of the options' fields: the fourth is recordsPointer
    // and the fifth systemAudio, as the last two rows show.
    const Case cases[] = {
        {everything, {true, true, true, true, true, true, QStringLiteral("usb-mic")}},
        {nothing, {false, false, false, false, false, false, std::nullopt}},
        {soundOnly, {false, false, false, false, true, false, std::nullopt}},
        {pointerOnly, {false, false, false, true, false, false, std::nullopt}},
    };
    for (const Case& c : cases) {
        const RecordingCapture::Options options = RecordingCaptureTake::captureOptions(c.snapshot);
        EXPECT_EQ(options.hideNotch, c.expected.hideNotch);
        EXPECT_EQ(options.followMouse, c.expected.followMouse);
        EXPECT_EQ(options.autoZoom, c.expected.autoZoom);
        EXPECT_EQ(options.recordsPointer, c.expected.recordsPointer);
        EXPECT_EQ(options.systemAudio, c.expected.systemAudio);
        EXPECT_EQ(options.microphone, c.expected.microphone);
        EXPECT_EQ(options.microphoneDeviceID, c.expected.microphoneDeviceID);
    }
}

TEST(RecordingCaptureTake, RecordsTheChosenSourceAsTheTakeAsks)
{
    struct Case {
        bool hideNotch;
        bool cursor;
        bool systemAudio;
        QList<quint32> leftOut;
    };
    // The two rows are opposites in every column, so a value that is fixed somewhere instead of
    // passed on fails one of them.
    const Case cases[] = {
        {true, false, true, {0x600001, 0x600002}},
        {false, true, false, {}},
    };
    for (const Case& c : cases) {
        TakeFixture fixture;
        QList<RecordingFailure> failures;
        RecordingOptionsSnapshot options;
        options.hideNotch = c.hideNotch;
        options.av.systemAudio = c.systemAudio;
        RecordingTakePreparer prepare =
            RecordingCaptureTake::preparer(fixture.services(), {RecordingSource::Kind::display(1), QString()});
        // Calling the preparer is what makes the take: by its return exactly one writer has been
        // asked for and the stream exists with its configuration.
        std::unique_ptr<RecordingTakeCapture> take = prepare(takeRequest(&failures, options, c.cursor));
        ASSERT_TRUE(take);
        ASSERT_EQ(fixture.writer.requests.size(), 1);
        EXPECT_EQ(fixture.writer.requests[0].url, QUrl::fromLocalFile(QStringLiteral("/staged/take.mp4")));
        EXPECT_EQ(fixture.writer.requests[0].systemAudio, c.systemAudio);
        MemoryScreenFrameStream* stream = fixture.streams.lastStream();
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->configuration().showsCursor, c.cursor);
        EXPECT_EQ(stream->configuration().excludedWindows, c.leftOut);
        EXPECT_EQ(stream->configuration().size, QSize(1920, 1080));
        take->start();
        EXPECT_TRUE(stream->isRunning());
        // Sound begins with start() and only if the take asks for it, so the count of running
        // sound streams is 1 or 0.
        EXPECT_EQ(fixture.sound.running(), c.systemAudio ? 1 : 0);
        take->finish(false);
        // The flag passed to finish() arrives at the writer unchanged, and just once; false means
        // that the file is kept.
        EXPECT_EQ(fixture.writer.finishes, QList<bool>{false});
        EXPECT_TRUE(stream->wasStopped());
    }
}

TEST(RecordingCaptureTake, AGoneSourceIsRefusedWhenPrepared)
{
    TakeFixture fixture;
    QList<RecordingFailure> failures;
    // The fixture lists only display 1, so 9 stands for one that was unplugged after the user
    // chose it.
    RecordingTakePreparer prepare =
        RecordingCaptureTake::preparer(fixture.services(), {RecordingSource::Kind::display(9), QString()});
    try {
        prepare(takeRequest(&failures));
        FAIL() << "a display that is not there was prepared";
    } catch (const RecordingException& exception) {
        EXPECT_EQ(exception.error(), RecordingError::targetGone());
    }
    // The source is looked up before the writer is made, so a refused take never begins a file.
    EXPECT_TRUE(fixture.writer.requests.isEmpty());
}

// The same stream error gives two different failures depending on the screen access: a plain
// message when access is allowed, a pointer to the settings when it is not.
TEST(RecordingCaptureTake, AStreamFailureIsClassifiedWithTheAccessAskedOnTheMainThread)
{
    struct Case {
        bool allowedAtStart;
        // Empty means that the text is not compared in this row, only needsSettings.
        QString message;
        bool needsSettings;
    };
    const Case cases[] = {
        {true, ScreenCapturePermission::serviceFailedText, false},
        {false, QString(), true},
    };
    for (const Case& c : cases) {
        TakeFixture fixture;
        QList<RecordingFailure> failures;
        RecordingTakePreparer prepare =
            RecordingCaptureTake::preparer(fixture.services(), {RecordingSource::Kind::display(1), QString()});
        // While the take is prepared the answer is the opposite of the one set before start(). The
        // expected result follows the later answer, so one kept from preparing would fail both
        // rows.
        fixture.allowed = !c.allowedAtStart;
        std::unique_ptr<RecordingTakeCapture> take = prepare(takeRequest(&failures));
        fixture.allowed = c.allowedAtStart;
        take->start();
        // The stream ends by itself on a thread of its own.
        MemoryScreenFrameStream* stream = fixture.streams.lastStream();
        // Joined at once, so the failure list can be read without a lock. It must already hold its
        // entry, as no event loop runs in between.
        std::thread([stream] { stream->fail({ScreenCaptureError::streamErrorDomain, -3802}); }).join();
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0].needsSettings, c.needsSettings);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(failures[0].message, c.message);
        }
        take->finish(true);
        std::lock_guard lock(fixture.askedMutex);
        EXPECT_FALSE(fixture.askedOn.isEmpty());
        // The failing thread must not ask for the access itself, so every recorded question has to
        // come from the test's own thread.
        for (QThread* thread : std::as_const(fixture.askedOn))
            EXPECT_EQ(thread, QThread::currentThread());
    }
}
