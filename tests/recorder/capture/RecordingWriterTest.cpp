/*
 * Checks how a take's frames and sound become a media file, with an in-memory encoder in place of
 * a real one. The timeline's acceptance rules and the bit rate are tested alone first; the rest
 * drives a writer through Harness, which feeds samples on the writer's queue, waits, and reads
 * back the encoder's record of events and the writer's reports. The tables follow a take's life:
 * creating the writer, pictures, sound, and finishing or discarding. Pictures and sound have to be
 * fed on the queue, and nothing more is written once finishing has begun.
 */
#include "recorder/capture/RecordingWriter.h"

#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/capture/RecordingError.h"

#include <QImage>

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

using namespace pierlane;
using Kind = MemoryMediaFileEncoder::Event::Kind;
using Behaviour = MemoryMediaFileEncoder::Behaviour;

// Named, so that its helpers do not meet other tests' in one unity batch.
namespace recordingwritertest {

// One frame at 30 a second. It is also the duration the timeline falls back to when a sample
// brings no usable one, so many expected ends below are a time plus this.
constexpr double frame = 1.0 / 30.0;

// ---- the timeline's rules ----

struct AcceptCase {
    const char* name;
    // Times (and durations) offered in order, in seconds; NaN for no number.
    std::vector<std::pair<MediaTime, MediaTime>> offered;
    // One answer for each offered pair, in the same order.
    std::vector<bool> accepted;
    // The first and last accepted times; nullopt when the timeline took nothing.
    std::optional<double> first;
    std::optional<double> last;
    // The duration in force after the last offer, not a sum over the offers.
    double frameDuration;
};

class RecordingTimelineAccept : public testing::TestWithParam<AcceptCase> {};

TEST_P(RecordingTimelineAccept, TakesOnlyFiniteStrictlyLaterTimes)
{
    const AcceptCase& c = GetParam();
    RecordingTimeline timeline;
    std::vector<bool> accepted;
    for (const auto& [time, duration] : c.offered)
        accepted.push_back(timeline.accept(time, duration));
    EXPECT_EQ(accepted, c.accepted);
    // Presence is compared on its own, and the values only when both sides have one, so an empty
    // optional is reported as a mismatch and never dereferenced.
    EXPECT_EQ(timeline.first.has_value(), c.first.has_value());
    if (timeline.first && c.first) {
        EXPECT_DOUBLE_EQ(timeline.first->seconds(), *c.first);
    }
    EXPECT_EQ(timeline.last.has_value(), c.last.has_value());
    if (timeline.last && c.last) {
        // This tolerance is a few units in the last place, far below a nanosecond at 5 s, so the
        // row that is one nanosecond later can't pass with the earlier time.
        EXPECT_DOUBLE_EQ(timeline.last->seconds(), *c.last);
    }
    EXPECT_NEAR(timeline.frameDuration.seconds(), c.frameDuration, 1e-9);
}

MediaTime s(double seconds)
{
    return MediaTime::fromSeconds(seconds);
}

// Stands for a missing number, both as a time, which is refused, and as a duration, which leaves
// the fallback in place.
const MediaTime none = MediaTime::invalid();

// A time has to be a finite number and strictly later than the last one taken. Instants are
// compared by value and not by their fraction: 1/30 and 20/600 are the same moment, so the second
// is refused. A duration counts only when it is above zero and at most one second: 1.0 is taken,
// while 1.5 leaves 1/30 in place. The duration of a refused time is dropped with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingTimelineAccept,
    testing::Values(
        AcceptCase{"empty", {}, {}, std::nullopt, std::nullopt, frame},
        AcceptCase{"firstAndLater", {{s(5), none}, {s(5.1), none}}, {true, true}, 5.0, 5.1, frame},
        AcceptCase{"equalRefused", {{s(5), none}, {s(5), none}}, {true, false}, 5.0, 5.0, frame},
        AcceptCase{"earlierRefused", {{s(5), none}, {s(4.9), none}, {s(5.2), none}}, {true, false, true}, 5.0, 5.2,
                   frame},
        AcceptCase{"oneNanosecondLaterTaken", {{s(5), none}, {MediaTime::fromNanoseconds(5000000001), none}},
                   {true, true}, 5.0, 5.000000001, frame},
        AcceptCase{"sameInstantOtherScaleRefused",
                   {{MediaTime::fromRational(1, 30), none}, {MediaTime::fromRational(20, 600), none}}, {true, false},
                   frame, frame, frame},
        AcceptCase{"noNumberRefused", {{none, none}}, {false}, std::nullopt, std::nullopt, frame},
        AcceptCase{"infinitiesRefused",
                   {{MediaTime::positiveInfinity(), none}, {MediaTime::negativeInfinity(), none}}, {false, false},
                   std::nullopt, std::nullopt, frame},
        AcceptCase{"zeroTimescaleRefused", {{MediaTime{5, 0}, none}}, {false}, std::nullopt, std::nullopt, frame},
        AcceptCase{"durationTaken", {{s(1), s(0.5)}}, {true}, 1.0, 1.0, 0.5},
        AcceptCase{"durationOfOneSecondTaken", {{s(1), s(1.0)}}, {true}, 1.0, 1.0, 1.0},
        AcceptCase{"durationOverASecondIgnored", {{s(1), s(1.5)}}, {true}, 1.0, 1.0, frame},
        AcceptCase{"zeroDurationIgnored", {{s(1), s(0)}}, {true}, 1.0, 1.0, frame},
        AcceptCase{"negativeDurationIgnored", {{s(1), s(-0.1)}}, {true}, 1.0, 1.0, frame},
        AcceptCase{"durationOfARefusedTimeIgnored", {{s(1), none}, {s(1), s(0.5)}}, {true, false}, 1.0, 1.0, frame}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

TEST(RecordingAudioKind, RawValuesAreTheCaseNames)
{
    EXPECT_EQ(rawValue(RecordingAudioKind::system), QStringLiteral("system"));
    EXPECT_EQ(rawValue(RecordingAudioKind::microphone), QStringLiteral("microphone"));
    EXPECT_EQ(fromRawValue<RecordingAudioKind>(QStringLiteral("microphone")), RecordingAudioKind::microphone);
    // Only the full case name is understood; a shortened one gives nullopt.
    EXPECT_EQ(fromRawValue<RecordingAudioKind>(QStringLiteral("mic")), std::nullopt);
    EXPECT_EQ(allCases<RecordingAudioKind>().size(), 2u);
}

struct BitRateCase {
    int width;
    int height;
    qint64 expected;
};

class RecordingWriterBitRate : public testing::TestWithParam<BitRateCase> {};

TEST_P(RecordingWriterBitRate, IsFiveBitsAPixelUpTo24Megabits)
{
    EXPECT_EQ(RecordingWriter::videoBitRate(GetParam().width, GetParam().height), GetParam().expected);
}

// 1920 x 1080 is 2,073,600 pixels, times 5 gives 10,368,000. 4000 x 1200 lands exactly on the
// limit of 24,000,000 and 4000 x 1199 just under it at 23,980,000, which pins the point where the
// cap takes over; 3840 x 2160 would be 41,472,000 and is cut.
INSTANTIATE_TEST_SUITE_P(Cases, RecordingWriterBitRate,
                         testing::Values(BitRateCase{1920, 1080, 10368000}, BitRateCase{2560, 1600, 20480000},
                                         BitRateCase{3840, 2160, 24000000}, BitRateCase{4000, 1200, 24000000},
                                         BitRateCase{4000, 1199, 23980000}, BitRateCase{1, 1, 5}));

// ---- the writer over the in-memory encoder ----

// The writer's reports, in order.
struct Reports {
    // Seconds recorded so far, as shown to the user while the take runs.
    std::vector<double> progress;
    std::vector<QString> failures;
    // Presentation times of the frames that were written, one entry for each.
    std::vector<MediaTime> accepted;
    // Problems the take survives, such as lost sound; those that stop the writing go to failures.
    std::vector<QString> notices;
};

struct Harness {
    // The writer is declared last and so is destroyed first, while the encoder and the reports its
    // callbacks write to still exist. Keep that order when adding members. The callbacks capture
    // this, so a Harness has to stay where it was built.
    MemoryMediaFileEncoder encoder;
    Reports reports;
    // The host clock the writer reads; tests move it.
    std::shared_ptr<MediaTime> now = std::make_shared<MediaTime>(MediaTime::fromSeconds(1000));
    // Counts the waits the writer asked for. It is shared with the clock's function, which holds
    // its own reference.
    std::shared_ptr<int> sleeps = std::make_shared<int>(0);
    std::unique_ptr<RecordingWriter> writer;

    explicit Harness(Behaviour behaviour = {},
                     std::set<RecordingAudioKind> kinds = {RecordingAudioKind::system, RecordingAudioKind::microphone},
                     int width = 64, int height = 48)
    {
        // Set here whatever the table row says, so no test touches the disk; the path given to the
        // writer further down does not need to exist.
        behaviour.createsFiles = false;
        encoder.setBehaviour(behaviour);
        RecordingWriter::Callbacks callbacks;
        // The callbacks run on the queue; the test reads the reports after
        // waiting for the queue.
        callbacks.progress = [this](double seconds) { reports.progress.push_back(seconds); };
        callbacks.failure = [this](const QString& message) { reports.failures.push_back(message); };
        callbacks.acceptedFrame = [this](MediaTime time) { reports.accepted.push_back(time); };
        callbacks.notice = [this](const QString& notice) { reports.notices.push_back(notice); };
        RecordingWriter::Clock clock;
        clock.now = [now = now] { return *now; };
        // Returns at once and only counts, so a row that stands for five seconds of waiting takes
        // no real time. It also pins the length of each wait at 20 ms.
        clock.sleep = [sleeps = sleeps](int milliseconds) {
            EXPECT_EQ(milliseconds, 20);
            ++*sleeps;
        };
        writer = std::make_unique<RecordingWriter>(encoder, QStringLiteral("/nonexistent/take.mp4"), width, height,
                                                   kinds, std::move(callbacks), std::move(clock));
    }

    // Runs `job` on the writer's queue and waits for it.
    void onQueue(const std::function<void()>& job)
    {
        // The job is used by reference from the queue, which works because this function does not
        // return before the job has ended. Setting and waiting on the promise also orders the two
        // threads, so whatever the job wrote can be read here afterwards without a lock.
        std::promise<void> done;
        writer->runOnQueue([&] {
            job();
            done.set_value();
        });
        done.get_future().wait();
    }

    void change(const std::function<void(Behaviour&)>& edit)
    {
        // Edits a copy of the current settings and puts it back whole, so the settings the row
        // began with stay in force. Call it between jobs, when no sample is being handled.
        Behaviour behaviour = encoder.behaviour();
        edit(behaviour);
        encoder.setBehaviour(behaviour);
    }

    // Finishes and returns the error thrown, or nothing.
    std::optional<RecordingError> finish(bool discard, MediaTime stoppedAt)
    {
        // The result comes back from the writer as an exception pointer, since an exception can't
        // cross from its queue to this thread by itself. A null pointer means that the finish
        // succeeded.
        std::promise<std::exception_ptr> result;
        writer->finish(discard, stoppedAt, [&](std::exception_ptr thrown) { result.set_value(thrown); });
        const std::exception_ptr thrown = result.get_future().get();
        if (!thrown)
            return std::nullopt;
        // Throwing it again here is the way to learn its type. RecordingException gives its error
        // back for comparison; anything else fails the test.
        try {
            std::rethrow_exception(thrown);
        } catch (const RecordingException& error) {
            return error.error();
        } catch (...) {
            ADD_FAILURE() << "finish threw something else";
        }
        // Reached only after the failure was recorded above. The value just fills the return, so
        // that an unexpected exception is not mistaken for success.
        return RecordingError::save();
    }

    // Returned by value, so each call shows the events up to that moment and a copy kept by a test
    // does not follow later work.
    MemoryMediaFileEncoder::Record record() const { return encoder.lastRecord(); }
    std::vector<double> appendedVideo() const
    {
        // The encoder records refused appends too; those are left out here. Tests that care about
        // attempts read eventsOf themselves.
        std::vector<double> times;
        for (const auto& event : record().eventsOf(Kind::appendVideo)) {
            if (event.succeeded)
                times.push_back(event.time.seconds());
        }
        return times;
    }
    std::vector<double> appendedAudio(RecordingAudioKind kind) const
    {
        std::vector<double> times;
        // The writer holds a track number for each kind the encoder took. A kind without a track
        // yields an empty list, the same as a track that got no sound.
        const auto input = writer->audioInputs().find(kind);
        if (input == writer->audioInputs().end())
            return times;
        for (const auto& event : record().eventsOf(Kind::appendAudio, input->second)) {
            if (event.succeeded)
                times.push_back(event.time.seconds());
        }
        return times;
    }
};

QImage pictureOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 60));
    return image;
}

