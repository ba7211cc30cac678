/*
 * Tests the voice worker's loop on its own, then the whole voice service over memory backends. In
 * the worker, queued sound goes through a decode function, and the events that come out are turned
 * into reading progress and levels. In the service tests, start reports loading at once, and later
 * events arrive while the test runs the event loop; the fixture gathers them in one list that the
 * tests search and compare. The service tests also cover what remains after a session ends:
 * silence, a stopped microphone and a model kept for a short while.
 */
#include "tools/voice/ScriptVoiceService.h"
#include "tools/voice/MemoryVoiceBackends.h"
#include "tools/voice/ScriptModelTestFiles.h"
#include "tools/voice/ScriptVoiceWorker.h"

#include "foundation/TaskCancellation.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::voicetest;

namespace {

using E = ScriptVoiceEvent;
using Line = StreamingTranscriptLine;

TEST(ScriptVoiceWorker, LevelIsTheRootMeanSquareTimesEightCappedAtOne)
{
    // A constant signal has its own value as root mean square: 0.2 times 8 is 1.6 and is capped at
    // 1, while 0.05 gives 0.4. Without samples the level is 0, so there is no division by a zero
    // count.
    EXPECT_FLOAT_EQ(ScriptVoiceWorker::level(std::vector<float>(100, 0.2f)), 1.0f);
    EXPECT_FLOAT_EQ(ScriptVoiceWorker::level(std::vector<float>(100, 0.05f)), 0.4f);
    EXPECT_FLOAT_EQ(ScriptVoiceWorker::level({}), 0.0f);
}

TEST(ScriptVoiceWorker, TurnsTranscriptsIntoProgressAndLimitsLevels)
{
    ScriptAudioBatcher batcher;
    TaskCancellation cancel;
    std::vector<std::vector<E>> delivered;
    // Each chunk decodes to the next of these.
    std::vector<std::vector<E>> decoded = {
        {E::boundary(), E::transcript("good")},
        {E::transcript("good")},
        {E::transcript("good evening everyone")},
        {E::overlapBoundary(), E::transcript("good evening")},
    };
    size_t at = 0;
    const auto decode = [&](const ScriptAudioChunk&, ScriptDecoderFailure*) {
        return at < decoded.size() ? decoded[at++] : std::vector<E>{};
    };
    // Chunks of 0.06 s at 1 kHz, each appended once the one before was
    // decoded (so none are merged): a level every second chunk.
    std::thread feeder([&] {
        for (int i = 0; i < 4; ++i) {
            batcher.append(ScriptAudioChunk{std::vector<float>(60, 0.05f), 1000.0});
            while (at <= size_t(i) && !batcher.isFinished())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The worker's loop runs on the test's own thread and goes on until the batcher is
        // finished, so without this call it would keep waiting for sound.
        batcher.finish();
    });
    const std::optional<ScriptDecoderFailure> failure = ScriptVoiceWorker::run(
        batcher, QStringLiteral("good evening everyone thank you"), decode,
        [&](std::vector<E> events) { delivered.push_back(std::move(events)); }, cancel);
    feeder.join();
    EXPECT_FALSE(failure.has_value());
    // The unchanged transcript and the repeated text after the overlap
    // move nothing; the second chunk's batch is only its level.
    EXPECT_EQ(delivered, (std::vector<std::vector<E>>{{E::progress(1)}, {E::level(0.4f)}, {E::progress(3)},
                                                     {E::level(0.4f)}}));
}

TEST(ScriptVoiceWorker, AnOverloadEndsTheLoopWithItsError)
{
    ScriptAudioBatcher batcher;
    TaskCancellation cancel;
    // Three seconds of sound arrive in one append, before the worker has taken any.
    batcher.append(ScriptAudioChunk{std::vector<float>(3000, 0.1f), 1000});
    // This decode function never reports a failure, so the error can only come from the sound that
    // piled up.
    const std::optional<ScriptDecoderFailure> failure = ScriptVoiceWorker::run(
        batcher, {}, [](const ScriptAudioChunk&, ScriptDecoderFailure*) { return std::vector<E>{}; },
        [](std::vector<E>) {}, cancel);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->sentence(), message(ScriptVoiceError::overloaded));
}

// The members are public because the failure cases reach them through a VoiceService reference,
// which protected access would not allow from the derived test classes.
class VoiceService : public ::testing::Test {
public:
    ModelFolder folder;
    QMap<QString, QByteArray> files = tierFiles();
    std::shared_ptr<const ScriptModelSecurity> security =
        std::make_shared<const ScriptModelSecurity>(manifestFor(files), host);
    MemoryVoiceBackends memory;
    MemorySoundInput& sound = memory.sound;
    MemoryStreamingSpeechRecognizer& recognizer = memory.recognizer;
    MemoryPermissionProvider& permissions = memory.permissions;
    std::vector<E> events;
    // Declared last and so destroyed first, while the event list and the backends it works with
    // still exist.
    std::unique_ptr<ScriptVoiceService> service;

