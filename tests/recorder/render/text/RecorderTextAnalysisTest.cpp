/*
 * Runs RecorderTextAnalysis over scripted frames and scripted recognition, and checks which
 * moments come out, which requests were made and how a scan ends. A Scan wires the parts together:
 * the generator stamps its pictures with their request index, the recogniser script reads that
 * index back to choose its lines, and the timer expires when a test says so. Tests that stop a
 * scan midway run it on a second thread, wait until a frame request or a recognition is held, then
 * cancel or expire it. Both threads use the same Scan, so it must outlive the running scan. One
 * test uses the real timer and takes at least 12 seconds.
 */
#include "recorder/render/RecorderTextAnalysis.h"

#include "platform/memory/MemoryTextRecognizer.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/render/RecorderTextAnalysisError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>

using namespace pierlane;

namespace {

// NaN compares false with every number, so a plain "duration <= 0" check would let it through; the
// duration cases below need it turned away as well.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Frames of a scripted video: each is a 640 × 360 picture that carries the
// index of its request as its "frame" text, showing the time asked for
// unless the script says otherwise.
class ScriptedFrames : public RecorderTextFrameGenerator {
public:
    // Replaces the default picture when set. It runs on the scan's thread, and its index counts
    // requests from 0, including those whose frame the scan then skips.
    std::function<RecorderTextFrame(int index, double seconds)> answer;

    RecorderTextFrame frame(double seconds) override
    {
        std::unique_lock lock(m_mutex);
        // The index is taken before the request is added, so the first one is 0. Recording comes
        // before the hold and the cancel check, so requested() also counts requests that end
        // cancelled.
        const int index = int(m_requested.size());
        m_requested.push_back(seconds);
        // Only cancelAllRequests() ends this wait; setHolds(false) does not release a request that
        // is already held. Waiting gives up the mutex, which is what lets the cancel in from
        // another thread. If a cancel came earlier, the wait returns at once.
        if (m_holds) {
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_cancels > 0; });
        }
        // The count never goes back to zero, so after one cancel every later request ends
        // cancelled too, without reaching answer.
        if (m_cancels > 0)
            return {RecorderTextFrame::Status::cancelled, {}, 0};
        // The script runs without the lock so that it may call back into this object, for example
        // setHolds(). The mutex is not recursive, so such a call under the lock would block the
        // thread on itself.
        lock.unlock();
        if (answer)
            return answer(index, seconds);
        return delivered(index, seconds, QSize(640, 360));
    }

    void cancelAllRequests() override
    {
        std::lock_guard lock(m_mutex);
        ++m_cancels;
        m_changed.notify_all();
    }

    // Passes actualTime and size on unchecked, so that a case can deliver a time of NaN, a
    // negative time or a picture that is too large.
    static RecorderTextFrame delivered(int index, double actualTime, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setText(QStringLiteral("frame"), QString::number(index));
        return {RecorderTextFrame::Status::delivered, image, actualTime};
    }

    // Takes effect from the next request that enters frame(), so a script can let one frame
    // through and hold the one after it.
    void setHolds(bool holds)
    {
        std::lock_guard lock(m_mutex);
        m_holds = holds;
    }
    // m_held stays true once set, so a hold that began before this call counts as well. The 5 s
    // bound turns a request that never comes into a failed assertion instead of a hung test.
    bool waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_held; });
    }
    std::vector<double> requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }
    int cancels() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancels;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<double> m_requested;
    bool m_holds = false;
    bool m_held = false;
    int m_cancels = 0;
};

// A time limit the test fires by hand.
struct HandTimer {
    // The handle that the scan owns while its limit runs. Letting go of it is what stops the
    // timer, so the destructor records the stop. It writes through owner, so the HandTimer must
    // outlive it.
    struct Running : RecorderTextAnalysis::LimitTimer {
        HandTimer* owner;
        explicit Running(HandTimer* owner)
            : owner(owner)
        {
        }
        ~Running() override { owner->stopped = true; }
    };

    // Empty until a scan starts its timer, so a test can tell a timer that was not started from
    // one with the wrong limit.
    std::optional<std::chrono::milliseconds> limit;
    std::function<void()> expire;
    // Atomic because the handle may be destroyed on the scan's thread while the test reads from
    // its own. Only that destructor sets it, so true proves that a timer was started as well as
    // stopped.
    std::atomic<bool> stopped{false};