// One delivered screen frame, as a table row gives it.
struct Offered {
    // NaN stands for a frame without a presentation time; sampleOf turns it into an invalid
    // MediaTime. The fields are filled by position in the tables, so a new one belongs at the end.
    double time;
    // nullopt is a frame that arrives without a status, which the writer treats as not complete.
    std::optional<MediaFrameStatus> status = MediaFrameStatus::complete;
    // The default size matches Harness's default, so a row with only a time is a frame that fits.
    // Another size in a complete frame counts as a change of capture dimensions.
    int width = 64;
    int height = 48;
    bool valid = true;
    bool dataReady = true;
    bool hasImage = true;
    double duration = frame;
};

MediaVideoSample sampleOf(const Offered& offered)
{
    MediaVideoSample sample;
    sample.valid = offered.valid;
    sample.dataReady = offered.dataReady;
    sample.status = offered.status;
    // Without this the sample keeps its default image, which is how a row offers a frame that
    // carries no picture.
    if (offered.hasImage)
        sample.image = MediaVideoFrame::fromImage(pictureOf(offered.width, offered.height));
    sample.presentationTime = std::isnan(offered.time) ? MediaTime::invalid() : MediaTime::fromSeconds(offered.time);
    sample.duration = MediaTime::fromSeconds(offered.duration);
    return sample;
}

