/*
 * Drives the editor model through text scans, focus points, camera paths and preview rebuilds,
 * with in-memory backends in place of a recogniser and an encoder. A scan turns scripted lines
 * into moments. Applying a moment adds a focus point and starts a new camera path on the thread
 * pool, and edits lead to a new player item whose first instruction the tests read back. Most of
 * this happens later than the call that asks for it, so a test settles the model before its next
 * edit, or closes the pool gate to look at the state in between. Shared helpers load the take and
 * wait.
 */
#include "recorder/editing/ScriptedTextScan.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editing/scenes/VideoEditSceneBench.h"

#include "platform/memory/MemoryMediaFileEncoder.h"
#include "platform/memory/MemoryTextRecognizer.h"
#include "recorder/render/RecorderRenderInstruction.h"
#include "recorder/render/RecorderTextAnalysis.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

using namespace pierlane;
using namespace pierlane::test;

namespace {

const QString noText = QStringLiteral("No readable text found in the sampled frames.");

// A scan's wall-clock limit that only runs out when the test says so.
class HandLimit {
public:
    // Stands for one running limit. The scan's side owns it, and destroying it disarms the limit,
    // so a later runOut() finds nothing to call.
    class Running : public RecorderTextAnalysis::LimitTimer {
    public:
        explicit Running(HandLimit* owner)
            : m_owner(owner)
        {
        }
        ~Running() override
        {
            // The lock is needed because the timer may be dropped on the scan's thread while the
            // test's thread is in runOut().
            std::lock_guard lock(m_owner->m_mutex);
            m_owner->m_expire = {};
        }

    private:
        HandLimit* m_owner;
    };