    // The returned function keeps a pointer to this HandTimer, so the object must stay where it is
    // until the scan is over. Starting it only stores the limit and the callback; no time runs.
    RecorderTextAnalysis::StartLimitTimer start()
    {
        return [this](std::chrono::milliseconds asked, std::function<void()> onExpiry) {
            limit = asked;
            expire = std::move(onExpiry);
            return std::make_unique<Running>(this);
        };
    }
};

// The default confidence of 0.9 is well above the 0.45 bar, so a test that gives only text has its
// line kept unless another rule drops it.
TextObservation line(const QString& text, double confidence = 0.9, QRectF box = QRectF(0.1, 0.7, 0.4, 0.05))
{
    return {text, confidence, box};
}

// An image without the "frame" text gives an empty string, which toInt() turns into 0, so it would
// pass for the first frame.
int frameIndex(const QImage& image)
{
    return image.text(QStringLiteral("frame")).toInt();
}

// One scan over scripted frames and a scripted recogniser.
struct Scan {
    std::shared_ptr<ScriptedFrames> frames = std::make_shared<ScriptedFrames>();
    MemoryTextRecognizer recognizer;
    HandTimer timer;
    // One entry for each time the scan asks for a generator. If it stays empty, the scan ended
    // before it got that far.
    std::vector<QString> paths;
    std::vector<RecorderTextFrameSettings> settings;
    // Runs inside the source call, before the scan has been handed its generator, so a test can
    // cancel in that gap.
    std::function<void()> onGeneratorMade;

    // The lines of each frame by its request index; frames beyond have none.
    void setLines(std::vector<QList<TextObservation>> lines)
    {
        // The script owns its lines by move, so the caller's vector need not live on. A frame past
        // the end gets a result without observations, which reads as a picture without text rather
        // than as a failure.
        recognizer.setScript([lines = std::move(lines)](const QImage& image) {
            const int index = frameIndex(image);
            TextRecognitionResult result;
            if (index < int(lines.size()))
                result.observations = lines[index];
            return result;
        });
    }

    // The source captures this Scan and hands out the same ScriptedFrames on every call, so the
    // tests can look at its requests after the scan. With realTimer the third argument is left out
    // and the analysis falls back on its own timer.
    RecorderTextAnalysis analysis(bool realTimer = false)
    {
        auto source = [this](const QString& path, const RecorderTextFrameSettings& asked) {
            paths.push_back(path);
            settings.push_back(asked);
            if (onGeneratorMade)
                onGeneratorMade();
            return std::static_pointer_cast<RecorderTextFrameGenerator>(frames);
        };
        if (realTimer)
            return RecorderTextAnalysis(source, recognizer);
        return RecorderTextAnalysis(source, recognizer, timer.start());
    }

    // The default of 60 s gives 18 sample times, enough to reach the limit of twelve moments even
    // with one new line a frame.
    QList<RecorderTextMoment> run(double duration = 60, TaskCancellation* task = nullptr)
    {
        return analysis().analyze(QUrl::fromLocalFile(QStringLiteral("/videos/take.mp4")), duration, task);
    }
};