struct FrameCase {
    const char* name;
    Behaviour behaviour;
    std::vector<Offered> frames;
    // Times of the frames that reached the file; accepted reports and the writer's own count are
    // held to the same number.
    std::vector<double> written;
    // nullopt when no frame may open the session. Otherwise it is the time of the first append
    // tried, which may itself fail.
    std::optional<double> sessionStart;
    std::vector<QString> failures;
};

Behaviour with(const std::function<void(Behaviour&)>& edit)
{
    // Starts from the default behaviour, so a row names only what differs.
    Behaviour behaviour;
    edit(behaviour);
    return behaviour;
}

class RecordingWriterFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(RecordingWriterFrames, WriteCompleteFramesInStrictlyIncreasingTime)
{
    const FrameCase& c = GetParam();
    Harness harness(c.behaviour);
    harness.onQueue([&] {
        for (const Offered& offered : c.frames)
            harness.writer->consume(sampleOf(offered));
    });
    EXPECT_EQ(harness.appendedVideo(), c.written);
    const auto sessions = harness.record().eventsOf(Kind::startSession);
    // This has to be an ASSERT: the next step reads sessions[0], which must not happen when the
    // list is empty.
    ASSERT_EQ(sessions.size(), c.sessionStart ? 1u : 0u);
    if (c.sessionStart) {
        EXPECT_DOUBLE_EQ(sessions[0].time.seconds(), *c.sessionStart);
    }
    EXPECT_EQ(harness.reports.failures, c.failures);
    EXPECT_EQ(harness.reports.accepted.size(), c.written.size());
    EXPECT_EQ(harness.writer->writtenFrames(), qint64(c.written.size()));
}

const double nan = std::nan("");

