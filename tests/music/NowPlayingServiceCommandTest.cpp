// The now-playing service's transport commands over an in-memory stream, an
// in-memory helper (its "get" replies and its "send"/"seek" runs) and a
// hand-driven clock: which requests are taken, the preflight that must still
// see the same track, the send and its outcomes, the confirmation from the
// stream or the time-out, seeking, and the tokens that drop late results.
#include "music/NowPlayingService.h"

#include "support/TestEnvironment.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// A stream run fed by the test.
class CommandFedStream final : public NowPlayingStreamRun {
public:
    // Tests read the service straight after feeding, so they rely on the signal being handled
    // before this call returns. The bytes go out as given; the caller supplies the newline that
    // ends a line.
    void feed(const QByteArray& bytes) { emit output(bytes); }
};

// A command run the test ends by hand.
class CommandFakeRun final : public MediaCommandRun {
public:
    // The status follows the shell's habit: 0 for success, and 128 plus the signal number for a
    // helper killed by a signal, as in the 128 + 9 case below.
    void exit(int status) { emit finished(status); }
};

// The helper's "get" replies. Called on the service's worker thread; the
// test may hold a read until it lets it go.
class CommandFakeReads {
public:
    // The reply stays in place for later reads until it is replaced. A read picks it up when it
    // returns, not when it begins, so an answer set during a hold is also what the held read gives
    // back.
    void answer(std::optional<QByteArray> reply)
    {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
    }
    // Stops reads at their wait until release() is called. A hold set before the command
    // guarantees that its preflight can't come back while the test changes something else.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    // Calling this without a hold does no harm, which lets the bench's destructor call it
    // unconditionally.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        // Notified after the lock is dropped, so a woken reader can take the mutex at once. More
        // than one read may be waiting, hence all of them are woken.
        m_changed.notify_all();
    }
    // Reads that have begun.
    int started() const
    {
        std::lock_guard lock(m_mutex);
        // The reader records its arguments before it waits, so a read that is being held is
        // already counted here.
        return int(m_arguments.size());
    }
    // Returns a copy taken under the lock, because the worker may append to the list while the
    // test looks at it.
    std::vector<QStringList> arguments() const
    {
        std::lock_guard lock(m_mutex);
        return m_arguments;
    }
    std::vector<double> timeouts() const
    {
        std::lock_guard lock(m_mutex);
        return m_timeouts;
    }
    // The returned function keeps a pointer to this object, so the object must outlive the service
    // that holds the function.
    MediaHelperRun::Reader reader()
    {
        return [this](const QString&, const QStringList& arguments, double timeout) {
            // A unique_lock rather than a lock_guard, because the wait below has to give up the
            // mutex; otherwise release() and started() would block for as long as the read is
            // held.
            std::unique_lock lock(m_mutex);
            // Recorded before the wait, so a test can wait for started() to reach 1 and know that
            // the read is under way and held.
            m_arguments.push_back(arguments);
            m_timeouts.push_back(timeout);
            // The condition is checked first, so a read that isn't held passes straight through,
            // and a spurious wake-up goes back to waiting.
            m_changed.wait(lock, [this] { return !m_held; });
            return m_reply;
        };
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Empty until a test sets it, which the service sees as a helper that gave no answer.
    std::optional<QByteArray> m_reply;
    bool m_held = false;
    std::vector<QStringList> m_arguments;
    std::vector<double> m_timeouts;
};

// The service wired to the fakes and a clock that moves only when told.
struct CommandBench {
    const QString program = QStringLiteral("/opt/pierlane/bin/pierlane");
    CommandFakeReads reads;
    // When set, a launch is still recorded in `launches` but hands back no run.
    bool launchFails = false;
    std::vector<QStringList> launches;
    // The service owns the runs; the bench only watches them. Each pointer turns null when its run
    // is deleted, so late calls on an ended run can be guarded.
    std::vector<QPointer<CommandFakeRun>> runs;
    std::vector<QPointer<CommandFedStream>> streams;
    std::vector<PlayingItem> browserChecks;
    BrowserMusicCheck browserAnswer = BrowserMusicCheck::rejected;
    // Guards the check's record and answer, since the browser check may run on the service's
    // worker thread while the test reads the list.
    std::mutex browserMutex;

    qint64 nowMs = 0;
    // `due` is a point on the bench's own clock, not a delay: a wait of 3000 asked for at nowMs
    // 500 is due at 3500.
    struct Timer {
        qint64 due;
        std::function<void()> action;
    };
    std::vector<Timer> timers;
    // The delays as they were asked for. Entries stay here after advance() has used up the
    // matching timer, so a test can check what was scheduled.
    std::vector<std::chrono::milliseconds> delays;
    // Declared last so that it is destroyed first: the service's callbacks refer to the members
    // above, which must still exist while it shuts down.
    std::unique_ptr<NowPlayingService> service;