// Whether the scan on another thread ends within 5 s; when it does not,
// `release` lets go of what holds it, so that the test can end.
bool endsPromptly(std::future<QList<RecorderTextMoment>>& running, const std::function<void()>& release)
{
    if (running.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return true;
    // A future from std::async waits for its thread when it is destroyed. Without the release, a
    // scan that is still held would hang the test as it leaves, instead of failing it.
    release();
    return false;
}

QStringList textsOf(const QList<RecorderTextMoment>& moments)
{
    QStringList texts;
    for (const RecorderTextMoment& moment : moments)
        texts.append(moment.text);
    return texts;
}

// --- the sample times

struct SampleCase {
    const char* name;
    double duration;
    std::vector<double> times;
};

// Times in steady steps from first: evenly(3, 1.5, 3) gives 1.5, 4.5 and 7.5.
std::vector<double> evenly(int count, double first, double step)
{
    std::vector<double> times;
    for (int j = 0; j < count; ++j)
        times.push_back(first + j * step);
    return times;
}

TEST(RecorderTextAnalysis, SampleTimesAreTheCentresOfEqualSlicesOfTheFirstFiveMinutes)
{
    // Slices are at most 3 s long, so their count is the duration over 3, rounded up, with 18 as
    // the most. For 10 s that is 4 slices of 2.5 s, with centres at 1.25, 3.75, 6.25 and 8.75. For
    // 60 s, 20 slices become 18 of 3.33 s, so the first centre is 60 / 36 = 1.67 s. Longer clips
    // are cut to 300 s first.
    const std::vector<SampleCase> cases{
        {"a two-second clip", 2, {1}},
        {"a ten-second clip", 10, {1.25, 3.75, 6.25, 8.75}},
        {"exactly one slice", 3, {1.5}},
        {"just over one slice", 3.3, {0.825, 2.475}},
        {"a tiny clip", 0.001, {0.0005}},
        {"54 s: one sample every 3 s", 54, evenly(18, 1.5, 3)},
        {"60 s: 20 slices lowered to 18", 60, evenly(18, 60.0 / 36, 60.0 / 18)},
        {"exactly 300 s", 300, evenly(18, 300.0 / 36, 300.0 / 18)},
        {"301 s counts as 300", 301, evenly(18, 300.0 / 36, 300.0 / 18)},
        {"twenty minutes", 1200, evenly(18, 300.0 / 36, 300.0 / 18)},
        {"zero", 0, {}},
        {"negative", -1, {}},
        {"not a number", nan, {}},
        {"infinite", infinity, {}},
    };
    for (const SampleCase& c : cases) {
        const QList<double> times = RecorderTextAnalysis::sampleTimes(c.duration);
        // Stops the test on a wrong count, because the loop below indexes times by the expected
        // length.
        ASSERT_EQ(std::size_t(times.size()), c.times.size()) << c.name;
        for (std::size_t j = 0; j < c.times.size(); ++j)
            EXPECT_NEAR(times[qsizetype(j)], c.times[j], 1e-9) << c.name << " #" << j;
    }
    // 300 s: the first at 8.33 s, 16.67 s apart.
    const QList<double> fiveMinutes = RecorderTextAnalysis::sampleTimes(300);
    EXPECT_NEAR(fiveMinutes.first(), 8.333, 0.001);
    EXPECT_NEAR(fiveMinutes.at(1) - fiveMinutes.at(0), 16.667, 0.001);
}

// --- what is read

TEST(RecorderTextAnalysis, NothingIsReadForAWebAddressOrADurationWithoutSamples)
{
    struct Case {
        const char* name;
        QUrl url;
        double duration;
    };
    // The first four have a good local path and a bad duration, the last two a good duration and
    // an address that is no local file, so each case is turned away for one reason only.
    const std::vector<Case> cases{
        {"zero", QUrl::fromLocalFile(QStringLiteral("/videos/a.mp4")), 0},
        {"negative", QUrl::fromLocalFile(QStringLiteral("/videos/a.mp4")), -1},
        {"not a number", QUrl::fromLocalFile(QStringLiteral("/videos/a.mp4")), nan},
        {"infinite", QUrl::fromLocalFile(QStringLiteral("/videos/a.mp4")), infinity},
        {"a web address", QUrl(QStringLiteral("https://example.com/a.mp4")), 30},
        {"no address", QUrl(), 30},
    };
    for (const Case& c : cases) {
        Scan scan;
        EXPECT_TRUE(scan.analysis().analyze(c.url, c.duration).isEmpty()) << c.name;
        // An empty result alone could also come from a scan that found no text. No path asked for
        // and no limit started show that the scan gave up before any work.
        EXPECT_TRUE(scan.paths.empty()) << c.name;
        EXPECT_FALSE(scan.timer.limit.has_value()) << c.name;
    }
}

TEST(RecorderTextAnalysis, ASourceWithoutAGeneratorGivesNoMoments)
{
    MemoryTextRecognizer recognizer;
    HandTimer timer;
    // The source answers with a null pointer, which the scan must take as nothing to read rather
    // than call into. No recognition is asked for, yet the timer that was already running still
    // has to be stopped.
    const RecorderTextAnalysis analysis([](const QString&, const RecorderTextFrameSettings&) {
        return std::shared_ptr<RecorderTextFrameGenerator>();
    }, recognizer, timer.start());
    EXPECT_TRUE(analysis.analyze(QUrl::fromLocalFile(QStringLiteral("/videos/take.mp4")), 10).isEmpty());
    EXPECT_TRUE(recognizer.requestedOptions().empty());
    EXPECT_TRUE(timer.stopped);
}

TEST(RecorderTextAnalysis, AsksForSmallUprightFramesAtTheSampleTimesAndFastRecognition)
{
    Scan scan;
    scan.run(10);
    EXPECT_EQ(scan.paths, std::vector<QString>{QStringLiteral("/videos/take.mp4")});
    ASSERT_EQ(scan.settings.size(), 1u);
    EXPECT_EQ(scan.settings[0].maximumWidth, 640);
    EXPECT_EQ(scan.settings[0].maximumHeight, 640);
    EXPECT_TRUE(scan.settings[0].appliesPreferredTrackTransform);
    EXPECT_EQ(scan.settings[0].toleranceBefore, 0.25);
    EXPECT_EQ(scan.settings[0].toleranceAfter, 0.25);
    EXPECT_EQ(scan.frames->requested(), (std::vector<double>{1.25, 3.75, 6.25, 8.75}));
    // One set of options is recorded for each recognition, so four entries match the four frames
    // of a 10 s clip.
    const std::vector<TextRecognitionOptions> options = scan.recognizer.requestedOptions();
    ASSERT_EQ(options.size(), 4u);
    for (const TextRecognitionOptions& asked : options) {
        EXPECT_EQ(asked.recognitionLevel, TextRecognitionLevel::fast);
        EXPECT_FALSE(asked.usesLanguageCorrection);
        EXPECT_EQ(asked.minimumTextHeight, 0.025);
    }
    EXPECT_EQ(scan.timer.limit, std::chrono::milliseconds(12000));
    EXPECT_TRUE(scan.timer.stopped);
}

TEST(RecorderTextAnalysis, MomentsCarryTheDeliveredTimeTheCleanedTextAndTheBounds)
{
    Scan scan;
    // Each frame comes 0.2 s after the time asked for.
    scan.frames->answer = [](int index, double seconds) {
        return ScriptedFrames::delivered(index, seconds + 0.2, QSize(640, 360));
    };
    // Two different boxes, so that a mix-up between the lines would show. The scan is to pass them
    // on unchanged.
    const QRectF title(0.05, 0.85, 0.5, 0.08);
    const QRectF footer(0.6, 0.02, 0.3, 0.04);
    scan.setLines({{line(QStringLiteral("  Release   notes\t2.4 "), 0.8, title)},
                   {line(QStringLiteral("Build passed"), 0.6, footer)}});
    // The clip has four sample times but only the first two frames have lines. They were asked for
    // at 1.25 and 3.75 s and delivered 0.2 s late, hence 1.45 and 3.95 s.
    const QList<RecorderTextMoment> moments = scan.run(10);
    ASSERT_EQ(moments.size(), 2);
    EXPECT_EQ(moments[0].text, QStringLiteral("Release notes 2.4"));
    EXPECT_DOUBLE_EQ(moments[0].time, 1.45);
    EXPECT_EQ(moments[0].normalizedBounds, title);
    EXPECT_EQ(moments[1].text, QStringLiteral("Build passed"));
    EXPECT_DOUBLE_EQ(moments[1].time, 3.95);
    EXPECT_EQ(moments[1].normalizedBounds, footer);
    EXPECT_FALSE(moments[0].id.isNull());
    EXPECT_NE(moments[0].id, moments[1].id);
}

// --- which lines count

struct FilterCase {
    const char* name;
    QList<TextObservation> lines;
    QStringList kept;
};

TEST(RecorderTextAnalysis, ConfidentShortLinesOfAFrameAreKept)
{
    // Longer than the 160 characters a line may keep.
    const QString twoHundred = QString(200, QLatin1Char('x'));
    // Cut to 160 before the spaces are folded: the tail never comes back.
    const QString spacedTail = QString(150, QLatin1Char('y')) + QString(20, QLatin1Char(' ')) + QStringLiteral("tail");
    // 200 accented letters, each a letter and a combining accent.
    QString accented;
    for (int i = 0; i < 200; ++i)
        accented += QStringLiteral("e\u0301");
    QString accented160;
    for (int i = 0; i < 160; ++i)
        accented160 += QStringLiteral("e\u0301");
    // The confident line stands in place 33, behind 32 that are too unsure to keep. It is lost
    // only if the limit of 32 is applied before the confidence check; the other way round it would
    // be reported.
    QList<TextObservation> manyUnsure;
    for (int i = 0; i < 32; ++i)
        manyUnsure.append(line(QStringLiteral("unsure %1").arg(i), 0.2));
    manyUnsure.append(line(QStringLiteral("the 33rd line"), 0.99));

    // Together these cases fix the order of the steps: take 32 lines, drop the unsure ones, take
    // three, cut to 160, fold white space, then drop blanks and repeats. Blanks and repeats go
    // last, so they use up one of the three places. "INBOX" repeats "Inbox" because case does not
    // count, but "in box" is a text of its own, since folding leaves one space.
    const std::vector<FilterCase> cases{
        {"confidence 0.449 is dropped, 0.45 passes",
         {line(QStringLiteral("below"), 0.449), line(QStringLiteral("at the bar"), 0.45)},
         {QStringLiteral("at the bar")}},
        {"a line of 200 characters keeps its first 160", {line(twoHundred)}, {QString(160, QLatin1Char('x'))}},
        {"characters, not code units", {line(accented)}, {accented160}},
        {"cut before the spaces are folded", {line(spacedTail)}, {QString(150, QLatin1Char('y'))}},
        {"only spaces is dropped", {line(QStringLiteral("   \t  "))}, {}},
        {"white space runs fold",
         {line(QStringLiteral("\n Save \u00a0 as\u2003PDF  "))},
         {QStringLiteral("Save as PDF")}},
        {"five lines give their first three",
         {line(QStringLiteral("one")), line(QStringLiteral("two")), line(QStringLiteral("three")),
          line(QStringLiteral("four")), line(QStringLiteral("five"))},
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}},
        {"unsure lines do not take the first three places",
         {line(QStringLiteral("blur"), 0.1), line(QStringLiteral("one")), line(QStringLiteral("two")),
          line(QStringLiteral("three")), line(QStringLiteral("four"))},
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}},
        {"a repeat among the first three does not let the fourth in",
         {line(QStringLiteral("Inbox")), line(QStringLiteral("INBOX")), line(QStringLiteral("in  box")),
          line(QStringLiteral("Drafts"))},
         {QStringLiteral("Inbox"), QStringLiteral("in box")}},
        {"blank lines still take their place among the first three",
         {line(QStringLiteral(" ")), line(QStringLiteral("one")), line(QStringLiteral("two")),
          line(QStringLiteral("three"))},
         {QStringLiteral("one"), QStringLiteral("two")}},
        {"only the first 32 lines are read", manyUnsure, {}},
    };
    for (const FilterCase& c : cases) {
        Scan scan;
        scan.setLines({c.lines});
        // A 2 s clip has a single sample, so only frame 0 is read and nothing from a later frame
        // can mix in.
        EXPECT_EQ(textsOf(scan.run(2)), c.kept) << c.name;
    }
}