// Frames that are not complete, not valid or without a time are skipped without a report, and the
// size is looked at only after the status, so an idle frame of 32 x 32 is harmless. A complete
// frame of another size ends the writing: 10.2 is not written though it fits again. With one
// not-ready answer the frame at 10.0 is dropped and the session opens at 10.1, so the file does
// not begin with a gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingWriterFrames,
    testing::Values(
        FrameCase{"increasing", {}, {{10.0}, {10.1}, {10.2}}, {10.0, 10.1, 10.2}, 10.0, {}},
        FrameCase{"duplicateAndEarlierDropped", {}, {{10.0}, {10.0}, {9.9}, {10.1}}, {10.0, 10.1}, 10.0, {}},
        FrameCase{"onlyCompleteFrames",
                  {},
                  {{10.0, MediaFrameStatus::idle},
                   {10.1, MediaFrameStatus::blank},
                   {10.2, MediaFrameStatus::suspended},
                   {10.3, std::nullopt},
                   {10.4, MediaFrameStatus::started},
                   {10.5, MediaFrameStatus::stopped},
                   {10.6, MediaFrameStatus::complete}},
                  {10.6},
                  10.6,
                  {}},
        FrameCase{"unfitSamplesIgnored",
                  {},
                  {{10.0, MediaFrameStatus::complete, 64, 48, false},
                   {10.1, MediaFrameStatus::complete, 64, 48, true, false},
                   {10.2, MediaFrameStatus::complete, 64, 48, true, true, false},
                   {nan},
                   {10.3}},
                  {10.3},
                  10.3,
                  {}},
        FrameCase{"sizeChangeStopsWriting",
                  {},
                  {{10.0}, {10.1, MediaFrameStatus::complete, 64, 50}, {10.2}},
                  {10.0},
                  10.0,
                  {QStringLiteral("Capture dimensions changed. Start a new recording.")}},
        FrameCase{"anIdleFrameOfAnotherSizeIsSkippedSilently",
                  {},
                  {{10.0, MediaFrameStatus::idle, 32, 32}, {10.1}},
                  {10.1},
                  10.1,
                  {}},
        FrameCase{"notReadyDropsAndTheFileStartsAtTheFirstWritten",
                  with([](Behaviour& b) { b.notReadyAnswers = 1; }),
                  {{10.0}, {10.1}},
                  {10.1},
                  10.1,
                  {}},
        FrameCase{"appendFailureWithWords",
                  with([](Behaviour& b) {
                      // Appends are counted from zero, so 1 refuses the second frame. The frame at
                      // 10.2 is not written either, and the failure is reported once.
                      b.failVideoAppendAt = 1;
                      b.videoAppendError = QStringLiteral("Disk full.");
                  }),
                  {{10.0}, {10.1}, {10.2}},
                  {10.0},
                  10.0,
                  {QStringLiteral("Disk full.")}},
        FrameCase{"appendFailureWithoutWords",
                  with([](Behaviour& b) { b.failVideoAppendAt = 0; }),
                  {{10.0}, {10.1}},
                  {},
                  10.0,
                  {QStringLiteral("A video frame could not be written.")}},
        FrameCase{"encoderStoppedWithoutWords",
                  with([](Behaviour& b) { b.stopAfterVideoAppends = 1; }),
                  {{10.0}, {10.1}, {10.2}},
                  {10.0},
                  10.0,
                  {QStringLiteral("Encoder stopped unexpectedly.")}},
        FrameCase{"encoderStoppedWithWords",
                  with([](Behaviour& b) {
                      // Two appends succeed and the encoder then stops by itself. The writer finds
                      // this out when the third frame arrives and passes the encoder's words on.
                      b.stopAfterVideoAppends = 2;
                      b.stopError = QStringLiteral("Device gone.");
                  }),
                  {{10.0}, {10.1}, {10.2}},
                  {10.0, 10.1},
                  10.0,
                  {QStringLiteral("Device gone.")}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

TEST(RecordingWriter, ReportsTheFirstFrameThenAtMostEveryQuarterSecondOfMediaTime)
{
    Harness harness;
    harness.onQueue([&] {
        // Eleven frames, a tenth of a second apart, from 50.0 to 51.0.
        for (int i = 0; i <= 10; ++i)
            harness.writer->consume(sampleOf({50.0 + i * 0.1}));
    });
    // Progress is the time since the first frame plus one frame's duration. After the first
    // report, the frames at 0.1 and 0.2 come too soon and 0.3 is the first at least 0.25 later;
    // then 0.6 and 0.9 follow in the same way. The frame at 1.0 is only 0.1 after the last report
    // and stays silent.
    const std::vector<double> expected{frame, 0.3 + frame, 0.6 + frame, 0.9 + frame};
    ASSERT_EQ(harness.reports.progress.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(harness.reports.progress[i], expected[i], 1e-6) << i;
}

TEST(RecordingWriter, APictureTheCaptureOwnsIsKeptWithoutACopy)
{
    Harness harness;
    // The test's own sample is one owner of the picture. A count of two or more once the job is
    // over therefore needs a reference that outlived the call.
    MediaVideoSample sample = sampleOf({10.0});
    harness.onQueue([&] { harness.writer->consume(sample); });
    // The writer holds the owner for the final frame.
    EXPECT_GE(sample.image.owner.use_count(), 2);
}

// ---- sound ----

struct Sound {
    // The kind the buffer is delivered as, which need not be one the writer was made with.
    RecordingAudioKind kind;
    double time;
    // False marks a buffer the writer has to pass over without a notice and without moving that
    // kind's timeline.
    bool valid = true;
};

struct AudioCase {
    const char* name;
    Behaviour behaviour;
    // The kinds the writer is asked to make tracks for. The encoder may take fewer.
    std::set<RecordingAudioKind> kinds;
    // A first screen frame at 10 s before the sound, or none.
    bool frameFirst;
    // Delivered in this order, all in one job, between the optional first frame and the closing
    // frame at 20 s.
    std::vector<Sound> sounds;
    std::vector<double> system;
    std::vector<double> microphone;
    // At most one entry is expected in each row: the first failed append silences the sound, so
    // later buffers have nothing to report.
    std::vector<QString> notices;
};

class RecordingWriterAudio : public testing::TestWithParam<AudioCase> {};

TEST_P(RecordingWriterAudio, FollowsThePicturesTimeline)
{
    const AudioCase& c = GetParam();
    Harness harness(c.behaviour, c.kinds);
    // 480 frames of two channels. The buffers only point at this memory, so it is declared outside
    // the job and outlives it.
    std::vector<float> samples(480 * 2, 0.25f);
    harness.onQueue([&] {
        if (c.frameFirst)
            harness.writer->consume(sampleOf({10.0}));
        for (const Sound& sound : c.sounds) {
            MediaAudioSample sample;
            sample.valid = sound.valid;
            sample.buffer.data = samples.data();
            sample.buffer.frameCount = 480;
            sample.presentationTime = MediaTime::fromSeconds(sound.time);
            harness.writer->consumeAudio(sample, sound.kind);
        }
        // The picture goes on whatever happened to the sound.
        harness.writer->consume(sampleOf({20.0}));
    });
    EXPECT_EQ(harness.appendedAudio(RecordingAudioKind::system), c.system);
    EXPECT_EQ(harness.appendedAudio(RecordingAudioKind::microphone), c.microphone);
    EXPECT_EQ(harness.reports.notices, c.notices);
    // The frame at 20.0 is offered after all the sound, so finding it last shows that a sound
    // failure did not stop the picture.
    EXPECT_EQ(harness.appendedVideo().back(), 20.0);
}

constexpr auto sys = RecordingAudioKind::system;
constexpr auto mic = RecordingAudioKind::microphone;

// Sound is tied to the first picture and needs its own strictly later times for each kind. With
// the picture at 10.0, a buffer 2 microseconds early is dropped and one 0.5 microseconds early is
// kept. System sound at 10.2 refuses a later 10.1, while the microphone still takes 10.1, since
// the two timelines are separate. Sound that comes before any picture is dropped and not kept for
// later.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingWriterAudio,
    testing::Values(
        AudioCase{"bothKinds", {}, {sys, mic}, true, {{sys, 10.0}, {mic, 10.0}, {sys, 10.01}, {mic, 10.01}},
                  {10.0, 10.01}, {10.0, 10.01}, {}},
        AudioCase{"beforeTheFirstFrameDropped", {}, {sys, mic}, false, {{sys, 10.0}, {mic, 10.5}}, {}, {}, {}},
        AudioCase{"withinAMicrosecondBeforeTheFrameKept",
                  {},
                  {sys, mic},
                  true,
                  {{sys, 9.9}, {sys, 10.0 - 0.000002}, {mic, 10.0 - 0.0000005}},
                  {},
                  {10.0 - 0.0000005},
                  {}},
        AudioCase{"duplicateAndEarlierDroppedPerKind",
                  {},
                  {sys, mic},
                  true,
                  {{sys, 10.2}, {sys, 10.2}, {sys, 10.1}, {mic, 10.1}},
                  {10.2},
                  {10.1},
                  {}},
        AudioCase{"invalidBufferIgnored", {}, {sys}, true, {{sys, 10.0, false}, {sys, 10.1}}, {10.1}, {}, {}},
        AudioCase{"kindWithoutInputIgnored", {}, {sys}, true, {{mic, 10.0}, {sys, 10.0}}, {10.0}, {}, {}},
        AudioCase{"kindTheEncoderRefusedIgnored",
                  with([](Behaviour& b) { b.audioTracksTaken = 1; }),
                  {sys, mic},
                  true,
                  {{sys, 10.0}, {mic, 10.0}},
                  {10.0},
                  {},
                  {}},
        AudioCase{"aFailedAppendSilencesEveryKindAndSaysSo",
                  with([](Behaviour& b) {
                      // The count runs over both kinds together: system at 10.0 is append 0 and
                      // the microphone at 10.0 is append 1, which fails. Both buffers at 10.1 are
                      // then dropped, and one notice is given.
                      b.failAudioAppendAt = 1;
                      b.audioAppendError = QStringLiteral("Microphone gone.");
                  }),
                  {sys, mic},
                  true,
                  {{sys, 10.0}, {mic, 10.0}, {sys, 10.1}, {mic, 10.1}},
                  {10.0},
                  {},
                  {QStringLiteral(
                      "Sound could not be written (Microphone gone.). Screen recording continued without sound.")}},
        AudioCase{"aFailedAppendWithoutWords",
                  with([](Behaviour& b) { b.failAudioAppendAt = 0; }),
                  {sys, mic},
                  true,
                  {{sys, 10.0}, {sys, 10.1}},
                  {},
                  {},
                  {QStringLiteral(
                      "Sound could not be written (Audio could not be written.). Screen recording continued without "
                      "sound.")}}),
    [](const testing::TestParamInfo<AudioCase>& info) { return info.param.name; });

TEST(RecordingWriter, SoundTheEncoderIsNotReadyForIsDroppedAndTheNextTaken)
{
    Harness harness;
    std::vector<float> samples(480 * 2, 0.25f);
    MediaAudioSample sample;
    sample.buffer.data = samples.data();
    sample.buffer.frameCount = 480;
    // The picture goes in as a job of its own, before the behaviour changes. Otherwise the single
    // not-ready answer would be spent on the frame and not on the sound.
    harness.onQueue([&] { harness.writer->consume(sampleOf({10.0})); });
    harness.change([](Behaviour& b) { b.notReadyAnswers = 1; });
    harness.onQueue([&] {
        // The same time is offered twice on purpose. If the dropped buffer had moved the timeline,
        // the second would be refused as a duplicate and the list below would be empty.
        sample.presentationTime = MediaTime::fromSeconds(10.0);
        harness.writer->consumeAudio(sample, RecordingAudioKind::system);
        // A dropped buffer leaves the timeline as it was: the same time is
        // taken next.
        harness.writer->consumeAudio(sample, RecordingAudioKind::system);
    });
    EXPECT_EQ(harness.appendedAudio(RecordingAudioKind::system), std::vector<double>{10.0});
}

// ---- creating ----

struct CreateCase {
    const char* name;
    Behaviour behaviour;
    // Only the width varies; the height stays at Harness's 48. Zero makes a size the writer
    // refuses before any frame arrives.
    int width;
    // The thrown sentence, and whether it is the recorder's own error.
    QString thrown;
    // False means that the encoder's own std::runtime_error comes through unchanged; true means
    // the writer reports it as a RecordingError.
    bool recordingError;
};

class RecordingWriterCreate : public testing::TestWithParam<CreateCase> {};

TEST_P(RecordingWriterCreate, ThrowsWhatTheEncoderRefused)
{
    const CreateCase& c = GetParam();
    try {
        // Harness builds the writer in its constructor, so the exception leaves from here and no
        // half-made Harness is left behind.
        Harness harness(c.behaviour, {RecordingAudioKind::system}, c.width);
        FAIL() << "no error";
    } catch (const RecordingException& error) {
        // The row's flag is checked in both handlers, so an error of the right text but the wrong
        // type still fails.
        EXPECT_TRUE(c.recordingError);
        EXPECT_EQ(error.error(), RecordingError::writer(c.thrown));
    } catch (const std::runtime_error& error) {
        EXPECT_FALSE(c.recordingError);
        EXPECT_EQ(QString::fromUtf8(error.what()), c.thrown);
    }
}

// Failing to make the file is the encoder's exception and passes through as it is. A refused video
// track and a width of zero give the same sentence, and a start that fails without words gets a
// general one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingWriterCreate,
    testing::Values(CreateCase{"fileCannotBeMade",
                               with([](Behaviour& b) { b.createFailure = QStringLiteral("Read-only file system"); }),
                               64, QStringLiteral("Read-only file system"), false},
                    CreateCase{"videoTrackRefused", with([](Behaviour& b) { b.refuseVideoTrack = true; }), 64,
                               QStringLiteral("Unsupported video format."), true},
                    CreateCase{"noSize", {}, 0, QStringLiteral("Unsupported video format."), true},
                    CreateCase{"startFailsWithoutWords",
                               with([](Behaviour& b) { b.startFailure = QString(); }), 64,
                               QStringLiteral("Encoder did not start."), true},
                    CreateCase{"startFailsWithWords",
                               with([](Behaviour& b) { b.startFailure = QStringLiteral("No space left."); }), 64,
                               QStringLiteral("No space left."), true}),
    [](const testing::TestParamInfo<CreateCase>& info) { return info.param.name; });

TEST(RecordingWriter, AsksForTheTakesEncoderSettingsAndStartsWriting)
{
    // At this size five bits a pixel would be over the limit, so the bit rate expected below is
    // the cap of 24,000,000.
    Harness harness({}, {RecordingAudioKind::system, RecordingAudioKind::microphone}, 3840, 2160);
    const auto record = harness.record();
    ASSERT_TRUE(record.video);
    EXPECT_EQ(record.video->width, 3840);
    EXPECT_EQ(record.video->height, 2160);
    EXPECT_EQ(record.video->averageBitRate, 24000000);
    // A key frame each second bounds how far a player has to go back when it seeks.
    EXPECT_EQ(record.video->keyFrameIntervalSeconds, 1.0);
    EXPECT_TRUE(record.video->expectsMediaDataInRealTime);
    ASSERT_EQ(record.audio.size(), 2u);
    for (const auto& audio : record.audio) {
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.bitRate, 128000);
        EXPECT_TRUE(audio.expectsMediaDataInRealTime);
    }
    // The constructor alone brings the encoder this far; there is no separate call to start.
    EXPECT_EQ(record.status, MediaFileWriter::Status::writing);
    // The video track is added first.
    ASSERT_FALSE(record.events.empty());
    EXPECT_EQ(record.events.front().kind, Kind::addVideoTrack);
    EXPECT_EQ(harness.writer->audioInputs().size(), 2u);
}

