// The now-playing service's decision over each candidate: music players pass,
// other players are excluded, a browser's player waits for the browser's
// check (run off the main thread, its answer dropped once stale), checks are
// repeated at a paced rate, a confirmed source holds a lease, and the
// watchdog, discovery and recovery reads feed snapshots back. Time is
// virtual: the test moves the clock and fires the service's waits.
#include "music/NowPlayingService.h"

#include "platform/memory/MemoryWorkspace.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

const QString chromeBus = QStringLiteral("org.mpris.MediaPlayer2.chromium");
const QString chromeEntry = QStringLiteral("google-chrome.desktop");

// One stream payload.
struct Track {
    QJsonObject fields;

    static Track music(const QString& title)
    {
        return Track{QJsonObject{{"title", title},
                                 {"artist", "Band"},
                                 {"bundleIdentifier", "spotify.desktop"},
                                 {"playing", true}}};
    }
    // A player of Chrome, process 4242.
    static Track browser(const QString& title, qint64 pid = 4242)
    {
        return Track{QJsonObject{{"title", title},
                                 {"artist", "Band"},
                                 {"bundleIdentifier", chromeBus},
                                 {"parentApplicationBundleIdentifier", chromeEntry},
                                 {"processIdentifier", pid},
                                 {"playing", true}}};
    }
    Track with(const char* key, const QJsonValue& value) const
    {
        Track copy = *this;
        if (value.isUndefined())
            copy.fields.remove(QLatin1String(key));
        else
            copy.fields.insert(QLatin1String(key), value);
        return copy;
    }
    Track without(const char* key) const { return with(key, QJsonValue(QJsonValue::Undefined)); }
    PlayingItem item() const { return *PlayingItem::fromJson(fields); }
    QByteArray line() const
    {
        return QByteArray(R"({"payload":)") + QJsonDocument(fields).toJson(QJsonDocument::Compact) + "}\n";
    }
};

// A stream run fed by the test.
class CandidateRun final : public NowPlayingStreamRun {
public:
    void feed(const QByteArray& bytes) { emit output(bytes); }
    void finish() { emit ended(); }
};

// The browser check the service runs on its pool: answers by call number,
// and can hold one call until the test opens the gate.
struct CandidateVerifier {
    std::function<BrowserMusicCheck(int call)> answer = [](int) { return BrowserMusicCheck::rejected; };
    int gatedCall = -1;
    QSemaphore gate;
    std::atomic<int> calls{0};
    std::atomic<int> returned{0};
    std::mutex mutex;
    std::vector<QString> titles;

    BrowserMusicVerify verify()
    {
        return [this](const PlayingItem& item) {
            const int call = calls++;
            {
                std::lock_guard lock(mutex);
                titles.push_back(item.title.value_or(QString()));
            }
            if (call == gatedCall)
                gate.acquire();
            const BrowserMusicCheck result = answer(call);
            ++returned;
            return result;
        };
    }
};

// The snapshot reader: answers at once from a script of answers (none when
// it runs out), or keeps the replies for the test to answer.
struct CandidateReader {
    bool holdReplies = false;
    std::vector<std::optional<PlayingItem>> answers;
    std::vector<NowPlayingService::SnapshotReply> held;
    std::vector<double> readTimes; // seconds since the rig's start
    std::function<double()> elapsed;

    NowPlayingService::MetadataReader reader()
    {
        return [this](NowPlayingService::SnapshotReply reply) {
            readTimes.push_back(elapsed());
            if (holdReplies) {
                held.push_back(std::move(reply));
                return;
            }
            std::optional<PlayingItem> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.erase(answers.begin());
            }
            reply(answer);
        };
    }
};

struct CandidateRig {
    QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
    QDateTime clock = start;
    struct Pending {
        QDateTime due;
        quint64 order;
        std::function<void()> fire;
    };
    std::vector<Pending> waits;
    quint64 order = 0;
    std::vector<QPointer<CandidateRun>> runs;
    CandidateVerifier verifier;
    CandidateReader reader;
    MemoryWorkspace workspace;
    std::unique_ptr<NowPlayingService> service;