    CommandBench()
    {
        service = std::make_unique<NowPlayingService>(
            [this] { return program; },
            [this](const QString&, const QStringList&) -> std::unique_ptr<NowPlayingStreamRun> {
                auto run = std::make_unique<CommandFedStream>();
                // The plain pointer is noted before ownership passes to the service with the
                // return below.
                streams.emplace_back(run.get());
                return run;
            });
        // The service's time is a fixed base plus nowMs, so a position or wait worked out from it
        // depends on advance() alone and not on how long the test takes.
        service->setClock([this] {
            return QDateTime::fromMSecsSinceEpoch(1'800'000'000'000 + nowMs, Qt::UTC);
        });
        service->setCommandRuns(reads.reader(),
                                [this](const QString& path, const QStringList& arguments) {
                                    EXPECT_EQ(path, program);
                                    // Noted before the failure check, so that preflightAnswered()
                                    // also sees an attempt that fails to launch.
                                    launches.push_back(arguments);
                                    std::unique_ptr<MediaCommandRun> run;
                                    if (launchFails)
                                        return run;
                                    auto fake = std::make_unique<CommandFakeRun>();
                                    runs.emplace_back(fake.get());
                                    run = std::move(fake);
                                    return run;
                                });
        // Nothing fires by itself: a wait is only stored here until advance() reaches its due
        // time. There is no way to cancel one, so waits of ended commands stay and do fire later,
        // which the tests use to show that they change nothing.
        service->setCommandScheduler([this](std::chrono::milliseconds delay, std::function<void()> action) {
            delays.push_back(delay);
            timers.push_back({nowMs + delay.count(), std::move(action)});
        });
        service->setPreflightBrowserCheck([this](const PlayingItem& item) {
            std::lock_guard lock(browserMutex);
            browserChecks.push_back(item);
            return browserAnswer;
        });
        // Started last, once the clock, the helper and the scheduler are all replaced, so that the
        // run never meets the real ones.
        service->start();
    }
    // A held read would keep the service's worker, and so its end, waiting.
    ~CommandBench() { reads.release(); }

    void feed(const QByteArray& payload, bool diff = false)
    {
        // A failed assertion in this helper leaves only the helper, not the test that called it.
        ASSERT_FALSE(streams.empty());
        // The newest stream is fed, so after a stop and a new start the bytes reach the new run.
        // With `diff` the payload holds just the changed fields, such as {"playing":false}, and
        // the rest of the shown item stays.
        streams.back()->feed(QByteArray(diff ? R"({"diff":true,"payload":)" : R"({"payload":)") + payload + "}\n");
    }

    // Moves the clock on and runs every wait that is due, in order.
    void advance(qint64 ms)
    {
        // The clock jumps the whole way before anything runs, so each action sees the final time
        // rather than its own due time.
        nowMs += ms;
        for (;;) {
            // Searched afresh from the beginning on each pass, because an action may schedule
            // another wait and so invalidate iterators. Waits that are due together run in the
            // order they were scheduled. A wait due at 3000 stays put at 2999 and runs at 3000.
            auto due = std::find_if(timers.begin(), timers.end(), [this](const Timer& t) { return t.due <= nowMs; });
            if (due == timers.end())
                return;
            // Taken out and erased before it is called, so an action that adds a wait doesn't
            // alter the list under a live iterator, and none runs twice.
            std::function<void()> action = std::move(due->action);
            timers.erase(due);
            action();
        }
    }

    // Waits for the preflight's report: a launch, or the end of the command.
    bool preflightAnswered(size_t launchesBefore = 0)
    {
        // For a second command in the same bench, pass the number of launches made before it; with
        // the default 0, the first command's launch would satisfy the wait at once.
        return waitUntil([&] { return launches.size() > launchesBefore || !service->commandPending(); });
    }

    // Null when nothing was launched, and also when the service has already deleted the latest
    // run, so callers have to check.
    CommandFakeRun* lastRun() const { return runs.empty() ? nullptr : runs.back().data(); }
};

// A music player's track, as the stream and the helper's "get" report it.
QByteArray commandTrack(const QString& title = QStringLiteral("Blue"), bool playing = true,
                        const QString& extra = QString())
{
    // `extra` lands right after the elapsed time and inside the object, so it must begin with a
    // comma, as in ,"album":"X". The title isn't escaped: a quote in it would break the JSON.
    return QStringLiteral(R"({"title":"%1","artist":"Band","bundleIdentifier":"spotify.desktop","playing":%2,)"
                          R"("duration":200,"elapsedTime":10%3})")
        .arg(title, playing ? QStringLiteral("true") : QStringLiteral("false"), extra)
        .toUtf8();
}

// The get, send and seek calls all carry the same leading flag, so the expectations below need to
// state only the words after it.
QStringList commandHelperWords(const QStringList& words)
{
    return QStringList{QStringLiteral("--media-helper")} + words;
}

} // namespace