TEST(RecordingWriter, WithoutSoundKindsTheFileHasTheVideoTrackOnly)
{
    // The second pair of braces is an empty set of kinds. Leaving the argument out would give the
    // default of both kinds.
    Harness harness({}, {});
    EXPECT_TRUE(harness.record().audio.empty());
    EXPECT_TRUE(harness.writer->audioInputs().empty());
}

// ---- finishing ----

struct FinishCase {
    const char* name;
    // In force from the moment the writer is made, so its append counts include the frames of the
    // take.
    Behaviour behaviour;
    // Frames at these times, each arriving on the host clock at its own time.
    std::vector<Offered> frames;
    // Set before finishing.
    std::function<void(Behaviour&)> beforeFinish;
    // True throws the take away: the encoder is cancelled and no error is returned, even when
    // nothing was written.
    bool discard;
    // Seconds on the host clock. The frames arrive at their own times on that clock, so this can
    // be compared with them directly.
    double stoppedAt;
    // What must come of it.
    std::optional<RecordingError> thrown;
    // The re-timed copy of the last frame, when one is appended.
    std::optional<double> copyAt;
    // The session's end, when the file is closed.
    std::optional<double> end;
    // Whether the encoder was told to cancel. Some rows expect neither a cancel nor an end: the
    // encoder had stopped by itself and the finish only reports its error.
    bool cancelled;
    // Waits of 20 ms for room for the final frame. The limit is 250 of them, which is 5 s. With
    // 250 not-ready answers the ask after the last wait succeeds and the copy is written; with 251
    // that ask fails too and the copy is given up, still after 250 waits.
    int sleeps;
};