TEST(RecorderTextAnalysis, TextSeenAgainIsReportedOnceAtItsFirstFrame)
{
    Scan scan;
    // Repeats are matched on the cleaned text without regard to case, while the moment keeps the
    // spelling seen first. The third frame brings only repeats and adds nothing, so "Costs" comes
    // from the fourth, at 8.75 s.
    scan.setLines({{line(QStringLiteral("Quarterly   Report"))},
                   {line(QStringLiteral("quarterly report")), line(QStringLiteral("Revenue"))},
                   {line(QStringLiteral("QUARTERLY REPORT")), line(QStringLiteral("revenue "))},
                   {line(QStringLiteral("Costs"))}});
    const QList<RecorderTextMoment> moments = scan.run(10);
    EXPECT_EQ(textsOf(moments), (QStringList{QStringLiteral("Quarterly Report"), QStringLiteral("Revenue"),
                                             QStringLiteral("Costs")}));
    ASSERT_EQ(moments.size(), 3);
    EXPECT_DOUBLE_EQ(moments[0].time, 1.25);
    EXPECT_DOUBLE_EQ(moments[1].time, 3.75);
    EXPECT_DOUBLE_EQ(moments[2].time, 8.75);
}

TEST(RecorderTextAnalysis, AScanStopsAfterTheFrameThatBringsItToTwelve)
{
    struct Case {
        const char* name;
        int perFrame;
        std::size_t framesRead;
    };
    // 60 s gives 18 frames; each frame shows new lines.
    const std::vector<Case> cases{{"three a frame", 3, 4}, {"two a frame", 2, 6}, {"five a frame", 5, 4},
                                  {"one a frame", 1, 12}};
    for (const Case& c : cases) {
        Scan scan;
        std::vector<QList<TextObservation>> frames;
        for (int f = 0; f < 18; ++f) {
            QList<TextObservation> lines;
            for (int i = 0; i < c.perFrame; ++i)
                lines.append(line(QStringLiteral("frame %1 line %2").arg(f).arg(i)));
            frames.push_back(lines);
        }
        scan.setLines(frames);
        const QList<RecorderTextMoment> moments = scan.run(60);
        EXPECT_EQ(moments.size(), 12) << c.name;
        // The count of requests shows that the scan stops asking for frames, and does not merely
        // cut its result to twelve.
        EXPECT_EQ(scan.frames->requested().size(), c.framesRead) << c.name;
    }
    // Eleven found: the next frame's first new line is the last one taken.
    Scan scan;
    // Five frames of two new lines make 10. The sixth repeats "a0" and adds "c5", which makes 11.
    // The seventh has room for "last" only, so "over" and "beyond" are dropped and no eighth frame
    // is asked for.
    std::vector<QList<TextObservation>> frames;
    for (int f = 0; f < 5; ++f)
        frames.push_back({line(QStringLiteral("a%1").arg(f)), line(QStringLiteral("b%1").arg(f))});
    frames.push_back({line(QStringLiteral("a0")), line(QStringLiteral("c5"))});
    frames.push_back({line(QStringLiteral("last")), line(QStringLiteral("over")), line(QStringLiteral("beyond"))});
    scan.setLines(frames);
    const QList<RecorderTextMoment> moments = scan.run(60);
    ASSERT_EQ(moments.size(), 12);
    EXPECT_EQ(moments.at(10).text, QStringLiteral("c5"));
    EXPECT_EQ(moments.last().text, QStringLiteral("last"));
    EXPECT_EQ(scan.frames->requested().size(), 7u);
}

