/*
 * Checks how a capture is prepared for a chosen source, passes frames and sound to its writer,
 * reports failures and ends, all over in-memory streams and sound. Fixture supplies the services;
 * preparing through them logs the writer's request and makes a stream, into which the tests push
 * frames or errors. Results are read from WriterLog and the list of failures, which belong to the
 * fixture and so outlast the capture. The usual order is prepare, start, deliver, finish, and some
 * tests leave a step out to see what the capture does then.
 */
#include "recorder/capture/RecordingCapture.h"
#include "recorder/capture/RecordingCaptureTake.h"

#include "platform/memory/MemoryScreenFrameStream.h"
#include "platform/memory/MemorySoundInput.h"
#include "support/TestEnvironment.h"
#include "recorder/capture/RecordingError.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <mutex>
#include <stdexcept>

using namespace pierlane;
using SourceKind = RecordingSource::Kind;

namespace {

// Given both to the services and to window 12 of the fixture, which is what makes that window
// count as our own.
constexpr qint64 ourPid = 500;

struct WriterLog {
    QList<RecordingCaptureWriterRequest> requests;
    QList<ScreenFrame::Status> frames;
    QList<bool> finishes; // the discard flag of each finish
    // Sound comes on the sound streams' threads.
    mutable std::mutex soundMutex;
    // Grows together with channels under one lock, so the same index in both lists is the same
    // buffer.
    QList<RecordingAudioKind> sound; // each buffer's track
    QList<int> channels;             // and its channel count

    // Takes the lock itself so that a test can poll it while sound is still arriving; calling it
    // with the lock held would deadlock.
    bool heard(RecordingAudioKind kind) const
    {
        std::lock_guard lock(soundMutex);
        return sound.contains(kind);
    }
    // Makes finish() throw after it has been logged, so a failed finish still shows up in the
    // list.
    bool failFinish = false;
};

class LoggingWriter : public RecordingCaptureWriter {
public:
    explicit LoggingWriter(WriterLog& log)
        : m_log(log)
    {
    }
    // Keeps only the status, which is enough to check which frames arrived and in what order. It
    // takes no lock, since the tests deliver frames themselves.
    void consume(const ScreenFrame& frame) override { m_log.frames.append(frame.status); }
    void consumeAudio(RecordingAudioKind kind, const MediaAudioBuffer& buffer, double) override
    {
        std::lock_guard lock(m_log.soundMutex);
        m_log.sound.append(kind);
        m_log.channels.append(buffer.channels);
    }
    void finish(bool discard, qint64) override
    {
        m_log.finishes.append(discard);
        if (m_log.failFinish)
            throw std::runtime_error("The file could not be closed.");
    }

private:
    WriterLog& m_log;
};

// Holds everything a capture is given by pointer or through lambdas that keep this, so it must be
// declared before the capture and outlive it.
struct Fixture {
    MemoryScreenFrameStreams streams;
    MemorySoundInput sound;
    QList<RecordingMicrophoneCapture::Microphone> microphones{{QStringLiteral("usb-mic"), QStringLiteral("USB")}};
    WriterLog writer;
    QList<quint32> ours{0x600001, 0x600002};
    QList<RecordingFailure> failures;

    Fixture()
    {
        ScreenShareableContent content;
        // Display 2 begins at x 5120, right of display 1. Its screen coordinates therefore differ
        // from coordinates inside its picture, and mixing up the two shows in the geometry tests.
        content.displays = {{1, QRect(0, 0, 5120, 2880), {}}, {2, QRect(5120, 0, 1920, 1080), {}}};
        // Only window 11 can be recorded, and its odd size tests the rounding. The others each
        // have one reason to be refused: 12 belongs to our process, 13 has no application, 14 is a
        // single pixel.
        content.windows = {
            {11, 42, QStringLiteral("Editor"), QStringLiteral("Notes"), QRect(10, 10, 1001, 601), 0, true},
            {12, ourPid, QStringLiteral("notch"), QStringLiteral("PierLane"), QRect(0, 0, 200, 32), 0, true},
            {13, 0, QStringLiteral("orphan"), QString(), QRect(0, 0, 300, 300), 0, true},
            {14, 42, QStringLiteral("sliver"), QStringLiteral("Notes"), QRect(0, 0, 1, 1), 0, true},
        };
        streams.setContent(content);
        sound.setSources({{QStringLiteral("usb-mic"), QStringLiteral("USB"), false},
                          {SoundInput::defaultOutputMonitor, QStringLiteral("Speakers"), true}});
    }