class RecordingWriterFinish : public testing::TestWithParam<FinishCase> {};

TEST_P(RecordingWriterFinish, ClosesAtTheStopOrAbandons)
{
    const FinishCase& c = GetParam();
    Harness harness(c.behaviour);
    harness.onQueue([&] {
        // The clock is moved inside the job, just before each frame, so the writer sees no delay
        // between a frame's own time and its arrival.
        for (const Offered& offered : c.frames) {
            *harness.now = MediaTime::fromSeconds(offered.time);
            harness.writer->consume(sampleOf(offered));
        }
    });
    // Applied after the frames are in, so a not-ready count or a refusal meets the final copy and
    // not the take itself.
    if (c.beforeFinish)
        harness.change(c.beforeFinish);
    // Counts refused appends as well, since the list is later cut at this position to leave only
    // what the finish tried.
    const std::size_t before = harness.record().eventsOf(Kind::appendVideo).size();
    const auto thrown = harness.finish(c.discard, MediaTime::fromSeconds(c.stoppedAt));
    EXPECT_EQ(thrown, c.thrown);

    const auto record = harness.record();
    const auto appended = record.eventsOf(Kind::appendVideo);
    // Everything past the earlier count was tried by finish, which repeats the last picture at the
    // stop.
    std::vector<MemoryMediaFileEncoder::Event> copies(appended.begin() + long(before), appended.end());
    if (c.copyAt) {
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NEAR(copies[0].time.seconds(), *c.copyAt, 1e-9);
        // The copy lasts one frame, so the file ends that much after the stop.
        EXPECT_NEAR(copies[0].duration.seconds(), frame, 1e-9);
    } else {
        // An attempt that was refused is allowed here, as some rows refuse the copy on purpose.
        // Only a copy that got into the file is a mistake.
        for (const auto& copy : copies)
            EXPECT_FALSE(copy.succeeded) << "an unexpected copy at " << copy.time.seconds();
    }
    const auto ends = record.eventsOf(Kind::endSession);
    // Also guards the read of ends[0] below. A row with an end may still expect an error, because
    // closing can fail after the session has ended.
    ASSERT_EQ(ends.size(), c.end ? 1u : 0u);
    if (c.end) {
        EXPECT_NEAR(ends[0].time.seconds(), *c.end, 1e-6);
        // Then every track is marked finished, the video last, then the file
        // is finished.
        std::vector<Kind> tail;
        std::vector<int> marked;
        // The end event itself is not put in the tail; only what comes after it is, so the
        // comparison covers the whole order down to the last event.
        bool afterEnd = false;
        for (const auto& event : record.events) {
            if (event.kind == Kind::endSession)
                afterEnd = true;
            else if (afterEnd)
                tail.push_back(event.kind);
            if (afterEnd && event.kind == Kind::markAsFinished)
                marked.push_back(event.track);
        }
        // Three marks, for the picture and the two sound tracks, and then the file. Nothing else
        // may come between the end of the session and the finish.
        EXPECT_EQ(tail, (std::vector<Kind>{Kind::markAsFinished, Kind::markAsFinished, Kind::markAsFinished,
                                           Kind::finishWriting}));
        ASSERT_EQ(marked.size(), 3u);
        EXPECT_EQ(marked.back(), MediaFileWriter::videoTrack);
    }
    EXPECT_EQ(!record.eventsOf(Kind::cancelWriting).empty(), c.cancelled);
    EXPECT_EQ(*harness.sleeps, c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingWriterFinish,
    testing::Values(
        FinishCase{"stillScreenShowsTheLastPictureAtTheStop", {}, {{100.0}}, {}, false, 110.0, std::nullopt, 110.0,
                   110.0 + frame, false, 0},
        FinishCase{"stopWithinAFrameAddsNoCopy", {}, {{100.0}, {100.1}}, {}, false, 100.11, std::nullopt,
                   std::nullopt, 100.1 + frame, false, 0},
        FinishCase{"stopExactlyOneFrameLaterAddsNoCopy", {}, {{100.0}}, {}, false, 100.0 + frame, std::nullopt,
                   std::nullopt, 100.0 + frame, false, 0},
        FinishCase{"theFramesOwnDurationSetsTheEnd", {}, {{100.0, MediaFrameStatus::complete, 64, 48, true, true,
                                                           true, 0.5}},
                   {}, false, 100.2, std::nullopt, std::nullopt, 100.5, false, 0},
        FinishCase{"discardAbandons", {}, {{100.0}}, {}, true, 110.0, std::nullopt, std::nullopt, std::nullopt, true, 0},
        FinishCase{"discardWithNothingWritten", {}, {}, {}, true, 110.0, std::nullopt, std::nullopt, std::nullopt,
                   true, 0},
        FinishCase{"nothingWrittenIsEmpty", {}, {{100.0, MediaFrameStatus::idle}}, {}, false, 110.0,
                   RecordingError::empty(), std::nullopt, std::nullopt, true, 0},
        FinishCase{"aFailureWithTheEncoderStoppedAbandons",
                   with([](Behaviour& b) {
                       // The second frame is refused and the encoder stops with it. The finish
                       // then cancels the file and returns these words, although one frame was
                       // written. Compare the next row, where the writer itself refused a frame of
                       // another size: the encoder is still writing, so that take is closed and
                       // kept.
                       b.failVideoAppendAt = 1;
                       b.videoAppendError = QStringLiteral("Disk full.");
                   }),
                   {{100.0}, {100.1}}, {}, false, 110.0, RecordingError::writer(QStringLiteral("Disk full.")),
                   std::nullopt, std::nullopt, true, 0},
        FinishCase{"aFailureWithTheEncoderStillWritingCloses",
                   {},
                   {{100.0}, {100.1, MediaFrameStatus::complete, 80, 48}},
                   {},
                   false,
                   100.12,
                   std::nullopt,
                   100.12,
                   100.12 + frame,
                   false,
                   0},
        FinishCase{"theEncoderStoppedBeforeTheFinalFrame",
                   with([](Behaviour& b) {
                       // The frame at 100.0 is written and the encoder stops right after it,
                       // before any finish. There is no later frame to reveal this, so the finish
                       // has to find it out and return the words.
                       b.stopAfterVideoAppends = 1;
                       b.stopError = QStringLiteral("Device gone.");
                   }),
                   {{100.0}}, {}, false, 110.0, RecordingError::writer(QStringLiteral("Device gone.")), std::nullopt,
                   std::nullopt, false, 0},
        FinishCase{"theEncoderStoppedWithoutWords", with([](Behaviour& b) { b.stopAfterVideoAppends = 1; }),
                   {{100.0}}, {}, false, 110.0, RecordingError::writer(QStringLiteral("Encoder stopped.")),
                   std::nullopt, std::nullopt, false, 0},
        FinishCase{"readyOnTheLastTry", {}, {{100.0}}, [](Behaviour& b) { b.notReadyAnswers = 250; }, false, 110.0,
                   std::nullopt, 110.0, 110.0 + frame, false, 250},
        // Five seconds without room for the final frame: the take is kept,
        // ending at its last written frame.
        FinishCase{"neverReadyFinishesWithoutTheCopy", {}, {{100.0}},
                   [](Behaviour& b) { b.notReadyAnswers = 251; }, false, 110.0, std::nullopt, std::nullopt,
                   100.0 + frame, false, 250},
        // The copy is refused but the encoder goes on: the take is kept.
        FinishCase{"aRefusedCopyFinishesWithoutIt", {}, {{100.0}},
                   [](Behaviour& b) {
                       // The frame at 100.0 was append 0, so 1 is the copy made by the finish.
                       b.failVideoAppendAt = 1;
                       // With this the refusal leaves the encoder writing, so the take is kept and
                       // ends at 100.0333 without the copy. The row below leaves the setting
                       // alone: there the refusal stops the encoder, and the finish returns an
                       // error with no end.
                       b.videoAppendStopsWriting = false;
                   },
                   false, 110.0, std::nullopt, std::nullopt, 100.0 + frame, false, 0},
        FinishCase{"aRefusedCopyThatStopsTheEncoder", {}, {{100.0}},
                   [](Behaviour& b) {
                       b.failVideoAppendAt = 1;
                       b.videoAppendError = QStringLiteral("Disk full.");
                   },
                   false, 110.0, RecordingError::writer(QStringLiteral("Disk full.")), std::nullopt, std::nullopt,
                   false, 0},
        FinishCase{"closingFailsWithWords", {}, {{100.0}},
                   [](Behaviour& b) {
                       // Fails at the last step, after the session has ended and the tracks are
                       // marked, so the row has both an error and an end. The stop at 100.01 lies
                       // inside the frame, which keeps a copy out of the picture.
                       b.finishFails = true;
                       b.finishError = QStringLiteral("Trailer.");
                   },
                   false, 100.01, RecordingError::writer(QStringLiteral("Trailer.")), std::nullopt, 100.0 + frame,
                   false, 0},
        FinishCase{"closingFailsWithoutWords", {}, {{100.0}}, [](Behaviour& b) { b.finishFails = true; }, false,
                   100.01, RecordingError::writer(QStringLiteral("Finishing the video failed.")), std::nullopt,
                   100.0 + frame, false, 0}),
    [](const testing::TestParamInfo<FinishCase>& info) { return info.param.name; });

TEST(RecordingWriter, NothingIsWrittenOnceFinishingBegan)
{
    Harness harness;
    harness.onQueue([&] { harness.writer->consume(sampleOf({100.0})); });
    std::promise<void> finished;
    // The callback runs elsewhere, so the test waits for it before it offers more; the samples
    // below are then surely too late.
    harness.writer->finish(false, MediaTime::fromSeconds(100.01), [&](std::exception_ptr) { finished.set_value(); });
    finished.get_future().wait();
    harness.onQueue([&] {
        // This frame and the sound after it carry later times that a running take would accept, so
        // only the finish can be the reason that they are dropped.
        harness.writer->consume(sampleOf({100.5}));
        MediaAudioSample sample;
        std::vector<float> samples(960, 0.1f);
        sample.buffer.data = samples.data();
        sample.buffer.frameCount = 480;
        sample.presentationTime = MediaTime::fromSeconds(100.2);
        harness.writer->consumeAudio(sample, RecordingAudioKind::system);
    });
    // Read after the late job has run. The queue still takes jobs once the take is finished; it is
    // the writer that ignores the samples.
    EXPECT_EQ(harness.appendedVideo(), std::vector<double>{100.0});
    EXPECT_TRUE(harness.appendedAudio(RecordingAudioKind::system).empty());
    // A second finish is refused.
    EXPECT_EQ(harness.finish(false, MediaTime::fromSeconds(101)),
              RecordingError::writer(QStringLiteral("The take was finished already.")));
}

TEST(RecordingWriter, ItsQueueIsItsOwn)
{
    Harness harness;
    // Asked from the test's own thread, which is never the writer's.
    EXPECT_FALSE(harness.writer->isOnQueue());
    bool onQueue = false;
    QString threadName;
    harness.onQueue([&] {
        // Only noted here and checked after the wait, so the job stays short and the expectations
        // run on the test's thread.
        onQueue = harness.writer->isOnQueue();
        threadName = QThread::currentThread()->objectName();
    });
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(threadName, QStringLiteral("app.pierlane.recorder.writer"));
}

TEST(RecordingWriterDeathTest, ConsumingOffTheQueueStopsTheProgram)
{
    // In this style the child process starts the test program afresh and runs up to the statement,
    // instead of going on from a bare fork. That matters because the writer works with a thread of
    // its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The Harness is built inside the statement, so the writer and its thread exist in the child
    // that dies. The text is matched against what the child wrote to standard error, so another
    // kind of crash does not pass.
    EXPECT_DEATH(
        {
            Harness harness;
            harness.writer->consume(sampleOf({1.0}));
        },
        "off the writer's queue");
}

} // namespace recordingwritertest