// --- frames that are skipped

TEST(RecorderTextAnalysis, FramesThatAreTooLargeOutsideTheWindowOrUnreadableAreSkipped)
{
    // What happens to the second of four frames. An empty function leaves that step at its normal
    // answer, so a case changes either the picture or the recognition.
    struct Case {
        const char* name;
        std::function<RecorderTextFrame(int, double)> secondFrame;
        std::function<TextRecognitionResult()> secondRecognition;
        bool secondKept;
    };
    // The size is captured by value, because the returned function is called long after this one
    // has ended.
    auto sized = [](QSize size) {
        return [size](int index, double seconds) { return ScriptedFrames::delivered(index, seconds, size); };
    };
    // Ignores the time asked for, which is 3.75 s here. A picture shown at 10 s is still kept, so
    // what counts is whether its time lies within the clip, both ends included, not how near it is
    // to the request.
    auto at = [](double actual) {
        return [actual](int index, double) { return ScriptedFrames::delivered(index, actual, QSize(640, 360)); };
    };
    const std::vector<Case> cases{
        {"641 wide", sized(QSize(641, 360)), {}, false},
        {"641 high", sized(QSize(360, 641)), {}, false},
        {"640 by 640", sized(QSize(640, 640)), {}, true},
        {"a time that is not a number", at(nan), {}, false},
        {"a negative time", at(-0.01), {}, false},
        {"after the end of a short clip", at(10.01), {}, false},
        {"at the very end", at(10), {}, true},
        {"no frame for the time",
         [](int, double) { return RecorderTextFrame{RecorderTextFrame::Status::failed, {}, 0}; }, {}, false},
        {"a delivered frame without a picture",
         [](int, double seconds) { return RecorderTextFrame{RecorderTextFrame::Status::delivered, {}, seconds}; },
         {}, false},
        {"the recogniser fails",
         {}, [] { return TextRecognitionResult::failure(QStringLiteral("unreadable")); }, false},
    };
    for (const Case& c : cases) {
        Scan scan;
        scan.frames->answer = [&](int index, double seconds) {
            if (index == 1 && c.secondFrame)
                return c.secondFrame(index, seconds);
            return ScriptedFrames::delivered(index, seconds, QSize(640, 360));
        };
        scan.recognizer.setScript([&](const QImage& image) {
            const int index = frameIndex(image);
            if (index == 1 && c.secondRecognition)
                return c.secondRecognition();
            return TextRecognitionResult{TextRecognitionResult::Status::succeeded,
                                         {line(QStringLiteral("frame %1").arg(index))}, {}};
        });
        const QStringList expected = c.secondKept
            ? QStringList{QStringLiteral("frame 0"), QStringLiteral("frame 1"), QStringLiteral("frame 2"),
                          QStringLiteral("frame 3")}
            : QStringList{QStringLiteral("frame 0"), QStringLiteral("frame 2"), QStringLiteral("frame 3")};
        EXPECT_EQ(textsOf(scan.run(10)), expected) << c.name;
        // A skipped frame costs only itself: the scan still goes on to the third and fourth.
        EXPECT_EQ(scan.frames->requested().size(), 4u) << c.name;
    }
}