    explicit CandidateRig(bool injectReader = true,
                          const QString& helper = QStringLiteral("/nonexistent/pierlane-helper"))
    {
        service = std::make_unique<NowPlayingService>(
            [helper] { return helper; },
            [this](const QString&, const QStringList&) -> std::unique_ptr<NowPlayingStreamRun> {
                auto run = std::make_unique<CandidateRun>();
                runs.emplace_back(run.get());
                return run;
            });
        service->setClock([this] { return clock; });
        service->setWait([this](double seconds, std::function<void()> fire) {
            waits.push_back({clock.addMSecs(qint64(std::llround(seconds * 1000))), order++, std::move(fire)});
        });
        service->setVerifyBrowser(verifier.verify());
        reader.elapsed = [this] { return elapsed(); };
        if (injectReader)
            service->setRefreshMetadata(reader.reader());
        service->setWorkspace(&workspace);
        service->start();
    }

    double elapsed() const { return start.msecsTo(clock) / 1000.0; }
    CandidateRun* run() const { return runs.empty() ? nullptr : runs.back().data(); }
    void feed(const Track& track) { run()->feed(track.line()); }

    // Lets a running check report back.
    void settle() { ASSERT_TRUE(waitUntil([this] { return !service->browserCheckRunning(); })); }

    // Moves the clock on by `seconds`, firing every wait that falls due in
    // order and letting each check that starts report before the next.
    void advance(double seconds)
    {
        const QDateTime target = clock.addMSecs(qint64(std::llround(seconds * 1000)));
        for (;;) {
            settle();
            auto next = waits.end();
            for (auto it = waits.begin(); it != waits.end(); ++it) {
                if (it->due <= target
                    && (next == waits.end() || it->due < next->due
                        || (it->due == next->due && it->order < next->order)))
                    next = it;
            }
            if (next == waits.end())
                break;
            Pending pending = std::move(*next);
            waits.erase(next);
            clock = std::max(clock, pending.due);
            pending.fire();
        }
        clock = target;
        settle();
    }
    void advanceTo(double secondsSinceStart) { advance(secondsSinceStart - elapsed()); }

    std::optional<QString> title() const
    {
        return service->item() ? service->item()->title : std::nullopt;
    }
};

