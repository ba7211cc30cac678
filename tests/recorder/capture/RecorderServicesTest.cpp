#include "recorder/capture/RecorderServices.h"

#include "foundation/MonotonicClock.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "platform/memory/MemoryPointerSampler.h"
#include "platform/memory/MemoryScreenFrameStream.h"
#include "platform/memory/MemorySessionState.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/RecordingSource.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

TEST(RecorderServices, SystemSleepStopsABusyTakeAndLeavesAnIdleSessionAlone)
{
    // The backends hold plain pointers to these objects. Locals are destroyed in reverse order, so
    // declaring them before the recorder keeps them alive until it is gone.
    MemoryUserDefaults defaults;
    MemoryWorkspace workspace;
    RecorderServices::Backends backends;
    backends.workspace = &workspace;
    RecorderServices recorder(defaults, std::move(backends));
    RecordingSession& recording = recorder.session();
    const QString before = recording.statusText();
    emit workspace.willSleep();
    // An unwanted reaction could arrive late, so the test leaves it 20 ms to show before it checks
    // that nothing changed.
    spinFor(20);
    EXPECT_EQ(recording.statusText(), before);
    EXPECT_EQ(recording.phase(), RecordingPhase::idle);

    // Puts the session into a busy phase without a source, a folder or a real countdown.
    recording.setStateForTesting(RecordingPhase::countdown);
    emit workspace.willSleep();
    ASSERT_TRUE(waitUntil(
        [&] { return recording.statusText() == QStringLiteral("Stopped for sleep. Recording will not resume automatically."); }));
    EXPECT_FALSE(RecordingSession::isBusy(recording.phase()));
}

TEST(RecorderServices, TheLoginSessionHoldsOffSleepWhileATakeIsBusy)
{
    MemoryUserDefaults defaults;
    MemorySessionState login;
    RecorderServices::Backends backends;
    backends.loginSession = &login;
    RecorderServices recorder(defaults, std::move(backends));
    RecordingSession& recording = recorder.session();
    EXPECT_EQ(login.sleepDelaysHeld(), 0);
    recording.setStateForTesting(RecordingPhase::recording);
    // Read straight after the phase change with no wait, so the hold has to be taken, and further
    // down released, within the change itself.
    EXPECT_EQ(login.sleepDelaysHeld(), 1);
    EXPECT_EQ(login.sleepDelayReasons(), QStringList{QStringLiteral("Saving the screen recording")});
    recording.setStateForTesting(RecordingPhase::ready);
    EXPECT_EQ(login.sleepDelaysHeld(), 0);
}

TEST(RecorderServices, TakesReadTheRecordersOptions)
{
    MemoryUserDefaults defaults;
    RecorderServices recorder(defaults);
    // The option is set before the take begins, and the local below starts as true. Only a request
    // that really carries the recorder's false can make the final check pass.
    recorder.options().setHideNotch(false);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    bool prepared = false;
    bool hideNotch = true;
    ASSERT_TRUE(recorder.session().begin(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4"))),
                                         [&](const RecordingTakeRequest& request) -> std::unique_ptr<RecordingTakeCapture> {
                                             prepared = true;
                                             hideNotch = request.options.hideNotch;
                                             // Throwing ends the take as soon as the request has
                                             // been seen, so no capture backend is needed.
                                             throw RecordingException(RecordingError::targetGone());
                                         }));
    // Waiting for a session that isn't busy would not be enough, since that could also hold before
    // the request is built; the flag proves that the callback ran.
    ASSERT_TRUE(waitUntil([&] { return prepared && !RecordingSession::isBusy(recorder.session().phase()); }, 10000));
    EXPECT_FALSE(hideNotch);
    // A take that failed to start must not leave overlays hidden.
    EXPECT_FALSE(recorder.session().hidesOverlaysForTake());
}