TEST(RecorderTextAnalysis, AWindowCutAtFiveMinutesSkipsFramesShownAfterIt)
{
    Scan scan;
    scan.frames->answer = [](int index, double) {
        // 300.2 s lies inside the 1200 s clip but after the 300 s window, so frame 0 is dropped.
        // 300 s is the very end of the window and still counts.
        return ScriptedFrames::delivered(index, index == 0 ? 300.2 : 300, QSize(640, 360));
    };
    scan.recognizer.setScript([](const QImage& image) {
        return TextRecognitionResult{TextRecognitionResult::Status::succeeded,
                                     {line(QStringLiteral("frame %1").arg(frameIndex(image)))}, {}};
    });
    const QList<RecorderTextMoment> moments = scan.run(1200);
    ASSERT_FALSE(moments.isEmpty());
    EXPECT_EQ(moments.first().text, QStringLiteral("frame 1"));
}

// --- stopping

TEST(RecorderTextAnalysis, ACancelledCallerReadsNothing)
{
    Scan scan;
    TaskCancellation task;
    // Cancelled before the scan starts, so it has to throw before it even asks for a generator.
    task.cancel();
    EXPECT_THROW(scan.run(10, &task), RecordingCancelledException);
    EXPECT_TRUE(scan.paths.empty());
}