    RecordingCapture::Services services()
    {
        RecordingCapture::Services services;
        services.streams = &streams;
        services.sound = &sound;
        // Read afresh at each call, so a test can empty the list of microphones after the fixture
        // is built.
        services.microphones = [this] { return microphones; };
        services.ownPid = ourPid;
        services.ownWindows = [this] { return ours; };
        services.makeWriter = [this](const RecordingCaptureWriterRequest& request) {
            writer.requests.append(request);
            return std::make_unique<LoggingWriter>(writer);
        };
        // Access is always granted here, so no failure in these tests is turned into one that
        // sends the user to the settings.
        services.preflight = [] { return true; };
        return services;
    }

    // Shortens preparing to what the tests vary. Failures go to the fixture's list; the observer
    // may be left empty, and most callers do so.
    std::unique_ptr<RecordingCapture> prepare(const SourceKind& kind, RecordingCapture::Options options = {},
                                              bool cursor = true,
                                              std::function<void(const ScreenFrame&)> observer = {})
    {
        return RecordingCapture::prepare(services(), {kind, QString()}, cursor,
                                         QUrl::fromLocalFile(QStringLiteral("/staged/take.mp4")), options, {},
                                         [this](const RecordingFailure& failure) { failures.append(failure); },
                                         std::move(observer));
    }
};

RecordingCapture::Options hidingNotch()
{
    RecordingCapture::Options options;
    options.hideNotch = true;
    return options;
}

} // namespace

TEST(RecordingCapture, ListsTheSourcesOrPassesTheListingErrorOn)
{
    Fixture fixture;
    // Both displays are listed, but of the four windows only 11. The label joins application and
    // title for a window, and number and size for a display.
    const QList<RecordingSource> expected{
        {SourceKind::display(1), QStringLiteral("Display 1 \u00B7 5120 \u00D7 2880")},
        {SourceKind::display(2), QStringLiteral("Display 2 \u00B7 1920 \u00D7 1080")},
        {SourceKind::window(11), QStringLiteral("Notes \u2014 Editor")},
    };
    EXPECT_EQ(RecordingCapture::sources(fixture.services()), expected);

    const ScreenCaptureError broken{QStringLiteral("SCStreamErrorDomain"), -3802};
    fixture.streams.setListError(broken);
    try {
        RecordingCapture::sources(fixture.services());
        ADD_FAILURE() << "listing did not fail";
    } catch (const ScreenCaptureException& exception) {
        // The listing error comes out as the same ScreenCaptureException, with domain and code
        // intact, and is not turned into a RecordingException as failures to prepare are.
        EXPECT_EQ(exception.error(), broken);
    }
}