// Follows a command from the request to the moment it is sent and awaits confirmation. Each case
// gets a fresh bench, because a command left pending would make the next request be ignored.
TEST(NowPlayingServiceCommand, EachNumberSendsItsWordsWithItsStatus)
{
    struct Case {
        const char* name;
        bool playing;
        // Toggle is settled from the shown state when the request is taken: a playing track gives
        // 1 and a paused one gives 0. Other numbers go to the helper unchanged.
        int command;
        QString send;
        QString status;
        // The playing state the stream must report to confirm the command. Track changes have
        // none.
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"toggle while playing pauses", true, NowPlayingService::toggle, "1", "Pausing…", false},
        {"toggle while paused resumes", false, NowPlayingService::toggle, "0", "Resuming…", true},
        {"play", false, NowPlayingService::play, "0", "Resuming…", true},
        {"pause", true, NowPlayingService::pause, "1", "Pausing…", false},
        {"next", true, NowPlayingService::nextTrack, "4", "Changing track…", std::nullopt},
        {"previous", true, NowPlayingService::previousTrack, "5", "Changing track…", std::nullopt},
        {"another number passes through", true, 7, "7", "Changing track…", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandBench bench;
        bench.feed(commandTrack(QStringLiteral("Blue"), c.playing));
        // The helper reports the same track as the stream did, so the preflight lets the command
        // through.
        bench.reads.answer(commandTrack(QStringLiteral("Blue"), c.playing));
        QSignalSpy requested(bench.service.get(), &NowPlayingService::commandRequested);
        bench.service->command(c.command);
        // Pending at once, before the helper answers.
        EXPECT_TRUE(bench.service->commandPending());
        EXPECT_EQ(bench.service->status(), c.status);
        ASSERT_EQ(requested.count(), 1);
        // The signal carries the number that is sent, so a toggle while playing announces 1 and
        // not the toggle value itself.
        EXPECT_EQ(requested.first().first().toInt(), c.send.toInt());
        ASSERT_TRUE(bench.preflightAnswered());
        ASSERT_EQ(bench.reads.arguments().size(), 1u);
        EXPECT_EQ(bench.reads.arguments().front(),
                  commandHelperWords({QStringLiteral("get"), QStringLiteral("--no-artwork")}));
        // An exact comparison is fine here, since 1.5 has an exact binary form and is only passed
        // along.
        EXPECT_EQ(bench.reads.timeouts().front(), 1.5);
        ASSERT_EQ(bench.launches.size(), 1u);
        EXPECT_EQ(bench.launches.front(), commandHelperWords({QStringLiteral("send"), c.send}));
        EXPECT_TRUE(bench.service->commandRunning());
        EXPECT_EQ(bench.service->expectedPlaying(), c.expected);
        EXPECT_EQ(bench.service->expectedSeek(), std::nullopt);
        // Exactly one wait was asked for, the three seconds allowed for the confirmation; the
        // preflight asks for none of its own.
        EXPECT_EQ(bench.delays, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});
        EXPECT_TRUE(bench.service->commandPending());
        EXPECT_EQ(bench.service->status(), c.status);
    }
}