    VoiceService()
    {
        folder.install(ScriptModelTier::better, files);
        sound.setTone(440, 0.5);
        ScriptVoiceService::Backends backends = memory.backends(security);
        // Short enough for a test to wait for the release, and long enough to start another
        // session before it. It has to be set before the service is built from these backends.
        backends.releaseDelayMs = 300;
        service = std::make_unique<ScriptVoiceService>(backends);
    }

    ScriptVoiceProviding::Receive receive()
    {
        return [this](const E& event) { events.push_back(event); };
    }
    bool sawState(const ScriptVoiceState& state) const
    {
        // Searches everything received so far, not just the latest state. A test that waits for
        // the same state a second time has to clear the list first, or the wait ends at once on
        // the old event.
        return std::find(events.begin(), events.end(), E::state(state)) != events.end();
    }
    bool waitState(const ScriptVoiceState& state)
    {
        return QTest::qWaitFor([&] { return sawState(state); }, 10'000);
    }
    int levels() const
    {
        return int(std::count_if(events.begin(), events.end(), [](const E& e) { return e.kind() == E::Case::level; }));
    }
};

TEST_F(VoiceService, FailuresEndWithLevelZeroAndTheSentence)
{
    struct Case {
        const char* name;
        std::function<void(VoiceService&)> prepare;
        ScriptModelTier tier;
        QString sentence;
    };
    // Each case breaks a single thing. The first needs no preparation, because only the better
    // tier is installed and it asks for good.
    const Case cases[] = {
        {"model missing", [](VoiceService&) {}, ScriptModelTier::good,
         QStringLiteral("Choose and download a voice model in the script editor first.")},
        {"access refused", [](VoiceService& t) { t.permissions.setMicrophone(PermissionProvider::Status::denied); },
         ScriptModelTier::better, message(ScriptVoiceError::permission)},
        {"no microphone", [](VoiceService& t) { t.sound.setSources({}); }, ScriptModelTier::better,
         QStringLiteral("No microphone is available. Connect one, or switch to timed reading.")},
        {"the model does not load", [](VoiceService& t) { t.recognizer.setLoadFailure(QStringLiteral("Bad model.")); },
         ScriptModelTier::better, QStringLiteral("Bad model.")},
    };
    for (const Case& c : cases) {
        events.clear();
        c.prepare(*this);
        service->start(c.tier, QStringLiteral("good evening"), receive());
        // No event loop has run yet, so this also shows that start reports loading before it
        // returns.
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.front(), E::state(ScriptVoiceState::loading())) << c.name;
        ASSERT_TRUE(waitState(ScriptVoiceState::failed(c.sentence))) << c.name;
        // The whole list is compared, so an extra event fails the test as well. The level of zero
        // comes ahead of the failed state, and no listening state appears in between.
        EXPECT_EQ(events, (std::vector<E>{E::state(ScriptVoiceState::loading()), E::level(0),
                                          E::state(ScriptVoiceState::failed(c.sentence))}))
            << c.name;
        EXPECT_FALSE(service->hasSession()) << c.name;
        // The service and backends are shared by all the cases, so everything a case may have
        // changed is put back; otherwise the next one could fail for the wrong reason.
        permissions.setMicrophone(PermissionProvider::Status::authorized);
        sound.setSources({{QStringLiteral("mic"), QStringLiteral("Microphone"), false}});
        recognizer.setLoadFailure({});
    }
}

TEST_F(VoiceService, FollowsTheSpeakerAndReportsProgressAndLevels)
{
    // The transcript grows from one word to three once the stream holds 0.3 seconds, which gives
    // progress 1 and then 3. The script's capitals and punctuation do not prevent the match.
    recognizer.setScript([](int, double seconds) -> std::vector<Line> {
        if (seconds < 0.3)
            return {{"good", 0, 1, false}};
        return {{"good evening everyone", 0, 1, false}};
    });
    service->start(ScriptModelTier::better, QStringLiteral("Good evening, everyone. Thank you."), receive());
    ASSERT_TRUE(waitState(ScriptVoiceState::listening()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawState(ScriptVoiceState::listening()) &&
                                         std::find(events.begin(), events.end(), E::progress(3)) != events.end(); },
                                10'000));
    EXPECT_NE(std::find(events.begin(), events.end(), E::progress(1)), events.end());
    ASSERT_TRUE(QTest::qWaitFor([&] { return levels() >= 2; }, 10'000));
    // The 0.5 tone's level: its root mean square (0.354) times 8, capped.
    const auto level = std::find_if(events.begin(), events.end(), [](const E& e) { return e.kind() == E::Case::level; });
    EXPECT_FLOAT_EQ(level->levelValue(), 1.0f);
    // For the recogniser's context the script is passed on as written, with its punctuation.
    EXPECT_EQ(recognizer.contexts(), QStringList{QStringLiteral("Good evening, everyone. Thank you.")});

    service->endSession(false);
    const size_t after = events.size();
    // Running the event loop for a while gives deliveries that were already on their way the
    // chance to arrive; none may reach the receiver after endSession.
    QTest::qWait(150);
    EXPECT_EQ(events.size(), after);
    EXPECT_EQ(sound.running(), 0);
}

TEST_F(VoiceService, AMicrophoneThatEndsMidStreamFailsWithTheChangedInputAndKeepsThePlace)
{
    recognizer.setScript([](int, double) -> std::vector<Line> { return {{"good evening everyone", 0, 1, false}}; });
    service->start(ScriptModelTier::better, QStringLiteral("Good evening, everyone. Thank you."), receive());
    // The third word has to be reached before the source is taken away, otherwise there would be
    // no place to keep.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::find(events.begin(), events.end(), E::progress(3)) != events.end(); }, 10'000));

    // The source goes away by itself, as an unplugged microphone does.
    sound.failStreams(QStringLiteral("The sound input “mic” went away."));
    const QString changed = QStringLiteral("The microphone changed. Press Follow voice to reconnect. Your place is saved.");
    ASSERT_TRUE(waitState(ScriptVoiceState::failed(changed)));
    // Guards the index below, which counts back two from the end.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], E::level(0));
    EXPECT_EQ(events.back(), E::state(ScriptVoiceState::failed(changed)));
    // Nothing moved the place back: the last progress is where reading was.
    const auto lastProgress = std::find_if(events.rbegin(), events.rend(),
                                           [](const E& e) { return e.kind() == E::Case::progress; });
    // Stops here if there was no progress at all, since rend must not be dereferenced.
    ASSERT_NE(lastProgress, events.rend());
    EXPECT_EQ(*lastProgress, E::progress(3));
    EXPECT_FALSE(service->hasSession());
    // The stream may wind down after the failed state has been reported, so its end is waited for
    // and not expected at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound.running() == 0; }, 5'000));
}

TEST_F(VoiceService, TheModelIsKeptForTheReleaseDelayOnly)
{
    service->start(ScriptModelTier::better, {}, receive());
    ASSERT_TRUE(waitState(ScriptVoiceState::listening()));
    service->endSession(false);
    // Without this the wait below would find the first session's listening state and return before
    // the second session had got that far.
    events.clear();
    // A new session within the delay reuses the loaded model.
    service->start(ScriptModelTier::better, {}, receive());
    ASSERT_TRUE(waitState(ScriptVoiceState::listening()));
    EXPECT_EQ(recognizer.loads(), 1);
    service->endSession(false);
    // Checked right after the session ends, while the 300 ms delay is still running; the wait that
    // follows sees the model go when it is over.
    EXPECT_EQ(recognizer.liveModels(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recognizer.liveModels() == 0; }, 5'000));
}

TEST_F(VoiceService, StartTwiceShowsLoadingTwiceAndDropsTheFirstSession)
{
    service->start(ScriptModelTier::better, {}, receive());
    // The first session has not reached listening yet, as no event loop has run since its start.
    // The second call takes its place without an error.
    service->start(ScriptModelTier::better, {}, receive());
    ASSERT_TRUE(waitState(ScriptVoiceState::listening()));
    // Gives the replaced session time to report; a second listening state or a second running
    // stream would show that it was still alive.
    QTest::qWait(100);
    const auto count = [&](const E& e) { return std::count(events.begin(), events.end(), e); };
    EXPECT_EQ(count(E::state(ScriptVoiceState::loading())), 2);
    EXPECT_EQ(count(E::state(ScriptVoiceState::listening())), 1);
    EXPECT_EQ(sound.running(), 1);
}

TEST_F(VoiceService, EndingWhileLoadingIsSilent)
{
    service->start(ScriptModelTier::better, {}, receive());
    // Called before the event loop has run, so the session ends while it is still loading.
    service->endSession(false);
    QTest::qWait(200);
    // Ending sends no closing state or level: loading stays the only event, and the microphone
    // does not start afterwards.
    EXPECT_EQ(events, std::vector<E>{E::state(ScriptVoiceState::loading())});
    EXPECT_EQ(sound.running(), 0);
    // Ending again with nothing running changes nothing.
    service->endSession(true);
    EXPECT_EQ(events.size(), 1u);
}

} // namespace