TEST(RecordingCapture, PreparesTheStreamForTheChosenSource)
{
    using Target = ScreenStreamConfiguration::Target;
    struct Case {
        const char* name;
        SourceKind kind;
        RecordingCapture::Options options;
        bool cursor;
        Target target;
        QSize size;
        QList<quint32> excluded;
    };
    // 5120 x 2880 is scaled by 0.75 to 3840 x 2160, while 1920 x 1080 already fits and stays. The
    // window of 1001 x 601 loses one column and one row to become 1000 x 600. Our windows are left
    // out only of a display take, since a window take shows just the one window.
    const Case cases[] = {
        {"a 5K display shrinks to 4K", SourceKind::display(1), {}, true, Target::display, QSize(3840, 2160), {}},
        {"a 1080p display stays", SourceKind::display(2), {}, false, Target::display, QSize(1920, 1080), {}},
        {"an odd window is cut to even", SourceKind::window(11), {}, true, Target::window, QSize(1000, 600), {}},
        {"hideNotch leaves our windows out", SourceKind::display(2), hidingNotch(), true, Target::display,
         QSize(1920, 1080), {0x600001, 0x600002}},
        {"hideNotch does not touch a window take", SourceKind::window(11), hidingNotch(), true, Target::window,
         QSize(1000, 600), {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Fixture fixture;
        const auto capture = fixture.prepare(test.kind, test.options, test.cursor);
        ASSERT_TRUE(capture);
        const ScreenStreamConfiguration& made = fixture.streams.lastStream()->configuration();
        EXPECT_EQ(made.target, test.target);
        EXPECT_EQ(made.id, test.kind.id);
        EXPECT_EQ(made.size, test.size);
        EXPECT_EQ(made.maximumFramesPerSecond, 30);
        EXPECT_EQ(made.queueDepth, 3);
        EXPECT_EQ(made.showsCursor, test.cursor);
        EXPECT_EQ(made.excludedWindows, test.excluded);
        ASSERT_EQ(fixture.writer.requests.size(), 1);
        // The writer must expect exactly the size the stream delivers. The extra parentheses keep
        // the macro from splitting the braces at their comma.
        EXPECT_EQ(fixture.writer.requests[0].size, (RecordingCaptureSize{test.size.width(), test.size.height()}));
        EXPECT_EQ(fixture.writer.requests[0].url, QUrl::fromLocalFile(QStringLiteral("/staged/take.mp4")));
        EXPECT_FALSE(fixture.streams.lastStream()->isRunning()); // made, not started
        EXPECT_FALSE(capture->ended());
    }
}

// A refusal has to come before a stream is made, whatever its reason; the count of created streams
// after each row checks that.
TEST(RecordingCapture, RefusesSourcesItMustNotOrCannotRecord)
{
    struct Case {
        const char* name;
        SourceKind kind;
        RecordingCapture::Options options;
        // Matters only together with hideNotch. Without a way to leave windows out, the take is
        // refused rather than recorded with the notch in view.
        bool canExclude;
        RecordingError::Kind error;
    };
    // Our own window and one without an application give the same error as one that no longer
    // exists. The 1 x 1 window is found, but cut to even sides, as 1001 x 601 was, it would have
    // no area left, hence a different error.
    const Case cases[] = {
        {"our own window", SourceKind::window(12), {}, true, RecordingError::Kind::targetGone},
        {"a window of no application", SourceKind::window(13), {}, true, RecordingError::Kind::targetGone},
        {"a window gone from the list", SourceKind::window(99), {}, true, RecordingError::Kind::targetGone},
        {"a display gone", SourceKind::display(3), {}, true, RecordingError::Kind::targetGone},
        {"a 1 x 1 window", SourceKind::window(14), {}, true, RecordingError::Kind::invalidDimensions},
        {"hideNotch without the means", SourceKind::display(2), hidingNotch(), false,
         RecordingError::Kind::privacyUnavailable},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Fixture fixture;
        fixture.streams.setCanExcludeWindows(test.canExclude);
        try {
            fixture.prepare(test.kind, test.options);
            ADD_FAILURE() << "prepared";
        } catch (const RecordingException& exception) {
            EXPECT_EQ(exception.error().kind, test.error);
        }
        EXPECT_EQ(fixture.streams.createdCount(), 0);
    }
}

// The writer already exists when the stream fails to be made, so it must be ended with discard set
// or it would be left open. The platform's code for windows that cannot be left out becomes the
// privacy error, even though this take did not ask to hide anything.
TEST(RecordingCapture, AStreamThatCannotBeMadeDiscardsTheWriter)
{
    Fixture fixture;
    fixture.streams.setCreateError(
        ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::excludeUnavailableCode});
    try {
        fixture.prepare(SourceKind::display(2));
        ADD_FAILURE() << "prepared";
    } catch (const RecordingException& exception) {
        EXPECT_EQ(exception.error().kind, RecordingError::Kind::privacyUnavailable);
    }
    EXPECT_EQ(fixture.writer.finishes, QList<bool>{true});
}

// Any one of three options, following the mouse, auto zoom or recording the pointer, turns the
// observer on; without them it is never called although one was passed.
TEST(RecordingCapture, RoutesEveryFrameToTheWriterAfterTheObserver)
{
    struct Case {
        const char* name;
        RecordingCapture::Options options;
        bool observed;
    };
    RecordingCapture::Options following;
    following.followMouse = true;
    RecordingCapture::Options zooming;
    zooming.autoZoom = true;
    RecordingCapture::Options pointer;
    pointer.recordsPointer = true;
    const Case cases[] = {
        {"nothing follows the pointer", {}, false},
        {"follow the mouse", following, true},
        {"auto zoom", zooming, true},
        {"records the pointer", pointer, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Fixture fixture;
        QList<int> order; // 1: observer, 2: writer, per frame
        int observed = 0;
        auto capture = fixture.prepare(SourceKind::display(2), test.options, true, [&](const ScreenFrame&) {
            ++observed;
            // On the first call observed is 1 and the writer must hold 0 frames, on the second 1,
            // and so on. Calling the writer first would make the sizes equal and fail.
            EXPECT_EQ(fixture.writer.frames.size(), observed - 1); // before the writer takes it
        });
        EXPECT_EQ(capture->observesFrames(), test.observed);
        capture->start();
        MemoryScreenFrameStream* stream = fixture.streams.lastStream();
        ASSERT_TRUE(stream->isRunning());
        ScreenFrame complete;
        ScreenFrame idle;
        idle.status = ScreenFrame::Status::idle;
        stream->deliver(complete);
        // An idle frame goes the same way as a complete one, to the observer and to the writer;
        // the capture does not filter by status.
        stream->deliver(idle);
        stream->deliver(complete);
        const QList<ScreenFrame::Status> expected{ScreenFrame::Status::complete, ScreenFrame::Status::idle,
                                                  ScreenFrame::Status::complete};
        EXPECT_EQ(fixture.writer.frames, expected);
        EXPECT_EQ(observed, test.observed ? 3 : 0);
        capture->finish(false);
    }
}

// The capture only reports that its stream ended. It does not finish by itself, because whether to
// keep or discard the file is for the session to decide.
TEST(RecordingCapture, AStreamEndingByItselfIsReportedAsTheTakesFailure)
{
    Fixture fixture;
    auto capture = fixture.prepare(SourceKind::window(11));
    capture->start();
    fixture.streams.lastStream()->fail({ScreenCaptureError::platformDomain, ScreenCaptureError::targetGoneCode});
    ASSERT_EQ(fixture.failures.size(), 1);
    EXPECT_EQ(fixture.failures[0].message, QStringLiteral("The display or window to record is gone."));
    EXPECT_FALSE(fixture.failures[0].needsSettings);
    // Nothing else changes until the session finishes the take.
    EXPECT_FALSE(capture->ended());
    EXPECT_TRUE(fixture.writer.finishes.isEmpty());
}

TEST(RecordingCapture, TheWritersFailureReachesTheTakeWithItsSentence)
{
    Fixture fixture;
    auto capture = fixture.prepare(SourceKind::display(2));
    // Calls the callback the writer was given, as a writer would on an error. The take has not
    // been started, so failures are passed on from the moment it is prepared. The sentence arrives
    // unchanged and does not point to the settings.
    fixture.writer.requests[0].failure(QStringLiteral("The disk is full."));
    EXPECT_EQ(fixture.failures, (QList<RecordingFailure>{{QStringLiteral("The disk is full."), false}}));
}

TEST(RecordingCapture, FinishesOnceAndPassesTheWritersErrorOn)
{
    struct Case {
        const char* name;
        bool started;
        bool discard;
        bool failFinish;
    };
    // A take that was never started still has its writer finished, and the flag given to finish()
    // is passed on as it is.
    const Case cases[] = {
        {"kept", true, false, false},
        {"discarded", true, true, false},
        {"never started", false, false, false},
        {"the writer fails to finish", true, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Fixture fixture;
        fixture.writer.failFinish = test.failFinish;
        auto capture = fixture.prepare(SourceKind::display(2));
        if (test.started)
            capture->start();
        MemoryScreenFrameStream* stream = fixture.streams.lastStream();
        if (test.failFinish)
            EXPECT_THROW(capture->finish(test.discard), std::runtime_error);
        else
            EXPECT_NO_THROW(capture->finish(test.discard));
        // Must hold in the row where the writer throws as well: the stream is stopped and the
        // capture counts as ended even though the error goes on to the caller.
        EXPECT_TRUE(stream->wasStopped());
        EXPECT_FALSE(stream->isRunning());
        EXPECT_TRUE(capture->ended());
        // A second finish returns at once, without the writer.
        EXPECT_NO_THROW(capture->finish(!test.discard));
        // The second finish() was given the opposite flag, so had it reached the writer, the list
        // would hold two entries with different values.
        EXPECT_EQ(fixture.writer.finishes, QList<bool>{test.discard});
        capture.reset();
        // Destroying a finished capture must not discard the file it has just kept, so the list
        // stays as it was.
        EXPECT_EQ(fixture.writer.finishes, QList<bool>{test.discard});
    }
}

TEST(RecordingCapture, ReleasedUnfinishedItStopsAndDiscards)
{
    Fixture fixture;
    // The writer throws here while the capture is being destroyed. An exception that left the
    // destructor would end the program, so reaching the next check already proves that it was held
    // back.
    fixture.writer.failFinish = true; // ignored
    auto capture = fixture.prepare(SourceKind::display(2));
    capture->start();
    capture.reset();
    // Nobody asked for the file to be kept, so letting go of the capture counts as discarding.
    EXPECT_EQ(fixture.writer.finishes, QList<bool>{true});
}

// A missing microphone only costs the take its microphone track and leaves a notice. The tracks
// that do work have to carry on as if nothing had happened.
TEST(RecordingCapture, HandsTheComputersSoundAndTheMicrophoneToTheirTracks)
{
    using pierlane::testsupport::waitUntil;
    struct Case {
        const char* name;
        bool systemAudio;
        bool microphone;
        // No value means the default microphone, which in this fixture is the only one, usb-mic.
        std::optional<QString> device;
        bool microphoneFails;
        bool noMicrophones;
        QList<RecordingAudioKind> heard;
        std::optional<QString> notice;
    };
    // The reason stands in brackets inside the notice. For a device that fails to open it is the
    // bare text, "Device busy"; with no microphones it is the whole sentence of a recording error,
    // full stop included, which is why that notice reads ".)." at that point.
    const Case cases[] = {
        {"no sound", false, false, std::nullopt, false, false, {}, std::nullopt},
        {"the computer's sound", true, false, std::nullopt, false, false, {RecordingAudioKind::system}, std::nullopt},
        {"the chosen microphone", false, true, QStringLiteral("usb-mic"), false, false,
         {RecordingAudioKind::microphone}, std::nullopt},
        {"both", true, true, std::nullopt, false, false, {RecordingAudioKind::system, RecordingAudioKind::microphone},
         std::nullopt},
        {"a microphone that cannot be opened", true, true, QStringLiteral("usb-mic"), true, false,
         {RecordingAudioKind::system},
         QStringLiteral("Microphone unavailable (Device busy). Screen recording continued without microphone audio.")},
        {"no microphone at all", false, true, std::nullopt, false, true, {},
         QStringLiteral("Microphone unavailable (Video could not be written: No microphone is available.). Screen "
                        "recording continued without microphone audio.")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Fixture fixture;
        if (test.microphoneFails)
            fixture.sound.setOpenFailure(QStringLiteral("usb-mic"), QStringLiteral("Device busy"));
        if (test.noMicrophones)
            fixture.microphones.clear();
        RecordingCapture::Options options;
        options.systemAudio = test.systemAudio;
        options.microphone = test.microphone;
        options.microphoneDeviceID = test.device;
        auto capture = fixture.prepare(SourceKind::display(2), options);
        EXPECT_EQ(fixture.writer.requests[0].systemAudio, test.systemAudio);
        // The request says what the take asked for, not what could be opened: it is true even in
        // the rows where the microphone turns out to be unavailable.
        EXPECT_EQ(fixture.writer.requests[0].microphone, test.microphone);
        // The notice is there as soon as the capture is prepared, before start(), so it can be
        // shown when recording begins.
        EXPECT_EQ(capture->degradedMessage(), test.notice);
        capture->start();
        // Sound arrives on its own threads at its own pace, so each expected track is waited for;
        // finishing straight away could end the take before the first buffer.
        for (const RecordingAudioKind kind : test.heard)
            EXPECT_TRUE(waitUntil([&] { return fixture.writer.heard(kind); }, 5000));
        capture->finish(false);
        // Every sound stream ended with the take.
        EXPECT_EQ(fixture.sound.running(), 0);
        std::lock_guard lock(fixture.writer.soundMutex);
        // Checks both kinds in both directions, so sound on a track that was not asked for fails
        // as well as sound that is missing.
        for (const RecordingAudioKind kind : {RecordingAudioKind::system, RecordingAudioKind::microphone})
            EXPECT_EQ(fixture.writer.sound.contains(kind), test.heard.contains(kind));
        // The computer's sound in stereo, the microphone in mono.
        for (qsizetype i = 0; i < fixture.writer.sound.size(); ++i)
            EXPECT_EQ(fixture.writer.channels[i], fixture.writer.sound[i] == RecordingAudioKind::system ? 2 : 1);
    }
}

// Unlike a missing microphone, this is fatal: the start throws with the source's own text.
// Preparing succeeds, because the sound source is opened only by start().
TEST(RecordingCapture, TheComputersSoundFailingToStartFailsTheStart)
{
    Fixture fixture;
    fixture.sound.setOpenFailure(SoundInput::defaultOutputMonitor, QStringLiteral("Connection refused"));
    RecordingCapture::Options options;
    options.systemAudio = true;
    auto capture = fixture.prepare(SourceKind::display(2), options);
    try {
        capture->start();
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Connection refused");
    }
    // A start that fails must not leave the screen being recorded behind it.
    EXPECT_FALSE(fixture.streams.lastStream()->isRunning());
}

namespace {

// Builds a complete frame with a real picture. Its pixels are left unset, as only its size is used
// here. The screen area is in desktop coordinates and the content area in pixels of the picture.
ScreenFrame pictureFrame(QRect screen, QRectF content, double scale = 1.0, QSize picture = QSize(1920, 1080))
{
    ScreenFrame frame;
    frame.image = QImage(picture, QImage::Format_RGB32);
    // 2,500,000,000 ns are 2.5 seconds, the time the motion frames are expected to carry.
    frame.bootTimeNanoseconds = 2'500'000'000;
    frame.screenRect = screen;
    frame.contentRect = content;
    frame.scaleFactor = scale;
    return frame;
}

} // namespace

// There are three outcomes: a motion frame with geometry, one without because the areas make no
// sense, and none at all when the frame brings no picture.
TEST(RecordingCapture, TellsThePointerSamplerWhatEachFrameShows)
{
    struct Case {
        const char* name;
        ScreenFrame frame;
        bool recorded;
        std::optional<RecordingMotionGeometry> geometry;
    };
    const QRect display(5120, 0, 1920, 1080);
    ScreenFrame idle;
    idle.status = ScreenFrame::Status::idle;
    ScreenFrame noPicture = pictureFrame(display, QRectF(0, 0, 1920, 1080));
    noPicture.image = QImage();
    // The content area is divided by the picture's size: 140 of 1080 rows above and 800 rows of
    // content give y 140/1080 and height 800/1080. A width of 1921 on 1920 is accepted and kept as
    // 1921/1920, not clamped, while 1923 is refused, as is content starting at -1. The scale that
    // is no number needs its own row, since it fails every comparison and would slip past a check
    // for zero or less.
    const Case cases[] = {
        {"the whole display", pictureFrame(display, QRectF(0, 0, 1920, 1080)), true,
         RecordingMotionGeometry{QRectF(5120, 0, 1920, 1080), QRectF(0, 0, 1, 1)}},
        {"a window letterboxed in the frame", pictureFrame(QRect(10, 10, 1001, 601), QRectF(0, 140, 1920, 800)), true,
         RecordingMotionGeometry{QRectF(10, 10, 1001, 601), QRectF(0, 140.0 / 1080, 1, 800.0 / 1080)}},
        {"content a rounding beyond the frame", pictureFrame(display, QRectF(0, 0, 1921, 1080)), true,
         RecordingMotionGeometry{QRectF(5120, 0, 1920, 1080), QRectF(0, 0, 1921.0 / 1920, 1)}},
        {"content beyond the frame", pictureFrame(display, QRectF(0, 0, 1923, 1080)), true, std::nullopt},
        {"content left of the frame", pictureFrame(display, QRectF(-1, 0, 1920, 1080)), true, std::nullopt},
        {"an empty screen area", pictureFrame(QRect(5120, 0, 0, 1080), QRectF(0, 0, 1920, 1080)), true, std::nullopt},
        {"an empty content area", pictureFrame(display, QRectF(0, 0, 1920, 0)), true, std::nullopt},
        {"no scale", pictureFrame(display, QRectF(0, 0, 1920, 1080), 0), true, std::nullopt},
        {"a scale that is no number", pictureFrame(display, QRectF(0, 0, 1920, 1080), std::nan("")), true,
         std::nullopt},
        {"no picture", noPicture, false, std::nullopt},
        {"idle", idle, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RecordingMotionFrame> motion = RecordingCapture::motionFrame(c.frame);
        // Asserted rather than expected, so that a motion frame that is missing against
        // expectation is not read below.
        ASSERT_EQ(motion.has_value(), c.recorded);
        if (!motion)
            continue;
        EXPECT_EQ(motion->sourceTime, 2.5);
        // Both times come from the frame's single boot time, so they are equal.
        EXPECT_EQ(motion->hostTime, 2.5);
        EXPECT_EQ(motion->geometry, c.geometry);
    }
}

// Two sources feed the state: the stream's frames bring the geometry, and the writer's report of
// an accepted frame starts the clock. The logging writer never reports, so the test makes that
// call itself and can look at the state in between.
TEST(RecordingCapture, FeedsTheTakesMotionStateFromTheFramesTheWriterAccepts)
{
    Fixture fixture;
    auto state = std::make_shared<RecordingMotionCaptureState>();
    RecordingCapture::Options following;
    following.followMouse = true;
    auto capture = RecordingCapture::prepare(fixture.services(), {SourceKind::display(2), QString()}, true,
                                             QUrl::fromLocalFile(QStringLiteral("/staged/take.mp4")), following, {},
                                             {}, {}, state);
    ASSERT_EQ(fixture.writer.requests.size(), 1);
    const RecordingCaptureWriterRequest request = fixture.writer.requests[0];
    // The callback is how the writer tells the take which frame it wrote; without it the video's
    // clock could never start.
    ASSERT_TRUE(bool(request.acceptedFrame));
    capture->start();
    MemoryScreenFrameStream* stream = fixture.streams.lastStream();
    const RecordingMotionGeometry whole{QRectF(5120, 0, 1920, 1080), QRectF(0, 0, 1, 1)};

    stream->deliver(pictureFrame(QRect(5120, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)));
    // Handed over, not yet written: the video has no clock.
    EXPECT_EQ(state->snapshot(3.0).time, std::nullopt);
    request.acceptedFrame(2.5);
    // The frame at 2.5 seconds is the video's time zero, so host time 3.0 is 0.5 seconds into the
    // video.
    EXPECT_EQ(state->snapshot(3.0).time, 0.5);
    EXPECT_EQ(state->snapshot(3.0).geometry, whole);
    // A frame the writer did not take moves nothing.
    request.acceptedFrame(2.6);
    EXPECT_EQ(state->snapshot(3.0).time, 0.5);
    // An idle frame leaves the geometry; a frame without a picture clears it.
    ScreenFrame idle;
    idle.status = ScreenFrame::Status::idle;
    stream->deliver(idle);
    EXPECT_EQ(state->snapshot(3.0).geometry, whole);
    ScreenFrame noPicture = pictureFrame(QRect(5120, 0, 1920, 1080), QRectF(0, 0, 1920, 1080));
    noPicture.image = QImage();
    stream->deliver(noPicture);
    // Without a picture nobody knows where the screen is in the frame, so the old geometry must
    // not be used any longer. The take itself goes on, which is why the state is still active.
    EXPECT_EQ(state->snapshot(3.0).geometry, std::nullopt);
    EXPECT_TRUE(state->snapshot(3.0).active);

    capture->finish(false);
    // Finishing the take switches the state off, so whoever samples the pointer can tell that
    // nothing more is being recorded.
    EXPECT_FALSE(state->snapshot(3.0).active);
}

// The state is passed in but no option asks for motion, so the writer gets no callback and neither
// the frame nor finish() touches the state. It stays active with no geometry, just as it was made.
TEST(RecordingCapture, ATakeThatAsksForNoMotionLeavesTheStateAlone)
{
    Fixture fixture;
    auto state = std::make_shared<RecordingMotionCaptureState>();
    auto capture = RecordingCapture::prepare(fixture.services(), {SourceKind::display(2), QString()}, true,
                                             QUrl::fromLocalFile(QStringLiteral("/staged/take.mp4")), {}, {}, {}, {},
                                             state);
    ASSERT_EQ(fixture.writer.requests.size(), 1);
    EXPECT_FALSE(bool(fixture.writer.requests[0].acceptedFrame));
    capture->start();
    fixture.streams.lastStream()->deliver(pictureFrame(QRect(5120, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)));
    capture->finish(false);
    EXPECT_TRUE(state->snapshot(3.0).active);
    EXPECT_EQ(state->snapshot(3.0).geometry, std::nullopt);
}

// Goes through the preparer as a session does and checks that each part of the request reaches the
// stream or the writer. The two rows are opposites in every column.
TEST(RecordingCapture, ThePreparerMakesTheTakeTheSessionAsksFor)
{
    struct Case {
        const char* name;
        bool cursor;
        bool followMouse;
        bool systemAudio;
    };
    const Case cases[] = {
        {"pointer drawn, no motion", true, false, false},
        {"pointer left out and followed, with the computer's sound", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        const RecordingTakePreparer prepare =
            RecordingCaptureTake::preparer(fixture.services(), {SourceKind::display(2), QString()});
        RecordingTakeRequest request;
        request.url = QUrl::fromLocalFile(QStringLiteral("/staged/take.mp4"));
        request.cursor = c.cursor;
        request.options.followMouse = c.followMouse;
        request.options.av.systemAudio = c.systemAudio;
        request.motionState = std::make_shared<RecordingMotionCaptureState>();
        QStringList notices;
        request.notice = [&](const QString& notice) { notices.append(notice); };
        std::unique_ptr<RecordingTakeCapture> capture = prepare(request);
        ASSERT_TRUE(capture);
        ASSERT_EQ(fixture.writer.requests.size(), 1);
        const RecordingCaptureWriterRequest& made = fixture.writer.requests[0];
        EXPECT_EQ(made.url, request.url);
        EXPECT_EQ(made.systemAudio, c.systemAudio);
        // The motion state is always handed over, but it is connected only when the take follows
        // the pointer.
        EXPECT_EQ(bool(made.acceptedFrame), c.followMouse);
        EXPECT_EQ(fixture.streams.lastStream()->configuration().showsCursor, c.cursor);
        ASSERT_TRUE(bool(made.notice));
        // Plays the writer's part: what it reports here must arrive at the request's own notice
        // callback, word for word.
        made.notice(QStringLiteral("The sound stopped."));
        EXPECT_EQ(notices, QStringList{QStringLiteral("The sound stopped.")});
        capture->start();
        capture->finish(false);
        // A state that was connected is switched off by finish(); one that was left alone still
        // says active, so the expected value is the opposite of followMouse.
        EXPECT_EQ(request.motionState->snapshot(3.0).active, !c.followMouse);
    }
}