// The display and status while a first check of an unproven browser source
// runs, and after each answer.
TEST(NowPlayingCandidate, DecisionOverOneCandidate)
{
    struct Case {
        const char* name;
        Track track;
        std::optional<BrowserMusicCheck> answer; // none: no check may run
        std::optional<QString> title;            // shown afterwards
        QString status;
        bool leased;
    };
    const Track browser = Track::browser("Song");
    const Case cases[] = {
        {"music app passes at once", Track::music("Blue"), std::nullopt, "Blue", "Connected to music", false},
        {"general player excluded",
         Track{QJsonObject{{"title", "Clip"}, {"bundleIdentifier", "org.mpris.MediaPlayer2.mpv"}, {"playing", true}}},
         std::nullopt, std::nullopt, "Music sources only · other audio ignored", false},
        {"music media type passes",
         Track{QJsonObject{{"title", "Tune"},
                           {"bundleIdentifier", "org.mpris.MediaPlayer2.mpv"},
                           {"mediaType", "MRMediaRemoteMediaTypeMusic"}}},
         std::nullopt, "Tune", "Connected to music", false},
        {"browser advertisement excluded", browser.with("isAdvertisement", true), std::nullopt, std::nullopt,
         "Music sources only · other audio ignored", false},
        {"browser video address excluded", browser.with("contentItemIdentifier", "https://www.youtube.com/watch?v=1"),
         std::nullopt, std::nullopt, "Music sources only · other audio ignored", false},
        {"browser music address passes and leases",
         browser.with("contentItemIdentifier", "https://music.youtube.com/watch?v=1"), std::nullopt, "Song",
         "Connected to music", true},
        {"browser accepted", browser, BrowserMusicCheck::accepted, "Song", "Connected to music", true},
        {"browser rejected", browser, BrowserMusicCheck::rejected, std::nullopt,
         "Music sources only · other audio ignored", false},
        {"browser needs permission", browser, BrowserMusicCheck::permissionRequired, std::nullopt,
         "Connect browser access in Permissions", false},
        {"browser pending", browser, BrowserMusicCheck::pending, std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.verifier.gatedCall = 0;
        rig.verifier.answer = [&c](int) { return c.answer.value_or(BrowserMusicCheck::rejected); };
        rig.feed(c.track);
        if (c.answer) {
            // Held while the check runs: nothing shown, controls wait.
            ASSERT_TRUE(rig.service->browserCheckRunning());
            EXPECT_FALSE(rig.service->item());
            EXPECT_EQ(rig.service->status(), QString());
            EXPECT_TRUE(rig.service->commandPending());
            rig.verifier.gate.release();
            rig.settle();
        } else {
            EXPECT_FALSE(rig.service->browserCheckRunning());
        }
        EXPECT_EQ(rig.verifier.calls.load(), c.answer ? 1 : 0);
        EXPECT_EQ(rig.title(), c.title);
        EXPECT_EQ(rig.service->status(), c.status);
        EXPECT_FALSE(rig.service->commandPending());
        EXPECT_EQ(rig.service->verifiedBrowser().has_value(), c.leased);
        if (c.leased) {
            EXPECT_EQ(rig.service->verifiedUntil(), rig.clock.addSecs(60));
        }
    }
}

TEST(NowPlayingCandidate, ANewIdentityEndsAPendingCommand)
{
    CandidateRig rig;
    rig.feed(Track::music("Blue"));
    rig.service->setCommandPending(true);
    rig.feed(Track::music("Green"));
    EXPECT_FALSE(rig.service->commandPending());
    EXPECT_EQ(rig.title(), QStringLiteral("Green"));
    EXPECT_EQ(rig.service->status(), "Connected to music");
}

// A check that gives no acceptance is repeated 0.25, 0.75 and 1.5 s after
// its first three answers, never later than the recheck interval, then at
// that interval; each repeat reads a snapshot first.
TEST(NowPlayingCandidate, RepeatsArePacedAndCapped)
{
    struct Case {
        const char* name;
        BrowserMusicCheck answer;
        double recheck;
        std::vector<double> gaps;
    };
    const Case cases[] = {
        {"pending", BrowserMusicCheck::pending, 5, {0.25, 0.75, 1.5, 5, 5}},
        {"rejected", BrowserMusicCheck::rejected, 5, {0.25, 0.75, 1.5, 5}},
        {"capped by a short interval", BrowserMusicCheck::pending, 0.5, {0.25, 0.5, 0.5, 0.5}},
        {"permission is asked at the interval", BrowserMusicCheck::permissionRequired, 5, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.service->setBrowserRecheckInterval(c.recheck);
        rig.verifier.answer = [&c](int) { return c.answer; };
        rig.feed(Track::browser("Song"));
        rig.settle();
        ASSERT_EQ(rig.verifier.calls.load(), 1);
        int calls = 1;
        for (double gap : c.gaps) {
            const std::size_t reads = rig.reader.readTimes.size();
            rig.advance(gap - 0.01);
            EXPECT_EQ(rig.verifier.calls.load(), calls) << "early at gap " << gap;
            rig.advance(0.01);
            EXPECT_EQ(rig.verifier.calls.load(), ++calls) << "missing at gap " << gap;
            EXPECT_EQ(rig.reader.readTimes.size(), reads + 1);
            EXPECT_FALSE(rig.service->item());
        }
    }
}

// The answer of a check whose source, track or run has gone by is dropped.
TEST(NowPlayingCandidate, StaleCheckAnswersAreDropped)
{
    struct Case {
        const char* name;
        std::function<void(CandidateRig&)> overtake;
        std::optional<QString> title;
        int calls;
    };
    const Case cases[] = {
        {"stopped", [](CandidateRig& rig) { rig.service->stop(false); }, std::nullopt, 1},
        {"stream ended", [](CandidateRig& rig) { rig.run()->finish(); }, std::nullopt, 1},
        // The new track is checked on its own and shown by its own answer.
        {"new track of the same browser", [](CandidateRig& rig) { rig.feed(Track::browser("Other")); }, "Other", 2},
        {"music app took over", [](CandidateRig& rig) { rig.feed(Track::music("Blue")); }, "Blue", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.verifier.gatedCall = 0;
        rig.verifier.answer = [](int) { return BrowserMusicCheck::accepted; };
        rig.feed(Track::browser("Song"));
        ASSERT_TRUE(rig.service->browserCheckRunning());
        c.overtake(rig);
        rig.verifier.gate.release();
        ASSERT_TRUE(waitUntil([&] { return rig.verifier.returned.load() == c.calls; }));
        rig.settle();
        testsupport::spinFor(20);
        EXPECT_EQ(rig.title(), c.title);
        EXPECT_FALSE(rig.service->verifiedBrowser() && rig.service->verifiedBrowser()->title == "Song");
    }
}

// Later items of a leased source are shown at once; a source of another
// browser process is not covered and starts over.
TEST(NowPlayingCandidate, LeaseCoversTheSameBrowserSourceOnly)
{
    struct Case {
        const char* name;
        Track next;
        bool shownAtOnce;
        bool leaseKept;
    };
    const Case cases[] = {
        {"next track of the same source", Track::browser("Next"), true, true},
        {"other process of the browser", Track::browser("Next", 5151), false, false},
        {"other browser", Track::browser("Next").with("bundleIdentifier", "org.mpris.MediaPlayer2.firefox")
                              .without("parentApplicationBundleIdentifier"),
         false, false},
        {"advertisement of the same source", Track::browser("Ad").with("isAdvertisement", true), false, false},
        {"video address of the same source",
         Track::browser("Clip").with("contentItemIdentifier", "https://www.youtube.com/watch?v=2"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.verifier.answer = [](int call) { return call == 0 ? BrowserMusicCheck::accepted : BrowserMusicCheck::pending; };
        rig.feed(Track::browser("Song"));
        rig.settle();
        ASSERT_EQ(rig.title(), QStringLiteral("Song"));
        rig.verifier.gatedCall = rig.verifier.calls.load();
        rig.feed(c.next);
        EXPECT_EQ(rig.service->verifiedBrowser().has_value(), c.leaseKept);
        if (c.shownAtOnce) {
            EXPECT_EQ(rig.title(), c.next.item().title);
            EXPECT_FALSE(rig.service->commandPending());
            EXPECT_EQ(rig.service->status(), "Connected to music");
        } else {
            EXPECT_FALSE(rig.service->item());
        }
        rig.verifier.gate.release();
        rig.settle();
        if (c.shownAtOnce) {
            // A pending answer does not take back what the lease shows.
            EXPECT_EQ(rig.title(), c.next.item().title);
        }
    }
}

// An update of the same track whose content identifier conflicts with the
// last one counts as a new source: its acceptance starts over and the browser
// is asked again (the lease still shows it meanwhile).
TEST(NowPlayingCandidate, ConflictingContentIdentifierStartsOver)
{
    struct Case {
        const char* name;
        Track next;
        int calls;
    };
    const Track first = Track::browser("Song").with("contentItemIdentifier", "track-1");
    const Case cases[] = {
        {"same identifier", first.with("elapsedTime", 30), 1},
        {"identifier gone", first.without("contentItemIdentifier"), 1},
        {"empty identifier", first.with("contentItemIdentifier", ""), 1},
        {"other identifier", first.with("contentItemIdentifier", "track-2"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.verifier.answer = [](int) { return BrowserMusicCheck::accepted; };
        rig.feed(first);
        rig.settle();
        ASSERT_EQ(rig.title(), QStringLiteral("Song"));
        rig.feed(c.next);
        EXPECT_EQ(rig.title(), QStringLiteral("Song"));
        EXPECT_FALSE(rig.service->commandPending());
        rig.settle();
        EXPECT_EQ(rig.verifier.calls.load(), c.calls);
        EXPECT_EQ(rig.service->item()->contentItemIdentifier, c.next.item().contentItemIdentifier);
    }
}

// With a 60-second lease the source is re-read and checked again after 45
// seconds; the new acceptance restarts both timers.
TEST(NowPlayingCandidate, LeaseIsRefreshedAndRenewed)
{
    CandidateRig rig;
    rig.verifier.answer = [](int) { return BrowserMusicCheck::accepted; };
    rig.feed(Track::browser("Song"));
    rig.settle();
    ASSERT_EQ(rig.verifier.calls.load(), 1);
    rig.advanceTo(44.99);
    EXPECT_EQ(rig.verifier.calls.load(), 1);
    EXPECT_TRUE(rig.reader.readTimes.empty());
    rig.advanceTo(45);
    EXPECT_EQ(rig.reader.readTimes, std::vector<double>{45});
    EXPECT_EQ(rig.verifier.calls.load(), 2);
    // A check of a trusted source leaves the controls alone.
    EXPECT_FALSE(rig.service->commandPending());
    EXPECT_EQ(rig.service->verifiedUntil(), rig.start.addSecs(105));
    // The first lease's end passes without effect.
    rig.advanceTo(89.99);
    EXPECT_EQ(rig.verifier.calls.load(), 2);
    EXPECT_EQ(rig.title(), QStringLiteral("Song"));
    rig.advanceTo(90);
    EXPECT_EQ(rig.verifier.calls.load(), 3);
}

// A source shown only through its lease disappears when the lease ends and
// is checked afresh at once; one the check accepted stays while it is
// checked again.
TEST(NowPlayingCandidate, LeaseExpiryRechecks)
{
    struct Case {
        const char* name;
        bool acceptedByCheck;
        std::optional<QString> titleAfterExpiry;
    };
    const Case cases[] = {
        {"lease from a music address", false, std::nullopt},
        {"lease from an accepted check", true, "Next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.service->setBrowserLeaseDuration(20);
        rig.verifier.answer = [&c](int call) {
            return call == 0 && c.acceptedByCheck ? BrowserMusicCheck::accepted : BrowserMusicCheck::pending;
        };
        if (c.acceptedByCheck) {
            rig.feed(Track::browser("Next"));
        } else {
            rig.feed(Track::browser("Song").with("contentItemIdentifier", "https://music.youtube.com/watch?v=1"));
            // The next track has no music address: only the lease vouches.
            rig.feed(Track::browser("Next"));
        }
        rig.settle();
        ASSERT_EQ(rig.title(), QStringLiteral("Next"));
        rig.advanceTo(19.9);
        EXPECT_EQ(rig.title(), QStringLiteral("Next"));
        const int before = rig.verifier.calls.load();
        rig.verifier.gatedCall = -1;
        rig.advanceTo(20);
        EXPECT_FALSE(rig.service->verifiedBrowser());
        EXPECT_GT(rig.verifier.calls.load(), before);
        EXPECT_EQ(rig.title(), c.titleAfterExpiry);
    }
}

// While the next track of a shown browser source is checked, the shown
// track stays, frozen, for up to 3 seconds.
TEST(NowPlayingCandidate, TransitionHoldsThePreviousTrack)
{
    struct Case {
        const char* name;
        BrowserMusicCheck answer;
        std::optional<QString> titleAfterAnswer;
    };
    const Case cases[] = {
        {"accepted", BrowserMusicCheck::accepted, "Next"},
        {"pending keeps holding", BrowserMusicCheck::pending, "Song"},
        {"rejected", BrowserMusicCheck::rejected, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.service->setBrowserLeaseDuration(8);
        const QString at = rig.start.toString(Qt::ISODate);
        // Accepted once; after that every check stays undecided, so the
        // source stays shown through its acceptance but loses its lease.
        rig.verifier.answer = [](int call) { return call == 0 ? BrowserMusicCheck::accepted : BrowserMusicCheck::pending; };
        rig.feed(Track::browser("Song")
                     .with("duration", 200)
                     .with("elapsedTime", 10)
                     .with("timestamp", at)
                     .with("playbackRate", 1));
        rig.settle();
        rig.advanceTo(9);
        ASSERT_FALSE(rig.service->verifiedBrowser());
        ASSERT_EQ(rig.title(), QStringLiteral("Song"));

        const int call = rig.verifier.calls.load();
        rig.verifier.gatedCall = call;
        rig.verifier.answer = [call, &c](int n) { return n == call ? c.answer : BrowserMusicCheck::pending; };
        rig.feed(Track::browser("Next"));
        ASSERT_TRUE(rig.service->item());
        EXPECT_EQ(rig.title(), QStringLiteral("Song"));
        EXPECT_TRUE(rig.service->browserTransitionHeld());
        EXPECT_DOUBLE_EQ(*rig.service->item()->elapsedTime, 19.0);
        EXPECT_FALSE(rig.service->item()->timestamp);
        EXPECT_FALSE(rig.service->item()->playbackRate);
        EXPECT_FALSE(rig.service->item()->playing);
        EXPECT_TRUE(rig.service->commandPending());
        EXPECT_EQ(rig.service->status(), QString());
        rig.verifier.gate.release();
        rig.settle();
        EXPECT_EQ(rig.title(), c.titleAfterAnswer);
        if (c.answer == BrowserMusicCheck::pending) {
            // The hold ends 3 seconds after it began, whatever the repeats.
            rig.advanceTo(11.99);
            EXPECT_EQ(rig.title(), QStringLiteral("Song"));
            rig.advanceTo(12);
            EXPECT_FALSE(rig.service->item());
            EXPECT_FALSE(rig.service->browserTransitionHeld());
        }
    }
}

// A browser that briefly reports nothing while still playing keeps its
// lease; a paused one does not.
TEST(NowPlayingCandidate, EmptyUpdateKeepsTheLeaseOnlyWhilePlaying)
{
    struct Case {
        const char* name;
        Track gap;
        bool leaseKept;
    };
    const Track source = Track::browser("Song").with("contentItemIdentifier", "https://music.youtube.com/watch?v=1");
    const Case cases[] = {
        {"playing", Track::browser("").without("title").with("artist", "Other"), true},
        {"paused", Track::browser("").without("title").with("artist", "Other").with("playing", false), false},
        {"halted", Track::browser("").without("title").with("artist", "Other").with("playbackRate", 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.verifier.gatedCall = 0;
        rig.feed(source);
        ASSERT_TRUE(rig.service->verifiedBrowser());
        rig.feed(c.gap);
        EXPECT_FALSE(rig.service->item());
        EXPECT_EQ(rig.service->verifiedBrowser().has_value(), c.leaseKept);
        // The next track of the source: shown at once only under the lease.
        rig.feed(Track::browser("Next"));
        EXPECT_EQ(rig.service->item().has_value(), c.leaseKept);
        EXPECT_EQ(rig.service->commandPending(), !c.leaseKept);
        rig.verifier.gate.release();
        rig.settle();
    }
}

// The watchdog reads every 3 seconds while a browser runs; while a
// dedicated player plays and no browser is in front, only every 12.
TEST(NowPlayingCandidate, WatchdogReadsWhileABrowserRuns)
{
    struct Case {
        const char* name;
        bool browserRuns;
        bool browserInFront;
        std::optional<Track> observed;
        std::vector<double> reads;
    };
    const Case cases[] = {
        {"no browser", false, false, std::nullopt, {}},
        {"browser, nothing playing", true, false, std::nullopt, {3, 6, 9, 12}},
        {"browser behind a playing player", true, false, Track::music("Blue"), {12}},
        {"browser in front of a playing player", true, true, Track::music("Blue"), {3, 6, 9, 12}},
        {"browser behind a paused player", true, false, Track::music("Blue").with("playing", false), {3, 6, 9, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        auto text = MemoryWorkspaceApplication::make(10, "Editor", "/usr/share/applications/editor.desktop",
                                                     "org.gnome.TextEditor.desktop");
        auto firefox = MemoryWorkspaceApplication::make(11, "Firefox", "/usr/share/applications/firefox-esr.desktop",
                                                        "firefox-esr.desktop");
        rig.workspace.applications = {text};
        if (c.browserRuns)
            rig.workspace.applications.append(firefox);
        rig.workspace.frontmost = c.browserInFront ? firefox : text;
        if (c.observed)
            rig.feed(*c.observed);
        rig.advanceTo(12.5);
        EXPECT_EQ(rig.reader.readTimes, c.reads);
        // A stopped stream is watched no more.
        rig.service->stop(false);
        const std::size_t reads = rig.reader.readTimes.size();
        rig.advance(12);
        EXPECT_EQ(rig.reader.readTimes.size(), reads);
    }
}

// Without a browser the watchdog looks once and then rests with no wait
// scheduled; a browser's launch takes it up again, looking 3 seconds later
// and every 3 seconds after that.
TEST(NowPlayingCandidate, WatchdogRestsUntilABrowserLaunches)
{
    CandidateRig rig;
    auto text = MemoryWorkspaceApplication::make(10, "Editor", "/usr/share/applications/editor.desktop",
                                                 "org.gnome.TextEditor.desktop");
    auto firefox = MemoryWorkspaceApplication::make(11, "Firefox", "/usr/share/applications/firefox-esr.desktop",
                                                    "firefox-esr.desktop");
    rig.workspace.applications = {text};
    rig.workspace.frontmost = text;
    rig.advanceTo(12.5);
    EXPECT_TRUE(rig.waits.empty());
    EXPECT_TRUE(rig.reader.readTimes.empty());

    // Another program's launch leaves it resting.
    rig.advanceTo(13);
    emit rig.workspace.didLaunchApplication(text);
    EXPECT_TRUE(rig.waits.empty());

    rig.workspace.applications.append(firefox);
    emit rig.workspace.didLaunchApplication(firefox);
    rig.advanceTo(19.5);
    EXPECT_EQ(rig.reader.readTimes, (std::vector<double> {16, 19}));

    // The browser ends: the next look finds none and the watchdog rests.
    rig.workspace.applications = {text};
    rig.advanceTo(30);
    EXPECT_EQ(rig.reader.readTimes, (std::vector<double> {16, 19}));
    EXPECT_TRUE(rig.waits.empty());

    // A stopped stream is not taken up by a launch.
    rig.service->stop(false);
    rig.workspace.applications.append(firefox);
    emit rig.workspace.didLaunchApplication(firefox);
    rig.advanceTo(40);
    EXPECT_EQ(rig.reader.readTimes, (std::vector<double> {16, 19}));
}

// A playing browser update without title or artist is followed by three
// reads, at 0.15, 0.5 and 1.25 seconds; one series per update.
TEST(NowPlayingCandidate, DiscoveryAfterAnIncompleteBrowserUpdate)
{
    const Track leased = Track::browser("Song").with("contentItemIdentifier", "https://music.youtube.com/watch?v=1");
    struct Case {
        const char* name;
        std::vector<Track> updates;
        std::vector<double> reads;
    };
    const Case cases[] = {
        {"title and artist", {leased}, {}},
        {"no artist", {leased.without("artist")}, {0.15, 0.5, 1.25}},
        {"blank artist", {leased.with("artist", "  \n")}, {0.15, 0.5, 1.25}},
        {"three identical updates", {leased.without("artist"), leased.without("artist"), leased.without("artist")},
         {0.15, 0.5, 1.25}},
        {"paused", {leased.without("artist").with("playing", false)}, {}},
        {"not a browser", {Track::music("Blue").without("artist")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        for (const Track& update : c.updates)
            rig.feed(update);
        rig.advance(2);
        EXPECT_EQ(rig.reader.readTimes, c.reads);
    }
}

TEST(NowPlayingCandidate, APausedUpdateEndsTheDiscovery)
{
    const Track leased = Track::browser("Song").with("contentItemIdentifier", "https://music.youtube.com/watch?v=1");
    CandidateRig rig;
    rig.feed(leased.without("artist"));
    rig.advance(0.2);
    ASSERT_EQ(rig.reader.readTimes.size(), 1u);
    rig.feed(leased.without("artist").with("playing", false));
    rig.advance(2);
    EXPECT_EQ(rig.reader.readTimes.size(), 1u);
}

// What a discovery read brings back is decided like a stream line, unless a
// newer stream line came first; reads never overlap.
TEST(NowPlayingCandidate, SnapshotsAreFedBackUnlessStale)
{
    const QString cover = QString::fromLatin1(QByteArray("not decoded here").toBase64());
    const Track shown = Track::browser("Song")
                            .with("contentItemIdentifier", "https://music.youtube.com/watch?v=1")
                            .with("artworkData", cover)
                            .without("artist");
    struct Case {
        const char* name;
        Track snapshot;
        bool newerLineFirst;
        std::optional<double> elapsed;
        std::optional<QString> artist;
        std::optional<QString> artwork;
    };
    const Case cases[] = {
        // The one-shot read brings no cover: the same track keeps its own.
        {"same track, no cover", shown.without("artworkData").with("elapsedTime", 42), false, 42.0, std::nullopt,
         cover},
        // With an artist the shown item lacks it may be another track: it
        // is taken without borrowing the cover.
        {"artist filled in", shown.without("artworkData").with("artist", "Band"), false, std::nullopt, "Band",
         std::nullopt},
        {"newer stream line first", shown.with("elapsedTime", 42), true, 7.0, std::nullopt, cover},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.reader.holdReplies = true;
        // A running browser has the watchdog read every 3 seconds too.
        rig.workspace.applications = {MemoryWorkspaceApplication::make(
            11, "Firefox", "/usr/share/applications/firefox-esr.desktop", "firefox-esr.desktop")};
        rig.feed(shown);
        rig.advance(3.5);
        // The discovery's first read is still out: the watchdog's read at 3
        // seconds returned at once instead of overlapping it.
        ASSERT_EQ(rig.reader.held.size(), 1u);
        EXPECT_EQ(rig.reader.readTimes, std::vector<double>{0.15});
        if (c.newerLineFirst)
            rig.feed(shown.with("elapsedTime", 7));
        rig.reader.held.front()(c.snapshot.item());
        ASSERT_TRUE(rig.service->item());
        EXPECT_EQ(rig.service->item()->elapsedTime, c.elapsed);
        EXPECT_EQ(rig.service->item()->artist, c.artist);
        EXPECT_EQ(rig.service->item()->artworkData, c.artwork);
    }
}

// While a title-less gap is bridged, up to three reads look for the missing
// title before the bridging window ends.
TEST(NowPlayingCandidate, MetadataRecoveryReadsDuringAGap)
{
    const Track blue = Track::music("Blue");
    const Track gap = blue.without("title");
    struct Case {
        const char* name;
        std::vector<std::optional<PlayingItem>> answers;
        std::size_t reads;
        std::optional<QString> title; // after 3 seconds
        QString status;
    };
    const Case cases[] = {
        {"title at the first read", {Track::music("Green").item()}, 1, "Green", "Connected to music"},
        {"title at the third read", {std::nullopt, std::nullopt, Track::music("Green").item()}, 3, "Green",
         "Connected to music"},
        {"nothing found: the window ends", {}, 3, std::nullopt, "Play music to begin"},
        {"same track still without title", {gap.item(), gap.item(), gap.item()}, 3, std::nullopt,
         "Play music to begin"},
        {"another artist is handed on", {gap.with("artist", "Other").item()}, 1, std::nullopt, "Play music to begin"},
        {"a paused player is handed on", {gap.with("playing", false).item()}, 1, std::nullopt,
         "Play music to begin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRig rig;
        rig.reader.answers = c.answers;
        rig.feed(blue);
        rig.feed(gap);
        ASSERT_EQ(rig.title(), QStringLiteral("Blue"));
        EXPECT_EQ(rig.service->status(), "Reconnecting to music…");
        EXPECT_TRUE(rig.service->commandPending());
        rig.advance(3);
        EXPECT_EQ(rig.reader.readTimes.size(), c.reads);
        EXPECT_EQ(rig.title(), c.title);
        EXPECT_EQ(rig.service->status(), c.status);
        EXPECT_FALSE(rig.service->commandPending());
        EXPECT_FALSE(rig.service->recoveringMetadata());
    }
}

// Without an injected reader the snapshot is one run of the helper: a real
// child process whose answer, when it is whole and in time, comes back as an
// observation.
TEST(NowPlayingCandidate, HelperRunAnswersTheSnapshot)
{
    const Track shown = Track::browser("Song")
                            .with("contentItemIdentifier", "https://music.youtube.com/watch?v=1")
                            .without("artist");
    const QByteArray answer = QJsonDocument(shown.with("artist", "Band").fields).toJson(QJsonDocument::Compact);
    struct Case {
        const char* name;
        QByteArray body; // after the answer is printed
        QByteArray padding;
        bool taken;
    };
    const Case cases[] = {
        {"answer", "exit 0\n", "", true},
        {"failed run", "exit 3\n", "", false},
        {"answer beyond the reply limit", "exit 0\n", QByteArray(64000, ' '), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString script = folder.filePath(QStringLiteral("helper"));
        const QString argumentsFile = folder.filePath(QStringLiteral("arguments"));
        QFile answerFile(folder.filePath(QStringLiteral("answer.json")));
        ASSERT_TRUE(answerFile.open(QIODevice::WriteOnly));
        answerFile.write(c.padding + answer + "\n");
        answerFile.close();
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\ncat \"$(dirname \"$0\")/answer.json\"\n"
                   + c.body);
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        CandidateRig rig(false, script);
        rig.feed(shown);
        ASSERT_TRUE(rig.service->item());
        rig.advance(0.15);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(argumentsFile); }));
        if (c.taken) {
            ASSERT_TRUE(waitUntil([&] { return rig.service->item() && rig.service->item()->artist; }));
            EXPECT_EQ(rig.service->item()->artist, QStringLiteral("Band"));
        } else {
            // Let the refused answer come back, then read again: each run is
            // the helper's one-shot read, and none of them is taken.
            rig.advance(0.35);
            rig.advance(0.75);
            testsupport::spinFor(200);
            EXPECT_FALSE(rig.service->item()->artist);
        }
        QFile arguments(argumentsFile);
        ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
        EXPECT_EQ(arguments.readAll(), QByteArray("--media-helper\nget\n--no-artwork\n--allow-missing-title\n"));
    }
}

} // namespace