TEST(RecorderTextAnalysis, CancellingDuringAFrameRequestStopsTheScanPromptly)
{
    Scan scan;
    // The first frame is recognised, then the second request holds.
    scan.recognizer.setScript([&](const QImage&) {
        // Set during the first recognition, when no frame request is under way, so the next
        // request is the one that holds.
        scan.frames->setHolds(true);
        return TextRecognitionResult{TextRecognitionResult::Status::succeeded,
                                     {line(QStringLiteral("found before the stop"))}, {}};
    });
    TaskCancellation task;
    auto running = std::async(std::launch::async, [&] { return scan.run(10, &task); });
    // Cancelling before the request is held could end the scan at an earlier check, and the
    // wake-up of a blocked request would go untested.
    ASSERT_TRUE(scan.frames->waitUntilHeld());
    task.cancel();
    ASSERT_TRUE(endsPromptly(running, [&] { scan.frames->cancelAllRequests(); }));
    // get() throws the scan's exception again on this thread. The line found in the first frame is
    // given up with it: a cancelled scan returns no partial list.
    EXPECT_THROW(running.get(), RecordingCancelledException);
    EXPECT_EQ(scan.frames->requested().size(), 2u);
    EXPECT_GE(scan.frames->cancels(), 1);
    EXPECT_TRUE(scan.timer.stopped);
}

TEST(RecorderTextAnalysis, CancellingDuringRecognitionCancelsTheRequest)
{
    Scan scan;
    scan.recognizer.setHoldsUntilCancelled(true);
    TaskCancellation task;
    auto running = std::async(std::launch::async, [&] { return scan.run(10, &task); });
    // Makes sure that the cancel meets a recognition in progress and not the frame request before
    // it.
    ASSERT_TRUE(scan.recognizer.waitUntilHeld(5000));
    task.cancel();
    ASSERT_TRUE(endsPromptly(running, [&] { scan.recognizer.cancelAll(); }));
    EXPECT_THROW(running.get(), RecordingCancelledException);
    EXPECT_EQ(scan.recognizer.cancelledRequests(), 1);
    // The scan ended in the first recognition and asked for no second frame.
    EXPECT_EQ(scan.frames->requested().size(), 1u);
}

TEST(RecorderTextAnalysis, TheTimeLimitStopsAHeldFrameWithItsOwnError)
{
    Scan scan;
    scan.frames->setHolds(true);
    auto running = std::async(std::launch::async, [&] { return scan.run(10); });
    ASSERT_TRUE(scan.frames->waitUntilHeld());
    // The callback is stored on the scan's thread without a lock. Waiting for the held frame first
    // goes through the generator's mutex, which puts that write before this read, so the two must
    // stay in this order.
    ASSERT_TRUE(scan.timer.expire);
    scan.timer.expire();
    ASSERT_TRUE(endsPromptly(running, [&] { scan.frames->cancelAllRequests(); }));
    // Caught by hand rather than with EXPECT_THROW, so that the error case and its sentence can be
    // checked too.
    try {
        running.get();
        ADD_FAILURE() << "the scan went on past its limit";
    } catch (const RecorderTextAnalysisException& e) {
        EXPECT_EQ(e.error(), RecorderTextAnalysisError::timeLimit);
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Text scan reached its 12-second limit. Try a shorter clip."));
    }
    EXPECT_GE(scan.frames->cancels(), 1);
}