// Each arrangement puts the service in a state that takes no requests. The test notes what can be
// observed, makes one request of each kind and expects the same values afterwards.
TEST(NowPlayingServiceCommand, RequestsAreIgnoredWhileAnythingIsPending)
{
    struct Case {
        const char* name;
        std::function<void(CommandBench&)> arrange;
    };
    const Case cases[] = {
        {"nothing playing", [](CommandBench&) {}},
        {"a command waits for its preflight",
         [](CommandBench& bench) {
             bench.feed(commandTrack());
             bench.reads.hold();
             bench.service->command(NowPlayingService::pause);
             // Waits for the read to begin, so that the number of reads noted below is settled and
             // can't grow because of this first command.
             ASSERT_TRUE(waitUntil([&] { return bench.reads.started() == 1; }));
         }},
        {"a command waits for its confirmation",
         [](CommandBench& bench) {
             bench.feed(commandTrack());
             bench.reads.answer(commandTrack());
             bench.service->command(NowPlayingService::pause);
             ASSERT_TRUE(bench.preflightAnswered());
             ASSERT_EQ(bench.launches.size(), 1u);
         }},
        {"a title-less gap is bridged",
         [](CommandBench& bench) {
             bench.feed(commandTrack());
             // An empty title from the same player doesn't clear the item at once; the service
             // bridges the gap, and requests are refused in the meantime.
             bench.feed(R"({"title":"","bundleIdentifier":"spotify.desktop","playing":true})");
             ASSERT_EQ(bench.service->status(), QStringLiteral("Reconnecting to music…"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandBench bench;
        c.arrange(bench);
        const QString status = bench.service->status();
        const bool pending = bench.service->commandPending();
        const int reads = bench.reads.started();
        const size_t launches = bench.launches.size();
        const QList<int> requested = bench.service->requestedCommands();
        // Created after the arrangement, so it counts only what the requests cause.
        QSignalSpy statuses(bench.service.get(), &NowPlayingService::statusChanged);
        const std::function<void()> requests[] = {
            [&] { bench.service->command(NowPlayingService::toggle); },
            [&] { bench.service->command(NowPlayingService::nextTrack); },
            [&] { bench.service->seekTo(0.5); },
            [&] { bench.service->seekToLyric(20); },
        };
        for (const auto& request : requests)
            request();
        EXPECT_EQ(bench.service->requestedCommands(), requested);
        EXPECT_EQ(statuses.count(), 0);
        EXPECT_EQ(bench.service->status(), status);
        EXPECT_EQ(bench.service->commandPending(), pending);
        // A request taken by mistake would reach the helper later, on the worker thread, so it is
        // given some time before the reads and launches are compared.
        testsupport::spinFor(20);
        EXPECT_EQ(bench.reads.started(), reads);
        EXPECT_EQ(bench.launches.size(), launches);
    }
}

// Before sending, the service reads the current item again and goes on only if it is still the
// same track from the same player. Title, artist and player decide; a different album doesn't
// matter.
TEST(NowPlayingServiceCommand, PreflightRefusesAnotherTrackOrAnUnreadableAnswer)
{
    const QByteArray same = commandTrack();
    // A reply padded with spaces to exactly `size` bytes.
    const auto padded = [&](qsizetype size) { return same + QByteArray(size - same.size(), ' '); };
    struct Case {
        const char* name;
        std::optional<QByteArray> reply;
        bool sent;
    };
    const Case cases[] = {
        {"same track", same, true},
        {"same track, other album", commandTrack(QStringLiteral("Blue"), true, QStringLiteral(R"(,"album":"X")")),
         true},
        {"no answer (failed, timed out)", std::nullopt, false},
        {"another title", commandTrack(QStringLiteral("Red")), false},
        {"another artist",
         QByteArray(R"({"title":"Blue","artist":"Other","bundleIdentifier":"spotify.desktop","playing":true})"),
         false},
        {"another player",
         QByteArray(R"({"title":"Blue","artist":"Band","bundleIdentifier":"vlc.desktop","playing":true})"), false},
        {"not a music source any more", commandTrack(QStringLiteral("Blue"), true, QStringLiteral(R"(,"isAdvertisement":true)")),
         false},
        {"not JSON", QByteArray("Blue by Band"), false},
        {"a stream line, not an item", QByteArray(R"({"payload":)") + same + "}", false},
        {"63,999 bytes", padded(63999), true},
        {"64,000 bytes", padded(64000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandBench bench;
        bench.feed(commandTrack());
        bench.reads.answer(c.reply);
        bench.service->command(NowPlayingService::pause);
        ASSERT_TRUE(bench.preflightAnswered());
        if (c.sent) {
            EXPECT_EQ(bench.launches.size(), 1u);
            EXPECT_TRUE(bench.service->commandPending());
            EXPECT_EQ(bench.service->status(), QStringLiteral("Pausing…"));
        } else {
            EXPECT_TRUE(bench.launches.empty());
            EXPECT_FALSE(bench.service->commandPending());
            // The various refusals end in the same message, whether the track differs, the reply
            // can't be read or no reply came.
            EXPECT_EQ(bench.service->status(),
                      QStringLiteral("The music source changed. Reconnect before trying again."));
            EXPECT_EQ(bench.service->expectedPlaying(), std::nullopt);
        }
    }
}

// The tab check is consulted only if the reply doesn't show by itself that it comes from a music
// page, and then nothing but an outright acceptance lets the command be sent.
TEST(NowPlayingServiceCommand, PreflightAsksTheBrowserOnlyWhenItsAnswerDecides)
{
    // A web player shown because its page is a music player's; the helper's
    // answer lacks the page, so only a tab check can vouch for it.
    const QByteArray shown = R"({"title":"Blue","artist":"Band","bundleIdentifier":"org.mpris.MediaPlayer2.chromium",)"
                             R"("contentItemIdentifier":"https://music.youtube.com/watch?v=1","playing":true})";
    const QByteArray withoutPage
        = R"({"title":"Blue","artist":"Band","bundleIdentifier":"org.mpris.MediaPlayer2.chromium","playing":true})";
    struct Case {
        const char* name;
        QByteArray reply;
        BrowserMusicCheck answer;
        bool asked;
        bool sent;
    };
    // In the first case the check would reject, yet the command is sent, which shows that a reply
    // with its page is accepted without the check's answer.
    const Case cases[] = {
        {"page still a music player", shown, BrowserMusicCheck::rejected, false, true},
        {"tab check accepts", withoutPage, BrowserMusicCheck::accepted, true, true},
        {"tab check rejects", withoutPage, BrowserMusicCheck::rejected, true, false},
        {"tab check undecided", withoutPage, BrowserMusicCheck::pending, true, false},
        {"browser may not be asked", withoutPage, BrowserMusicCheck::permissionRequired, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandBench bench;
        bench.browserAnswer = c.answer;
        bench.feed(shown);
        // Makes sure the page address alone was enough to show the item; without an item the
        // command would be ignored and the case would prove nothing.
        ASSERT_TRUE(bench.service->item());
        bench.reads.answer(c.reply);
        bench.service->command(NowPlayingService::pause);
        ASSERT_TRUE(bench.preflightAnswered());
        EXPECT_EQ(bench.launches.size(), c.sent ? 1u : 0u);
        // The list is filled under this mutex by the check, so it is read under it as well.
        std::lock_guard lock(bench.browserMutex);
        ASSERT_EQ(bench.browserChecks.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // The check has to receive the item from the helper's fresh reply, not the one on
            // display, because the displayed one still has its page.
            EXPECT_EQ(bench.browserChecks.front(), PlayingItem::fromJson(c.reply));
        }
    }
}

TEST(NowPlayingServiceCommand, TrackChangingDuringThePreflightEndsTheCommandUnsent)
{
    CommandBench bench;
    bench.feed(commandTrack());
    bench.reads.answer(commandTrack());
    bench.reads.hold();
    bench.service->command(NowPlayingService::pause);
    // The change below must arrive while the read is in progress, so the test waits until the
    // worker is inside it.
    ASSERT_TRUE(waitUntil([&] { return bench.reads.started() == 1; }));
    EXPECT_TRUE(bench.service->commandPending());
    // Same title and player, but another artist: a new track ends the
    // command at once, and the preflight that comes back afterwards still
    // showing the old track is dropped instead of sending.
    bench.feed(R"({"artist":"Other"})", true);
    EXPECT_FALSE(bench.service->commandPending());
    // A new track is not a failure, so the status returns to the connected text rather than to the
    // message for a refused preflight.
    EXPECT_EQ(bench.service->status(), NowPlayingService::connectedText());
    bench.reads.release();
    ASSERT_TRUE(bench.preflightAnswered());
    EXPECT_TRUE(bench.launches.empty());
    EXPECT_FALSE(bench.service->commandPending());
    EXPECT_EQ(bench.service->status(), NowPlayingService::connectedText());
}

// Two reads are involved: one from the stopped run, held until after the restart, and one from the
// new run. Only the second may lead to a send.
TEST(NowPlayingServiceCommand, APreflightOfAStoppedRunIsDropped)
{
    CommandBench bench;
    bench.feed(commandTrack());
    bench.reads.answer(commandTrack());
    bench.reads.hold();
    bench.service->command(NowPlayingService::pause);
    ASSERT_TRUE(waitUntil([&] { return bench.reads.started() == 1; }));
    bench.service->stop(false);
    EXPECT_FALSE(bench.service->commandPending());
    // The stop leaves the status as it was.
    EXPECT_EQ(bench.service->status(), QStringLiteral("Pausing…"));
    // Opens a new stream, which the feed below then uses, since feed() writes to the latest one.
    bench.service->start();
    bench.feed(commandTrack(QStringLiteral("Blue"), false));
    ASSERT_EQ(bench.service->status(), QStringLiteral("Connected to music"));
    // The next command's read runs after the old one, so once it is
    // answered the old answer has come back and been dropped.
    bench.reads.answer(commandTrack(QStringLiteral("Blue"), false));
    bench.service->command(NowPlayingService::toggle);
    // Frees both reads. Both return the reply set last, which names the track now shown, so the
    // old one can't be told apart by its content, only by the run it belongs to.
    bench.reads.release();
    ASSERT_TRUE(waitUntil([&] { return !bench.launches.empty(); }));
    // Leaves time for a second, unwanted launch to appear before the launches are counted.
    testsupport::spinFor(20);
    ASSERT_EQ(bench.launches.size(), 1u);
    // The words tell the two commands apart: the stopped pause would have sent 1, the toggle of a
    // paused track sends 0.
    EXPECT_EQ(bench.launches.front(), commandHelperWords({QStringLiteral("send"), QStringLiteral("0")}));
    EXPECT_EQ(bench.service->status(), QStringLiteral("Resuming…"));
}

// Covers the ways a sent command can end. A track change is over when the helper succeeds; a pause
// also needs the stream to report the new state, since success only means that the helper did its
// part.
TEST(NowPlayingServiceCommand, SentCommandEndsByTheHelperTheStreamOrTheTimeOut)
{
    struct Case {
        const char* name;
        int command;
        // Runs after the preflight, with the command sent, and has to bring it to its end.
        std::function<void(CommandBench&)> act;
        QString status;
    };
    // Builds a step that ends the helper with the given status. The step returns nothing, as the
    // ASSERT macros require.
    const auto exitWith = [](int status) {
        return [status](CommandBench& bench) {
            ASSERT_NE(bench.lastRun(), nullptr);
            bench.lastRun()->exit(status);
        };
    };
    const Case cases[] = {
        {"launch fails", NowPlayingService::pause, [](CommandBench&) {}, "Playback command failed"},
        {"helper refuses", NowPlayingService::pause, exitWith(1), "Player did not accept the command"},
        {"helper killed", NowPlayingService::nextTrack, exitWith(128 + 9), "Player did not accept the command"},
        {"next is done when the helper is", NowPlayingService::nextTrack, exitWith(0), "Connected to music"},
        {"pause confirmed by the stream",
         NowPlayingService::pause,
         [&](CommandBench& bench) {
             exitWith(0)(bench);
             // One millisecond before the limit, so the confirmation that follows is still in
             // time.
             bench.advance(2999);
             bench.feed(R"({"playing":false})", true);
         },
         "Connected to music"},
        {"pause confirmed before the helper ends", NowPlayingService::pause,
         [](CommandBench& bench) { bench.feed(R"({"playing":false})", true); }, "Connected to music"},
        {"another title ends it", NowPlayingService::pause,
         [](CommandBench& bench) { bench.feed(R"({"title":"Red"})", true); }, "Connected to music"},
        {"another player ends it", NowPlayingService::pause,
         [](CommandBench& bench) {
             // A complete item rather than a diff. Title and artist are the same, so the change of
             // player alone has to end the command.
             bench.feed(R"({"title":"Blue","artist":"Band","bundleIdentifier":"org.gnome.Rhythmbox3.desktop","playing":true})");
         },
         "Connected to music"},
        {"pause not confirmed in time",
         NowPlayingService::pause,
         [&](CommandBench& bench) {
             exitWith(0)(bench);
             // A report about the same track that doesn't mention pausing neither confirms the
             // command nor restarts its wait: the time-out still comes at 3000.
             bench.feed(R"({"elapsedTime":11})", true);
             bench.advance(2999);
             ASSERT_TRUE(bench.service->commandPending());
             ASSERT_EQ(bench.service->status(), QStringLiteral("Pausing…"));
             // 2999 + 1 reaches 3000, the moment the wait is due.
             bench.advance(1);
         },
         "Player did not confirm the change. Try its own controls."},
        {"a helper that never ends times out", NowPlayingService::nextTrack,
         [](CommandBench& bench) { bench.advance(3000); },
         "Player did not confirm the change. Try its own controls."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandBench bench;
        // The name also serves as the switch for this one case. Going through QByteArray compares
        // the text, where two plain pointers would compare addresses.
        bench.launchFails = QByteArray(c.name) == "launch fails";
        bench.feed(commandTrack());
        bench.reads.answer(commandTrack());
        bench.service->command(c.command);
        ASSERT_TRUE(bench.preflightAnswered());
        // Holds for the failed launch too, because the attempt is recorded before it fails.
        ASSERT_EQ(bench.launches.size(), 1u);
        const QUuid revision = bench.service->commandRevision();
        c.act(bench);
        EXPECT_FALSE(bench.service->commandPending());
        EXPECT_EQ(bench.service->status(), c.status);
        EXPECT_FALSE(bench.service->commandRunning());
        EXPECT_EQ(bench.service->expectedPlaying(), std::nullopt);
        // A failed launch ended the command before the revision was read.
        if (!bench.launchFails) {
            // The revision moves on when a command ends, so a result that still carries the old
            // one can be recognised as late.
            EXPECT_NE(bench.service->commandRevision(), revision);
        }
        // Whatever is still due later changes nothing.
        QSignalSpy statuses(bench.service.get(), &NowPlayingService::statusChanged);
        // Well past the three seconds, so a wait left over from the ended command fires now and
        // must be ignored.
        bench.advance(10'000);
        // The run may be gone already. If it still exists, its failing exit must not replace the
        // final status with a refusal.
        if (CommandFakeRun* run = bench.lastRun())
            run->exit(1);
        EXPECT_EQ(statuses.count(), 0);
        EXPECT_EQ(bench.service->status(), c.status);
    }
}

TEST(NowPlayingServiceCommand, TheNextCommandIsTakenOnceOneEnds)
{
    CommandBench bench;
    bench.feed(commandTrack());
    bench.reads.answer(commandTrack());
    bench.service->command(NowPlayingService::nextTrack);
    ASSERT_TRUE(bench.preflightAnswered());
    bench.lastRun()->exit(0);
    ASSERT_FALSE(bench.service->commandPending());
    bench.service->command(NowPlayingService::toggle);
    // One launch has been made already, so the wait is for a second one.
    ASSERT_TRUE(bench.preflightAnswered(1));
    ASSERT_EQ(bench.launches.size(), 2u);
    // Skipping didn't change the shown state, so the track still counts as playing and the toggle
    // becomes a pause.
    EXPECT_EQ(bench.launches.back(), commandHelperWords({QStringLiteral("send"), QStringLiteral("1")}));
    EXPECT_EQ(bench.service->requestedCommands(), (QList<int>{4, 1}));
}

TEST(NowPlayingServiceCommand, StopEndsASentCommandWithoutAMessage)
{
    CommandBench bench;
    bench.feed(commandTrack());
    bench.reads.answer(commandTrack());
    bench.service->command(NowPlayingService::pause);
    ASSERT_TRUE(bench.preflightAnswered());
    ASSERT_TRUE(bench.service->commandRunning());
    // The stop may delete the run, so the test keeps a pointer that turns null in that case.
    QPointer<CommandFakeRun> run = bench.lastRun();
    bench.service->stop(false);
    EXPECT_FALSE(bench.service->commandPending());
    EXPECT_FALSE(bench.service->commandRunning());
    EXPECT_EQ(bench.service->expectedPlaying(), std::nullopt);
    // The stop leaves the status to whoever comes next.
    EXPECT_EQ(bench.service->status(), QStringLiteral("Pausing…"));
    QSignalSpy statuses(bench.service.get(), &NowPlayingService::statusChanged);
    // The stored wait of the stopped command comes due here and must not report a time-out.
    bench.advance(3000);
    if (run)
        run->exit(0);
    EXPECT_EQ(statuses.count(), 0);
    EXPECT_FALSE(bench.service->commandPending());
}

TEST(NowPlayingServiceCommand, SeekArithmetic)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Position {
        double fraction;
        double duration;
        std::optional<qint64> expected;
    };
    // The fraction is held to 0..1, multiplied by the duration in seconds and turned into whole
    // microseconds: 1.7 of 200 s becomes 1 × 200 × 1,000,000 = 200,000,000. A fraction that isn't
    // finite gives nothing instead of being clamped, and the duration must be above zero and below
    // 1e9 seconds.
    const Position positions[] = {
        {0.5, 200, 100'000'000},
        {-0.2, 200, 0},
        {1.7, 200, 200'000'000},
        {0.25, 0.000001, 0},         // 0.25 µs rounds down
        {0.5, 0.000001, 1},          // half a microsecond rounds away from zero
        {1.0 / 3.0, 1, 333'333},
        {nan, 200, std::nullopt},
        {inf, 200, std::nullopt},
        {0.5, 0, std::nullopt},
        {0.5, -10, std::nullopt},
        {0.5, nan, std::nullopt},
        {0.5, 1e9, std::nullopt},
        {1.0, 999'999'999, 999'999'999'000'000},
    };
    for (const Position& p : positions)
        EXPECT_EQ(NowPlayingService::seekPosition(p.fraction, p.duration), p.expected)
            << p.fraction << " of " << p.duration;

    struct Lyric {
        double time;
        double duration;
        std::optional<double> expected;
    };
    // The fraction is time over duration, so 30 of 120 s gives 0.25. The start is allowed but the
    // end is not: 120 of 120 gives nothing, while seekPosition() does accept a fraction of 1.
    const Lyric lyrics[] = {
        {30, 120, 0.25}, {0, 120, 0.0},          {120, 120, std::nullopt}, {130, 120, std::nullopt},
        {-1, 120, std::nullopt}, {nan, 120, std::nullopt}, {10, 0, std::nullopt},  {10, inf, std::nullopt},
    };
    for (const Lyric& l : lyrics)
        EXPECT_EQ(NowPlayingService::lyricSeekFraction(l.time, l.duration), l.expected)
            << l.time << " of " << l.duration;
}

// A seek goes through the same preflight as the other commands but is confirmed by position: the
// stream has to report a time close to the target before the three seconds are over.
TEST(NowPlayingServiceCommand, SeekSendsMicrosecondsAndIsConfirmedNearTheTarget)
{
    struct Case {
        const char* name;
        QByteArray track; // the displayed item's duration part
        std::function<void(NowPlayingService&)> ask;
        std::optional<QString> position; // none: nothing is sent
        std::optional<double> reported;  // the stream's next position
        bool confirmed;
    };
    const auto fraction = [](double f) { return [f](NowPlayingService& s) { s.seekTo(f); }; };
    const auto lyric = [](double t) { return [t](NowPlayingService& s) { s.seekToLyric(t); }; };
    const QByteArray track200 = R"("duration":200)";
    const QByteArray track120 = R"("duration":120)";
    // For a target of 100 s, a report of 98.5 is near enough and 97 is not, so the tolerance lies
    // somewhere from 1.5 s to below 3 s. A fraction out of range is clamped and sent, whereas a
    // lyric time out of range sends nothing.
    const Case cases[] = {
        {"half of 200 s, 1.5 s off", track200, fraction(0.5), QStringLiteral("100000000"), 98.5, true},
        {"half of 200 s, 3 s off", track200, fraction(0.5), QStringLiteral("100000000"), 97.0, false},
        {"below the start", track200, fraction(-0.2), QStringLiteral("0"), 0.5, true},
        {"past the end", track200, fraction(1.7), QStringLiteral("200000000"), 199.0, true},
        {"not a number", track200, fraction(std::nan("")), std::nullopt, std::nullopt, false},
        {"no duration", QByteArray(R"("album":"A")"), fraction(0.5), std::nullopt, std::nullopt, false},
        {"zero duration", QByteArray(R"("duration":0)"), fraction(0.5), std::nullopt, std::nullopt, false},
        {"endless duration", QByteArray(R"("duration":1000000000)"), fraction(0.5), std::nullopt, std::nullopt, false},
        {"lyric at 30 of 120 s", track120, lyric(30), QStringLiteral("30000000"), 30.2, true},
        {"lyric at the end", track120, lyric(120), std::nullopt, std::nullopt, false},
        {"lyric before the start", track120, lyric(-1), std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandBench bench;
        const QByteArray item
            = R"({"title":"Blue","artist":"Band","bundleIdentifier":"spotify.desktop","playing":true,)" + c.track + "}";
        // The same item serves the stream and the helper, so the preflight always matches and only
        // the seek values decide.
        bench.feed(item);
        bench.reads.answer(item);
        c.ask(*bench.service);
        if (!c.position) {
            EXPECT_FALSE(bench.service->commandPending());
            testsupport::spinFor(10);
            // A seek without a usable position is turned down before the helper is asked at all,
            // and the status stays as it was.
            EXPECT_EQ(bench.reads.started(), 0);
            EXPECT_TRUE(bench.launches.empty());
            EXPECT_EQ(bench.service->status(), QStringLiteral("Connected to music"));
            continue;
        }
        EXPECT_EQ(bench.service->status(), QStringLiteral("Seeking…"));
        ASSERT_TRUE(bench.preflightAnswered());
        ASSERT_EQ(bench.launches.size(), 1u);
        EXPECT_EQ(bench.launches.front(), commandHelperWords({QStringLiteral("seek"), *c.position}));
        // The helper gets microseconds while the service keeps its target in seconds: 100000000 /
        // 1e6 = 100, the unit in which the stream reports positions.
        EXPECT_EQ(bench.service->expectedSeek(), c.position->toDouble() / 1e6);
        EXPECT_EQ(bench.service->expectedPlaying(), std::nullopt);
        // The helper's success alone does not end a seek.
        bench.lastRun()->exit(0);
        EXPECT_TRUE(bench.service->commandPending());
        // The bench's clock hasn't moved since the seek was sent, so the reported position is
        // compared with the target without any playing time in between.
        bench.feed(QStringLiteral(R"({"elapsedTime":%1})").arg(*c.reported).toUtf8(), true);
        EXPECT_EQ(bench.service->commandPending(), !c.confirmed);
        // Brings the unconfirmed seeks to their time-out. For the confirmed ones the wait fires
        // too and must leave the status alone.
        bench.advance(3000);
        EXPECT_EQ(bench.service->status(), c.confirmed
                                               ? QStringLiteral("Connected to music")
                                               : QStringLiteral("Player did not confirm the change. Try its own controls."));
    }
}

TEST(NowPlayingServiceCommand, WithoutAHelperNothingIsPending)
{
    // The default service of a program that installed no helper.
    NowPlayingService service;
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.playing = true;
    item.duration = 100;
    service.setItem(item);
    QSignalSpy statuses(&service, &NowPlayingService::statusChanged);
    service.command(NowPlayingService::toggle);
    service.seekTo(0.5);
    // The toggle is still recorded, as the pause it stands for while the item plays, though
    // nothing can be sent. The seek leaves no entry in this list.
    EXPECT_EQ(service.requestedCommands(), QList<int>{NowPlayingService::pause});
    EXPECT_FALSE(service.commandPending());
    EXPECT_EQ(statuses.count(), 0);
    // Setting an item directly doesn't touch the status, which keeps its initial text.
    EXPECT_EQ(service.status(), QStringLiteral("Nothing playing"));
    EXPECT_EQ(service.expectedPlaying(), std::nullopt);
}

TEST(NowPlayingServiceCommand, ArtworkAndPendingPublishOnlyRealChanges)
{
    NowPlayingService service;
    EXPECT_TRUE(service.artwork().isNull());
    QSignalSpy artwork(&service, &NowPlayingService::artworkChanged);
    QSignalSpy pending(&service, &NowPlayingService::commandPendingChanged);

    // There is no artwork yet, so setting an empty image is no change and must not be announced.
    service.setArtwork(QImage());
    EXPECT_EQ(artwork.count(), 0);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    service.setArtwork(red);
    service.setArtwork(red);
    EXPECT_EQ(artwork.count(), 1);
    EXPECT_EQ(service.artwork().pixelColor(1, 1), QColor(Qt::red));
    service.setArtwork(QImage());
    // Only going from none to red and from red to none counts; the repeated red image added
    // nothing.
    EXPECT_EQ(artwork.count(), 2);
    EXPECT_TRUE(service.artwork().isNull());

    // False is the initial value, so this isn't announced, and of the two calls with true below
    // only the first one is.
    service.setCommandPending(false);
    EXPECT_EQ(pending.count(), 0);
    service.setCommandPending(true);
    service.setCommandPending(true);
    EXPECT_EQ(pending.count(), 1);
    EXPECT_TRUE(service.commandPending());
}