    RecorderTextAnalysis::StartLimitTimer starter()
    {
        // The requested duration is ignored and the callback is only stored, so no real time can
        // end a scan here. There is one slot: a limit started later replaces the callback of the
        // one before.
        return [this](std::chrono::milliseconds, std::function<void()> expire) {
            std::lock_guard lock(m_mutex);
            m_expire = std::move(expire);
            return std::make_unique<Running>(this);
        };
    }
    void runOut()
    {
        // The callback is copied under the lock but called after it is released. Ending a scan can
        // destroy its Running, whose destructor takes the same mutex, and calling it with the lock
        // held could then deadlock.
        std::function<void()> expire;
        {
            std::lock_guard lock(m_mutex);
            expire = m_expire;
        }
        if (expire)
            expire();
    }

private:
    std::mutex m_mutex;
    // Empty while no limit is running; runOut() does nothing then.
    std::function<void()> m_expire;
};

// Holds the bench's pool: while closed, no background work of the model
// starts, so a camera path or a preview build stays under way.
class PoolGate {
public:
    explicit PoolGate(QThreadPool& pool)
        : m_pool(pool)
    {
    }
    // Opening on destruction lets the blocker leave its wait. Without it, a test that ends with
    // the gate closed would leave a pool thread blocked for good.
    ~PoolGate() { open(); }
    void close()
    {
        // With a single thread, one blocker is enough to hold up the whole pool. open() does not
        // raise the count again, so after the first close() the queued work runs one job at a
        // time.
        m_pool.setMaxThreadCount(1);
        {
            // Set before the blocker is started; otherwise it could find the gate open and leave
            // at once.
            std::lock_guard lock(m_state->mutex);
            m_state->closed = true;
        }
        // The blocker shares the state: it may still be leaving the wait
        // when the gate is gone.
        m_pool.start([state = m_state] {
            std::unique_lock lock(state->mutex);
            // The predicate covers spurious wake-ups and also an open() that comes before the wait
            // has begun: the flag is then already false and the notification is not missed.
            state->changed.wait(lock, [&] { return !state->closed; });
        });
        // It runs before anything queued after it.
        VideoEditModelFixture::waitFor([this] { return m_pool.activeThreadCount() == 1; });
    }
    void open()
    {
        {
            // The flag changes under the mutex the blocker waits with, so the change cannot fall
            // between its check of the flag and its going to sleep.
            std::lock_guard lock(m_state->mutex);
            m_state->closed = false;
        }
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
    };
    // Held by reference, so the pool has to outlive the gate.
    QThreadPool& m_pool;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class VideoEditMotionTest : public testing::Test, protected VideoEditModelFixture {
protected:
    // Member initialisers have already run when this body does, so the services receive pointers
    // to finished objects. They point into this fixture, which is why the destructor releases the
    // model itself.
    VideoEditMotionTest()
    {
        services().textAnalysis = &analysis;
        services().encoder = &encoder;
    }
    ~VideoEditMotionTest() override
    {
        // The scan's thread uses the analysis below.
        recognizer.cancelAll();
        // Members are destroyed before the base class, so leaving the model to the base would let
        // it outlive the analysis and the encoder it points to.
        releaseModel();
    }

    // Lines the recogniser finds in the frames to come, frame by frame.
    void scriptLines(std::vector<int> linesPerFrame) { lines.script(std::move(linesPerFrame)); }
    // True as soon as no scan is running, which is also the case when the model refused to start
    // one. Callers therefore check the message or the moments as well.
    bool scan()
    {
        model().analyzeTextMoments();
        return waitFor([this] { return !model().analyzingText(); });
    }
    // Loads a take of `seconds`, optionally with a sidecar.
    void loadPlainTake(double seconds = 6, std::optional<RecordingMotionTrack> sidecar = std::nullopt)
    {
        m_take = addTake(QStringLiteral("take.mp4"), Take().lasting(seconds));
        if (sidecar)
            writeSidecar(m_take, *sidecar);
        // An ASSERT returns from this helper only. The failure is recorded, but the calling test
        // goes on with its next line.
        ASSERT_TRUE(loadTake(m_take));
        settle();
    }
    // Until the camera path, the scan and any preview build are done.
    void settle()
    {
        // An edit's preview build does not start at once, so the model can look idle while one is
        // still due. The 40 ms let it start, being longer than the 16 ms frame that rebuilds are
        // held to, and the second wait sees it finish.
        ASSERT_TRUE(waitUntilIdle());
        spin(40);
        ASSERT_TRUE(waitUntilIdle());
    }
    // Keeps the id, time and box, so the copy differs from the scan's own moment in its text
    // alone.
    static RecorderTextMoment copyWithText(RecorderTextMoment moment, const QString& text)
    {
        moment.text = text;
        return moment;
    }
    // The first instruction of the player's item, as the render build made it.
    const RecorderRenderInstruction* playerInstruction()
    {
        // Null when there is no item, no instruction, or an instruction of another type. The
        // pointer belongs to the player's item, so fetch it again after a rebuild.
        const std::optional<MediaPlayerItem>& item = model().player().currentItem();
        if (!item || item->videoComposition.instructions.empty())
            return nullptr;
        return dynamic_cast<const RecorderRenderInstruction*>(item->videoComposition.instructions.front().get());
    }
    std::optional<VideoEditStyle> playerStyle()
    {
        const RecorderRenderInstruction* instruction = playerInstruction();
        return instruction ? std::optional(instruction->style) : std::nullopt;
    }
    std::optional<RecordingMotionTrack> playerMotion()
    {
        // An empty result can mean a missing instruction as well as an instruction without a
        // motion track.
        const RecorderRenderInstruction* instruction = playerInstruction();
        return instruction ? instruction->motion : std::nullopt;
    }
    // An extra sound region over a file of its own: every preview build
    // probes that file once, so the reader counts the builds.
    void countBuildsWithASoundRegion()
    {
        const QUrl soundURL = addTake(QStringLiteral("sound.m4a"), Take().lasting(2).withoutVideo());
        RecorderRenderOptions options = model().renderOptions();
        options.audioTracks.push_back(
            RecorderAudioRegion{QUuid::createUuid(), soundURL, 0, 1, 0, 1, 1, 0, 0});
        model().setRenderOptions(options);
        // The build caused by this edit probes the file too. Settling here gets it counted before
        // the caller takes its starting number.
        settle();
    }

    // The order of these members matters: the analysis is built from the recogniser and the
    // limit's starter, so both come before it and outlive it. The gate is last and so goes first,
    // which frees the pool before anything a queued job may use is destroyed.
    HandLimit limit;
    MemoryMediaFileEncoder encoder;
    MemoryTextRecognizer recognizer;
    ScriptedTextLines lines{recognizer};
    RecorderTextAnalysis analysis{ScriptedTextLines::whiteFrames(), recognizer, limit.starter()};
    PoolGate gate{pool()};
    QUrl m_take;
};

// ---- text moments on the edited timeline --------------------------------

TEST(VideoEditTextMomentTime, FollowsTheScenesOfTheTake)
{
    const QUrl take = QUrl::fromLocalFile(QStringLiteral("/recordings/take.mp4"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/recordings/other.mp4"));
    // The take's 0...4 s, then its 6...10 s at double speed: 4...6 s is cut
    // out. Laid end to end: 0...4 and 4...6 on the edited timeline.
    const RecorderTimelineSegment first{QUuid::createUuid(), take, 0, 4, 1, 0, 4};
    // After the take come source start, source end, speed, start on the timeline and length there.
    // Four seconds at double speed fill two, so source time 8 lands at 4 + (8 − 6) / 2 = 5.
    const RecorderTimelineSegment fast{QUuid::createUuid(), take, 6, 10, 2, 4, 2};
    // The same two scenes in the other order: 6...10 at 0...2, 0...4 at 2...6.
    const RecorderTimelineSegment fastFirst{fast.clipID, take, 6, 10, 2, 0, 2};
    // Source time 2 lands at 2 + (2 − 0) / 1 = 4 in this order, where the unswapped scenes give 2.
    const RecorderTimelineSegment firstSecond{first.clipID, take, 0, 4, 1, 2, 4};
    // Another file's scene covering the same source times.
    const RecorderTimelineSegment foreign{QUuid::createUuid(), other, 0, 10, 1, 6, 10};
    // Comparisons with NaN are false, so a range check that only rejects what lies below or above
    // the scene would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* name;
        double sourceTime;
        std::vector<RecorderTimelineSegment> segments;
        std::optional<double> timelineTime;
    };
    // A scene's end counts as inside it: source 4 gives 4 and source 10 gives 6, while 10.5 gives
    // nothing. In the case with another file, only that file's scene covers source 5, so the match
    // has to look at the file as well as the time.
    const std::vector<Case> cases{
        {"inside the first scene", 2, {first, fast}, 2},
        {"at the first scene's end", 4, {first, fast}, 4},
        {"in the cut-out range", 5, {first, fast}, std::nullopt},
        {"inside the sped-up scene", 8, {first, fast}, 5},
        {"at the sped-up scene's end", 10, {first, fast}, 6},
        {"past the last scene", 10.5, {first, fast}, std::nullopt},
        {"scenes swapped: the slow one comes second", 2, {fastFirst, firstSecond}, 4},
        {"scenes swapped: the fast one comes first", 8, {fastFirst, firstSecond}, 1},
        {"another file's scene never shows the take", 5, {first, fast, foreign}, std::nullopt},
        {"no scenes", 2, {}, std::nullopt},
        {"a time that is not a number", nan, {first, fast}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderTextMoment moment{QUuid::createUuid(), c.sourceTime, QStringLiteral("Menu"), QRectF(0, 0, 1, 1)};
        const std::optional<double> time = VideoEditModel::textMomentTimelineTime(moment, take, c.segments);
        // Once this has passed, a set time means that the expected one is set too, so both can be
        // dereferenced below.
        ASSERT_EQ(time.has_value(), c.timelineTime.has_value());
        if (time) {
            EXPECT_NEAR(*time, *c.timelineTime, 1e-9);
        }
    }
}

// ---- scanning -----------------------------------------------------------

TEST_F(VideoEditMotionTest, AScanSaysHowManyMomentsItFound)
{
    struct Case {
        const char* name;
        std::vector<int> linesPerFrame;
        QString message;
        // One entry for each moment, not for each frame: two lines in the first frame and one in
        // the second give 1.5, 1.5, 4.5.
        std::vector<double> times;
    };
    // A 6-second take is read at 1.5 s and 4.5 s.
    const std::vector<Case> cases{
        {"none", {0, 0}, noText, {}},
        {"one keeps the plural wording", {1, 0}, QStringLiteral("Found 1 text moments in sampled frames."), {1.5}},
        {"three", {2, 1}, QStringLiteral("Found 3 text moments in sampled frames."), {1.5, 1.5, 4.5}},
    };
    // One take serves all the cases, so each scan also has to replace the moments and the message
    // of the scan before it.
    loadPlainTake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptLines(c.linesPerFrame);
        ASSERT_TRUE(scan());
        EXPECT_EQ(model().textAnalysisMessage(), c.message);
        ASSERT_EQ(model().textMoments().size(), qsizetype(c.times.size()));
        for (std::size_t i = 0; i < c.times.size(); ++i)
            EXPECT_DOUBLE_EQ(model().textMoments()[qsizetype(i)].time, c.times[i]);
        EXPECT_FALSE(model().analyzingText());
    }
}

TEST_F(VideoEditMotionTest, AScanNeedsATakeAndAnIdleEditor)
{
    scriptLines({1, 1});
    model().analyzeTextMoments();
    EXPECT_FALSE(model().analyzingText()) << "nothing is loaded";

    loadPlainTake(6, sampleMotion(false, true));
    // Closed before the edit, so the path job waits behind the blocker and processingMotion()
    // stays true through the checks below.
    gate.close();
    model().setZoomRegions({RecorderZoomRegion{QUuid::createUuid(), 1, 2, 0.5, 0.5, 2}});
    ASSERT_TRUE(model().processingMotion());
    model().analyzeTextMoments();
    EXPECT_FALSE(model().analyzingText()) << "a camera path is being computed";
    // Covers both refusals: neither the empty editor nor the busy one reached the recogniser.
    EXPECT_TRUE(recognizer.requestedOptions().empty());
    gate.open();
    settle();

    // The same call now succeeds, so the earlier refusal came from the busy state. The scan is
    // still running when the test ends, and the fixture's destructor cancels it.
    model().analyzeTextMoments();
    EXPECT_TRUE(model().analyzingText());
}

TEST_F(VideoEditMotionTest, AScanUnderWayIsNotStartedAgainAndACancelledOneLeavesNoTrace)
{
    loadPlainTake();
    recognizer.setHoldsUntilCancelled(true);
    scriptLines({1, 1});
    model().analyzeTextMoments();
    // Wait until the recogniser really holds a request; only then does a count of one show that
    // the second call added nothing.
    ASSERT_TRUE(recognizer.waitUntilHeld(5000));
    model().analyzeTextMoments();
    EXPECT_EQ(recognizer.requestedOptions().size(), 1u) << "the running scan goes on alone";

    model().cancelTextAnalysis();
    // The model stops scanning within the call, while the recogniser ends on its own thread. That
    // is why the check on cancelled requests further down has to wait.
    EXPECT_FALSE(model().analyzingText());
    EXPECT_EQ(model().textAnalysisMessage(), std::nullopt);
    EXPECT_TRUE(waitFor([&] { return recognizer.cancelledRequests() >= 1; })) << "the recognition under way stops";

    // Without this the next scan would be held as well and scan() would time out.
    recognizer.setHoldsUntilCancelled(false);
    scriptLines({2, 0});
    ASSERT_TRUE(scan());
    // Gives anything late from the cancelled scan time to arrive; it must not touch the second
    // scan's message or moments.
    spin(30);
    EXPECT_EQ(model().textAnalysisMessage(), QStringLiteral("Found 2 text moments in sampled frames."));
    EXPECT_EQ(model().textMoments().size(), 2);
}

TEST_F(VideoEditMotionTest, AScanThatRunsOutOfTimeSaysSo)
{
    loadPlainTake();
    recognizer.setHoldsUntilCancelled(true);
    model().analyzeTextMoments();
    // The limit can run out only after the scan has started it. Called earlier, runOut() could
    // find no callback and the scan would stay held.
    ASSERT_TRUE(recognizer.waitUntilHeld(5000));
    limit.runOut();
    ASSERT_TRUE(waitFor([&] { return !model().analyzingText(); }));
    EXPECT_EQ(model().textAnalysisMessage(), QStringLiteral("Text scan reached its 12-second limit. Try a shorter clip."));
    EXPECT_TRUE(model().textMoments().isEmpty());
    EXPECT_EQ(model().error(), std::nullopt) << "scan failures stay out of the editor's error";
}

TEST_F(VideoEditMotionTest, WithoutARecogniserTheScanSaysItIsUnavailable)
{
    services().textAnalysis = nullptr;
    loadPlainTake();
    model().analyzeTextMoments();
    // Checked without a wait: the refusal comes from the call itself and leaves its reason in the
    // scan's message.
    EXPECT_FALSE(model().analyzingText());
    EXPECT_EQ(model().textAnalysisMessage(), QStringLiteral("Text recognition is not available."));
}

// ---- applying a moment ----------------------------------------------------

TEST_F(VideoEditMotionTest, AMomentBecomesAFocusPointOnItsText)
{
    loadPlainTake();
    // Switched off first, so that the check for enabled motion below proves that applying the
    // moment turned it on.
    model().setMotionEnabled(false);
    settle();
    scriptLines({1, 0});
    ASSERT_TRUE(scan());
    const RecorderTextMoment moment = model().textMoments().front();

    model().applyTextMoment(moment);
    ASSERT_EQ(model().motionFocusEdits().size(), 1u);
    const RecorderMotionFocus& focus = model().motionFocusEdits().front();
    EXPECT_EQ(focus.id, moment.id);
    EXPECT_DOUBLE_EQ(focus.time, 1.5);
    // The line's box was (0.1, 0.2) to (0.3, 0.3).
    EXPECT_DOUBLE_EQ(focus.point.x(), 0.2);
    // The point is the middle of the box: (0.1 + 0.3) / 2 = 0.2 across and (0.2 + 0.3) / 2 = 0.25
    // down.
    EXPECT_DOUBLE_EQ(focus.point.y(), 0.25);
    EXPECT_TRUE(model().motionEnabled()) << "camera motion is switched on";
    EXPECT_TRUE(model().processingMotion()) << "the camera path is computed again";
    EXPECT_DOUBLE_EQ(model().playhead(), 0) << "the playhead stays";
    settle();
    ASSERT_TRUE(model().motionTrack().has_value());
    EXPECT_GT(model().motionTrack()->value(1.5).zoom, 1.0) << "the camera moves in on the text";
}

TEST_F(VideoEditMotionTest, MomentsAreAppliedOnceEachAndAtMostTwelve)
{
    // A 12-second take is read in four frames, three lines each: twelve moments.
    loadPlainTake(12);
    scriptLines({3, 3, 3, 3});
    ASSERT_TRUE(scan());
    const QList<RecorderTextMoment> first = model().textMoments();
    ASSERT_EQ(first.size(), 12);

    model().applyTextMoment(first[0]);
    // A busy editor refuses moments. Without settling, the repeat below could be turned away for
    // that reason and not because it is a duplicate.
    settle();
    model().applyTextMoment(first[0]);
    EXPECT_EQ(model().motionFocusEdits().size(), 1u) << "the same moment twice";
    EXPECT_FALSE(model().processingMotion());

    // This moment has not been applied yet and its id is one the scan gave out, so only the
    // changed text can cause the refusal. Matching by id alone would let it in.
    model().applyTextMoment(copyWithText(first[1], QStringLiteral("Not found")));
    EXPECT_EQ(model().motionFocusEdits().size(), 1u) << "a moment the scan did not find";

    // Starts at 1 because the first moment is already applied: 1 + 11 makes the full twelve.
    for (qsizetype i = 1; i < first.size(); ++i) {
        model().applyTextMoment(first[i]);
        settle();
    }
    ASSERT_EQ(model().motionFocusEdits().size(), 12u);

    // A new scan supplies a moment that is not among the twelve applied, so the limit and not the
    // duplicate rule has to refuse it.
    scriptLines({1, 0, 0, 0});
    ASSERT_TRUE(scan());
    const RecorderTextMoment thirteenth = model().textMoments().front();
    model().applyTextMoment(thirteenth);
    EXPECT_EQ(model().motionFocusEdits().size(), 12u) << "a thirteenth focus point";
    EXPECT_FALSE(model().processingMotion());

    model().removeMotionFocus(first[4].id);
    settle();
    model().applyTextMoment(thirteenth);
    ASSERT_EQ(model().motionFocusEdits().size(), 12u);
    // New points go at the end whatever their time: this one is at 1.5 s, yet it follows points
    // from the later frames.
    EXPECT_EQ(model().motionFocusEdits().back().id, thirteenth.id) << "room again after a removal";
}

TEST_F(VideoEditMotionTest, ABusyEditorLeavesFocusPointsAndScansAlone)
{
    struct Case {
        const char* name;
        std::function<void()> makeBusy;
        std::function<void()> endBusy;
        // Only an export keeps the reset from emptying the focus points.
        bool resetRefused;
    };
    // The lambdas capture the test's locals by reference and run inside this test. Each makeBusy
    // leaves the model busy until its endBusy runs.
    const std::vector<Case> cases{
        {"a camera path is computed",
         [&] {
             gate.close();
             model().setZoomRegions({RecorderZoomRegion{QUuid::createUuid(), 1, 2, 0.5, 0.5, 2}});
         },
         [&] { gate.open(); }, false},
        {"a file panel is open",
         [&] {
             panels().holdNext();
             model().chooseMedia(VideoEditModel::MediaPurpose::scene);
         },
         [&] { panels().answerHeld(std::nullopt); }, false},
        {"an export runs",
         [&] {
             // An encoder that is never ready keeps the export going until it is cancelled. The
             // behaviour is not put back, so this case stays last.
             MemoryMediaFileEncoder::Behaviour stuck = encoder.behaviour();
             stuck.ready = false;
             encoder.setBehaviour(stuck);
             model().exportTo(urlOf(QStringLiteral("Export.mp4")));
         },
         [&] {
             model().cancelCurrentWork();
             ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
         },
         true},
    };
    loadPlainTake(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three moments: the first becomes the focus point, and the second is a valid one that
        // only the busy state can refuse.
        scriptLines({3, 0, 0, 0});
        ASSERT_TRUE(scan());
        const QList<RecorderTextMoment> moments = model().textMoments();
        model().applyTextMoment(moments[0]);
        settle();
        ASSERT_EQ(model().motionFocusEdits().size(), 1u);
        const std::optional<QString> message = model().textAnalysisMessage();

        c.makeBusy();
        ASSERT_TRUE(model().isBusy());
        model().applyTextMoment(moments[1]);
        model().removeMotionFocus(moments[0].id);
        EXPECT_EQ(model().motionFocusEdits().size(), 1u);
        EXPECT_EQ(model().motionFocusEdits().front().id, moments[0].id);
        // Compared as a difference, since the recogniser's list keeps growing with the scans of
        // earlier cases.
        const std::size_t recognitions = recognizer.requestedOptions().size();
        model().analyzeTextMoments();
        EXPECT_FALSE(model().analyzingText());
        EXPECT_EQ(recognizer.requestedOptions().size(), recognitions);
        EXPECT_EQ(model().textMoments(), moments);
        EXPECT_EQ(model().textAnalysisMessage(), message);
        // A reset is let through during a camera path or an open panel, although adding and
        // removing points is refused then. Only the export blocks it.
        model().resetMotionEdits();
        EXPECT_EQ(model().motionFocusEdits().size(), c.resetRefused ? 1u : 0u);

        c.endBusy();
        settle();
        // After the export case one point is still there, so this second reset is what shows that
        // the reset works again once the editor is idle.
        model().resetMotionEdits();
        EXPECT_TRUE(model().motionFocusEdits().empty());
        settle();
    }
}

TEST_F(VideoEditMotionTest, MomentsGoWhereTheScenesShowThemAndNowhereWhenCutOut)
{
    // The take's 0...3 s and 6...12 s: 3...6 s is cut out, and the edited
    // timeline is 9 s long. The scan reads the take at 1.5, 4.5, 7.5 and
    // 10.5 s; the last frame shows no text.
    ASSERT_TRUE(openTake(*this, 12, QStringLiteral("take.mp4"), {{0, 3}, {6, 12}}));
    scriptLines({1, 1, 1, 0});
    ASSERT_TRUE(scan());
    ASSERT_EQ(model().textMoments().size(), 3);
    const RecorderTextMoment early = model().textMoments()[0];
    const RecorderTextMoment cut = model().textMoments()[1];
    const RecorderTextMoment late = model().textMoments()[2];
    // As a bare number 4.5 would fit into the 9-second timeline, so a moment applied without
    // mapping its time would land on the wrong picture instead of being refused.
    ASSERT_DOUBLE_EQ(cut.time, 4.5);

    EXPECT_EQ(model().textMomentTimelineTime(early), 1.5);
    EXPECT_EQ(model().textMomentTimelineTime(cut), std::nullopt);
    // Source 7.5 is 1.5 s into the second scene, which starts at 3 on the timeline: 3 + (7.5 − 6)
    // = 4.5.
    EXPECT_EQ(model().textMomentTimelineTime(late), 4.5);

    model().applyTextMoment(cut);
    EXPECT_TRUE(model().motionFocusEdits().empty()) << "no scene shows it";
    model().applyTextMoment(late);
    ASSERT_EQ(model().motionFocusEdits().size(), 1u);
    EXPECT_DOUBLE_EQ(model().motionFocusEdits().front().time, 4.5) << "on the edited timeline";
}

TEST_F(VideoEditMotionTest, AScanReadsAsFarIntoTheTakeAsTheScenesShowIt)
{
    // Only the take's 6...12 s is kept: a 6-second timeline that shows the
    // take's end. The scan reads 1.5, 4.5, 7.5 and 10.5 s of the take.
    ASSERT_TRUE(openTake(*this, 12, QStringLiteral("take.mp4"), {{6, 12}}));
    // A scan limited by this length would read the take at 1.5 and 4.5 s only, both outside the
    // part the timeline shows.
    ASSERT_DOUBLE_EQ(model().duration(), 6);
    scriptLines({1, 1, 1, 1});
    ASSERT_TRUE(scan());
    ASSERT_EQ(model().textMoments().size(), 4);
    // The kept scene starts at source 6, so 7.5 gives 1.5 and 10.5 gives 4.5; the two earlier
    // frames were cut out.
    const std::vector<std::optional<double>> expected{std::nullopt, std::nullopt, 1.5, 4.5};
    for (qsizetype i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(model().textMoments()[i].time, 1.5 + 3 * double(i));
        EXPECT_EQ(model().textMomentTimelineTime(model().textMoments()[i]), expected[std::size_t(i)]);
    }
}

// ---- focus points and the reset -------------------------------------------

TEST_F(VideoEditMotionTest, RemovingAFocusPointKeepsTheOthersInOrder)
{
    loadPlainTake(12);
    scriptLines({3, 0, 0, 0});
    ASSERT_TRUE(scan());
    const QList<RecorderTextMoment> moments = model().textMoments();
    for (const RecorderTextMoment& moment : moments) {
        model().applyTextMoment(moment);
        // Each applied moment starts a path computation, and the next would be refused while it
        // runs.
        settle();
    }
    ASSERT_EQ(model().motionFocusEdits().size(), 3u);

    model().removeMotionFocus(moments[1].id);
    ASSERT_EQ(model().motionFocusEdits().size(), 2u);
    EXPECT_EQ(model().motionFocusEdits()[0].id, moments[0].id);
    EXPECT_EQ(model().motionFocusEdits()[1].id, moments[2].id);
    EXPECT_TRUE(model().processingMotion());
    settle();

    model().removeMotionFocus(QUuid::createUuid());
    EXPECT_EQ(model().motionFocusEdits().size(), 2u);
    EXPECT_TRUE(model().processingMotion()) << "an unknown point still computes the path again";
    settle();

    gate.close();
    // Removing an unknown point is used here to start a path without changing the list; the closed
    // gate then holds it for the refusal below.
    model().removeMotionFocus(QUuid::createUuid());
    ASSERT_TRUE(model().processingMotion());
    model().removeMotionFocus(moments[0].id);
    EXPECT_EQ(model().motionFocusEdits().size(), 2u) << "refused while the path is computed";
}

TEST_F(VideoEditMotionTest, ResetEmptiesTheFocusPointsAndRestoresTheSettings)
{
    RecorderMotionSettings changed;
    changed.preset = RecorderMotionPreset::quick;
    changed.zoomStrength = 2;
    changed.easing = RecorderZoomEasing::linear;
    struct Case {
        const char* name;
        std::optional<RecorderMotionSettings> before;
    };
    const std::vector<Case> cases{{"settings already the editor's", std::nullopt}, {"changed settings", changed}};
    // No sidecar and no zoom regions: the focus points are all the camera path is made from, which
    // is why it can vanish together with them.
    loadPlainTake(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            model().setMotionSettings(*c.before);
        // New settings can start a path computation, and a scan is refused until that is done.
        settle();
        scriptLines({2, 0, 0, 0});
        ASSERT_TRUE(scan());
        for (const RecorderTextMoment& moment : model().textMoments()) {
            model().applyTextMoment(moment);
            settle();
        }
        ASSERT_EQ(model().motionFocusEdits().size(), 2u);
        ASSERT_TRUE(model().motionTrack().has_value());

        model().resetMotionEdits();
        EXPECT_TRUE(model().motionFocusEdits().empty());
        EXPECT_EQ(model().motionSettings().preset, RecorderMotionPreset::balanced);
        EXPECT_DOUBLE_EQ(model().motionSettings().zoomStrength, 1.65);
        EXPECT_EQ(model().motionSettings().easing, RecorderZoomEasing::smooth);
        // Nothing is left to shape a path from: none, at once.
        EXPECT_FALSE(model().processingMotion());
        EXPECT_EQ(model().motionTrack(), std::nullopt);
    }
}

// ---- the camera path --------------------------------------------------------

TEST_F(VideoEditMotionTest, OnlyTheNewestCameraPathIsKept)
{
    loadPlainTake(6);
    // Both requests are made before either path can be computed, so the older one is certain to be
    // out of date when the work starts.
    gate.close();
    const QUuid early = QUuid::createUuid();
    const QUuid late = QUuid::createUuid();
    model().setZoomRegions({RecorderZoomRegion{early, 1, 2, 0.5, 0.5, 2}});
    ASSERT_TRUE(model().processingMotion());
    // Zoom regions are accepted while a path is under way, unlike focus points, and the newer
    // request takes over.
    model().setZoomRegions({RecorderZoomRegion{late, 4, 5, 0.5, 0.5, 2}});
    ASSERT_TRUE(model().processingMotion());
    gate.open();
    settle();

    ASSERT_TRUE(model().motionTrack().has_value());
    EXPECT_NEAR(model().motionTrack()->value(1.5).zoom, 1.0, 1e-6) << "the first region's path was dropped";
    // Both times are the middle of a region, 1...2 and 4...5. Zoom at the second and none at the
    // first means the path comes from the later edit alone.
    EXPECT_GT(model().motionTrack()->value(4.5).zoom, 1.5);
}

TEST_F(VideoEditMotionTest, TheRenderedTrackFollowsTheMotionSwitch)
{
    const RecordingMotionTrack sidecar = sampleMotion(true, true);
    struct Case {
        const char* name;
        bool withSidecar;
        bool motionEnabled;
        // What the rendered track must be.
        enum class Expect { none, computed, pointerOnly } expect;
    };
    const std::vector<Case> cases{
        {"no sidecar, motion on", false, true, Case::Expect::none},
        {"no sidecar, motion off", false, false, Case::Expect::none},
        {"sidecar, motion on: the computed path", true, true, Case::Expect::computed},
        {"sidecar, motion off: its pointer without the camera", true, false, Case::Expect::pointerOnly},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file name of its own for each case keeps one case's sidecar from being found by the
        // next.
        const QUrl take = addTake(QStringLiteral("take-%1.mp4").arg(n++), Take().lasting(4));
        if (c.withSidecar)
            writeSidecar(take, sidecar);
        // Set before loading, so the switch also has to survive the loading of a new take.
        model().setMotionEnabled(c.motionEnabled);
        ASSERT_TRUE(loadTake(take));
        settle();

        const std::optional<RecordingMotionTrack> track = model().renderMotionTrack();
        EXPECT_EQ(playerMotion(), track) << "the preview draws the rendered track";
        switch (c.expect) {
        case Case::Expect::none: EXPECT_EQ(track, std::nullopt); break;
        case Case::Expect::computed:
            ASSERT_TRUE(track.has_value());
            EXPECT_EQ(track, model().motionTrack());
            EXPECT_EQ(track->smoothInterpolation, true);
            EXPECT_EQ(track->pointerSamples, sidecar.pointerSamples);
            break;
        case Case::Expect::pointerOnly:
            ASSERT_TRUE(track.has_value());
            // No camera samples means no zoom, while the pointer samples and the hidden-cursor
            // flag come through, so the pointer can still be drawn.
            EXPECT_TRUE(track->samples.empty());
            EXPECT_EQ(track->smoothInterpolation, std::nullopt);
            EXPECT_EQ(track->pointerSamples, sidecar.pointerSamples);
            EXPECT_EQ(track->sourceCursorHidden, true);
            EXPECT_TRUE(model().motionTrack().has_value()) << "the computed path stays for later";
            break;
        }
    }
}

// ---- the preview --------------------------------------------------------------

TEST_F(VideoEditMotionTest, ARebuiltPreviewPausesAndShowsTheSameMoment)
{
    loadPlainTake();
    model().seek(2, false);
    // The player seeks asynchronously; the rebuild must not start before it has arrived at 2 s.
    ASSERT_TRUE(waitFor([&] { return std::abs(model().player().currentTime().seconds() - 2) < 1e-6; }));
    // Kept for its address alone and never dereferenced later, since the rebuild may free the
    // instruction.
    const MediaVideoInstruction* before = model().player().currentItem()->videoComposition.instructions.front().get();
    model().togglePlayback();
    ASSERT_TRUE(model().isPlaying());

    model().setStyle(VideoEditStyle::graphite);
    EXPECT_FALSE(model().isPlaying()) << "a rebuild pauses at once";
    settle();
    ASSERT_TRUE(model().player().hasCurrentItem());
    EXPECT_NE(model().player().currentItem()->videoComposition.instructions.front().get(), before);
    EXPECT_EQ(playerStyle(), VideoEditStyle::graphite);
    EXPECT_FALSE(model().isPlaying());
    // The player would start the new item at zero.
    EXPECT_NEAR(model().player().currentTime().seconds(), model().playhead(), 1e-6);
    // The playhead may have moved a little during playback, so the check only demands that it
    // stayed near 2 and did not fall back to zero.
    EXPECT_GT(model().playhead(), 1.9);
}

TEST_F(VideoEditMotionTest, AFailedPreviewBuildSaysWhyAndKeepsThePlayersItem)
{
    loadPlainTake();
    ASSERT_TRUE(model().player().hasCurrentItem());
    ASSERT_FALSE(model().player().currentItem()->videoComposition.instructions.empty());
    const MediaVideoInstruction* shown = model().player().currentItem()->videoComposition.instructions.front().get();

    RecorderRenderOptions options = model().renderOptions();
    // A volume the render build rejects as invalid, which makes the build fail on demand.
    options.sourceVolume = 3;
    model().setRenderOptions(options);
    settle();
    EXPECT_EQ(model().error(), QStringLiteral("The render settings contain an invalid value."));
    ASSERT_TRUE(model().player().hasCurrentItem());
    // The same instruction address shows that the player's item was left in place and not rebuilt
    // with the old settings.
    EXPECT_EQ(model().player().currentItem()->videoComposition.instructions.front().get(), shown);
}

TEST_F(VideoEditMotionTest, AFailureOfASupersededBuildIsDropped)
{
    loadPlainTake();
    // Holds the failing build in the pool until a valid one has replaced it. The waits after each
    // edit keep the two from merging into one build, which would leave no failure to drop.
    gate.close();
    RecorderRenderOptions options = model().renderOptions();
    options.sourceVolume = 3;
    model().setRenderOptions(options);
    spin(60); // the failing build is under way
    options.sourceVolume = 0.5;
    model().setRenderOptions(options);
    spin(60);
    gate.open();
    settle();
    EXPECT_EQ(model().error(), std::nullopt);
}

TEST_F(VideoEditMotionTest, EditsInOneTurnMakeOnePreviewBuildWithTheLastOfThem)
{
    loadPlainTake();
    countBuildsWithASoundRegion();
    const int before = reader().loadCount();

    // The event loop does not run between these edits, so they fall into one build, and that build
    // has to carry the last style.
    model().setStyle(VideoEditStyle::graphite);
    model().setMotionEnabled(false);
    model().setMotionEnabled(true);
    model().setStyle(VideoEditStyle::original);
    model().setStyle(VideoEditStyle::graphite);
    settle();
    EXPECT_EQ(reader().loadCount() - before, 1);
    EXPECT_EQ(playerStyle(), VideoEditStyle::graphite);

    // Edits far apart each get their own build.
    model().setStyle(VideoEditStyle::original);
    settle();
    model().setStyle(VideoEditStyle::graphite);
    settle();
    // One build for the burst and one for each of the two separate edits: 1 + 1 + 1 = 3.
    EXPECT_EQ(reader().loadCount() - before, 3);
}

TEST_F(VideoEditMotionTest, ADragRebuildsThePreviewAtMostOncePerFrame)
{
    loadPlainTake();
    countBuildsWithASoundRegion();
    const int before = reader().loadCount();

    // The bound uses measured time, because on a loaded machine the 80 short waits can take far
    // longer than their nominal 160 ms.
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 80; ++i) {
        model().setStyle(i % 2 ? VideoEditStyle::graphite : VideoEditStyle::original);
        spin(2);
    }
    const qint64 dragged = elapsed.elapsed();
    settle();
    const int builds = reader().loadCount() - before;
    EXPECT_GE(builds, 1);
    // One build per 16 ms frame of the drag, and the last edit's.
    EXPECT_LE(builds, int(dragged / 16) + 2);
    EXPECT_EQ(playerStyle(), VideoEditStyle::graphite);
}

TEST_F(VideoEditMotionTest, CloseDropsAPreviewBuildNotYetStarted)
{
    loadPlainTake();
    countBuildsWithASoundRegion();
    const int before = reader().loadCount();
    model().setStyle(VideoEditStyle::graphite);
    // Called in the same turn as the edit, while its build is still pending. The wait that follows
    // is long enough for the build to have started if close() had left it.
    model().close();
    spin(60);
    EXPECT_EQ(reader().loadCount(), before);
    EXPECT_FALSE(model().player().hasCurrentItem());
}

} // namespace