TEST(RecorderServices, TakesRecordTheChosenSourceThroughTheGivenBackends)
{
    MemoryScreenFrameStreams screens;
    ScreenShareableContent content;
    content.displays = {{1, QRect(0, 0, 1920, 1080), {}}};
    screens.setContent(content);
    MemoryMediaFileEncoder encoder;
    RecorderServices::Backends backends;
    backends.screenFrames = &screens;
    backends.mediaEncoder = &encoder;
    // This id has to turn up in the stream's excluded windows further down, since the take hides
    // the notch.
    backends.ownWindows = [] { return QList<quint32>{0x600001}; };
    int pointerReaders = 0;
    // Counts how often a sampler is made, so the end of the test can tell one reader for the take
    // from none or several.
    backends.makePointerSampler = [&]() -> std::unique_ptr<PointerSampler> {
        ++pointerReaders;
        auto pointer = std::make_unique<MemoryPointerSampler>();
        pointer->place(QPoint(480, 270));
        return pointer;
    };
    MemoryUserDefaults defaults;
    RecorderServices recorder(defaults, std::move(backends));
    recorder.options().setHideNotch(true);
    recorder.options().setFollowMouse(true);

    const QList<RecordingSource> sources = recorder.sources();
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources[0].title, QStringLiteral("Display 1 · 1920 × 1080"));
    QTemporaryDir takes;
    ASSERT_TRUE(takes.isValid());
    RecordingSession& recording = recorder.session();
    // The source gives both the kind passed to begin and, through take, the callback that builds
    // the capture.
    ASSERT_TRUE(recording.begin(sources[0].kind, QUrl::fromLocalFile(takes.filePath(QStringLiteral("Demo.mp4"))),
                                recorder.take(sources[0])));
    // The source and its folder are kept for the next one-step start.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("recording.lastSource")),
              std::optional<QString>(QStringLiteral("display:1")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("recording.lastFolder")), std::optional<QString>(takes.path()));
    // Frames are delivered only once the session records; before that there may be no stream to
    // fetch.
    ASSERT_TRUE(waitUntil([&] { return recording.phase() == RecordingPhase::recording; }, 8000));
    MemoryScreenFrameStream* stream = screens.lastStream();
    ASSERT_NE(stream, nullptr);
    // Our windows stay out of a take that hides the notch.
    EXPECT_EQ(stream->configuration().excludedWindows, QList<quint32>{0x600001});
    EXPECT_EQ(stream->configuration().size, QSize(1920, 1080));
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int i = 0; i < 3; ++i) {
        ScreenFrame frame;
        frame.image = picture;
        // Each frame is stamped as it is delivered, and the 40 ms pause after it keeps the three
        // times rising and apart.
        frame.bootTimeNanoseconds = bootClockNanoseconds();
        frame.screenRect = QRect(0, 0, 1920, 1080);
        frame.contentRect = QRectF(0, 0, 1920, 1080);
        ASSERT_TRUE(stream->deliver(frame));
        spinFor(40);
    }
    recording.stop();
    ASSERT_TRUE(waitUntil([&] { return !RecordingSession::isBusy(recording.phase()); }, 8000));
    // The error text is added to the failure message, so a take that ended in another phase shows
    // why.
    EXPECT_EQ(recording.phase(), RecordingPhase::ready) << recording.error().value_or(QString()).toStdString();
    ASSERT_TRUE(recording.originalURL().has_value());
    EXPECT_EQ(recording.originalURL()->toLocalFile(), takes.filePath(QStringLiteral("Demo.mp4")));
    // The encoder wrote the take's 1920 x 1080 pictures.
    const MemoryMediaFileEncoder::Record written = encoder.lastRecord();
    ASSERT_TRUE(written.video.has_value());
    // The loop below would pass without checking anything if no picture had been appended, so the
    // list has to be non-empty first.
    EXPECT_FALSE(written.eventsOf(MemoryMediaFileEncoder::Event::Kind::appendVideo).empty());
    for (const MemoryMediaFileEncoder::Event& append : written.eventsOf(MemoryMediaFileEncoder::Event::Kind::appendVideo)) {
        EXPECT_EQ(append.width, 1920);
        EXPECT_EQ(append.height, 1080);
    }
    // The followed pointer was read through a reader of this take's own, and
    // its motion lies beside the video.
    EXPECT_EQ(pointerReaders, 1);
    // The motion file takes the video's full name, extension included, and adds its own ending.
    EXPECT_TRUE(QFileInfo(takes.filePath(QStringLiteral("Demo.mp4.pierlane-motion.json"))).isFile());
}