TEST(RecorderTextAnalysis, TheLimitReachedAfterTheLastFrameStillEndsTheScan)
{
    Scan scan;
    scan.recognizer.setScript([&](const QImage& image) {
        // Index 3 is the last of the four frames of a 10 s clip. No further request comes that
        // could notice the limit, so the scan has to check once more before it returns, and the
        // text it found is given up.
        if (frameIndex(image) == 3)
            scan.timer.expire();
        return TextRecognitionResult{TextRecognitionResult::Status::succeeded, {line(QStringLiteral("seen"))}, {}};
    });
    EXPECT_THROW(scan.run(10), RecorderTextAnalysisException);
    EXPECT_EQ(scan.frames->requested().size(), 4u);
}

// The caller's cancellation is asked before the time limit.
TEST(RecorderTextAnalysis, ACallerCancelledAfterTheLimitGetsTheCancellation)
{
    Scan scan;
    TaskCancellation task;
    scan.recognizer.setScript([&](const QImage&) {
        // The limit comes first and the cancel second, so the result cannot come from whichever
        // happened earlier. Both are set by the time the scan makes its next check.
        scan.timer.expire();
        task.cancel();
        return TextRecognitionResult{};
    });
    EXPECT_THROW(scan.run(10, &task), RecordingCancelledException);
}

TEST(RecorderTextAnalysis, AStopWhileTheGeneratorIsMadeCancelsItAtOnce)
{
    Scan scan;
    TaskCancellation task;
    // At this point the scan has no generator yet that the cancel could reach. It has to notice
    // the cancel once it gets one, and pass it on before the first request.
    scan.onGeneratorMade = [&] { task.cancel(); };
    EXPECT_THROW(scan.run(10, &task), RecordingCancelledException);
    EXPECT_TRUE(scan.frames->requested().empty());
    EXPECT_GE(scan.frames->cancels(), 1);
}

TEST(RecorderTextAnalysis, AFinishedScanCancelsWhatIsLeftAndStopsItsTimer)
{
    Scan scan;
    TaskCancellation task;
    scan.setLines({{line(QStringLiteral("done"))}});
    EXPECT_EQ(textsOf(scan.run(10, &task)), QStringList{QStringLiteral("done")});
    // Nobody has cancelled the task yet, so this one call is the scan's own, made as it ends.
    EXPECT_EQ(scan.frames->cancels(), 1);
    EXPECT_TRUE(scan.timer.stopped);
    // The caller's later cancellation reaches nothing of the finished scan.
    task.cancel();
    // Still 1: had the scan left its handler with the task, the count would now be 2.
    EXPECT_EQ(scan.frames->cancels(), 1);
}

// On the real clock, a scan whose recognition never ends stops at 12 s.
TEST(RecorderTextAnalysis, TwelveSecondsOfWallClockEndTheScan)
{
    Scan scan;
    scan.recognizer.setHoldsUntilCancelled(true);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(scan.analysis(true).analyze(QUrl::fromLocalFile(QStringLiteral("/videos/take.mp4")), 10),
                 RecorderTextAnalysisException);
    const auto took = std::chrono::steady_clock::now() - started;
    // The lower bound catches a limit that fires early. The upper one leaves 8 s for a busy
    // machine and still fails if the limit comes far too late.
    EXPECT_GE(took, std::chrono::milliseconds(12000));
    EXPECT_LT(took, std::chrono::milliseconds(20000));
    EXPECT_EQ(scan.recognizer.cancelledRequests(), 1);
}

TEST(RecorderTextAnalysisError, HasOneCaseWithItsSentence)
{
    using E = RecorderTextAnalysisError;
    EXPECT_EQ(allCases<E>(), std::vector<E>{E::timeLimit});
    EXPECT_EQ(rawValue(E::timeLimit), QStringLiteral("timeLimit"));
    EXPECT_EQ(fromRawValue<E>(QStringLiteral("timeLimit")), E::timeLimit);
    // A cancelled scan is not a case of this error: it ends with RecordingCancelledException, so
    // the name has no value here.
    EXPECT_EQ(fromRawValue<E>(QStringLiteral("cancelled")), std::nullopt);
    EXPECT_EQ(message(E::timeLimit),
              QStringLiteral("Text scan reached its 12-second limit. Try a shorter clip."));
}

} // namespace
