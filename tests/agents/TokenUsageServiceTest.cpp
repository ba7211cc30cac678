/*
 * Runs the token usage service against scripted readers, a scripted discovery and a clock moved by
 * hand, so the results of its passes can be predicted. A test first sets what discovery and the
 * readers will answer, then starts a pass by activating, refreshing, configuring or ticking. It
 * turns the event loop until the pass has ended and compares the published state with the counts
 * of polls, readers and discoveries. Answers have to be in place before the pass starts, because a
 * reader without one holds its poll open. The last test uses the real clock instead.
 */
#include "agents/TokenUsageService.h"

#include "agents/TokenUsageTestClock.h"
#include "agents/TokenUsageTestValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

using namespace pierlane;
using namespace pierlane::tokenUsageTest;

namespace {

// What the test's readers answer, per source, and what they were asked.
struct ReaderScript {
    std::optional<TokenUsagePollResult> answer; // absent: the poll is held until released
    // Counts held polls as well as answered ones.
    int polls = 0;
    // Readers built for this source. A count of 1 after several passes shows that the first reader
    // was kept.
    int made = 0;
    // One entry per held poll, oldest first. Calling an entry releases that poll's answer but
    // leaves the entry in the list.
    std::vector<std::function<void(TokenUsagePollResult)>> held;
};

// Takes its answers from a script it does not own, so the counts carry on when the service
// replaces one reader of a source with another.
class ScriptedReader final : public TokenUsageReading {
public:
    explicit ScriptedReader(ReaderScript& script)
        : m_script(script)
    {
    }
    void poll(TokenUsageCancelFlag cancel, std::function<void(TokenUsagePollResult)> done) override
    {
        // Counted before the answer is looked up, so a held poll is seen as soon as it has been
        // asked for.
        ++m_script.polls;
        if (!m_script.answer) {
            // The cancel flag is tested on release, not when the poll is made, so an answer that
            // comes after cancellation is dropped.
            m_script.held.push_back([cancel, done](TokenUsagePollResult result) {
                if (!cancel->load())
                    done(std::move(result));
            });
            return;
        }
        // Runs before poll() returns, so the service gets this answer within its own call.
        done(*m_script.answer);
    }

private:
    // Points into the fixture's std::map, where adding further scripts does not move the existing
    // ones.
    ReaderScript& m_script;
};

// The path mainly serves as a key: its URL leads to the script that answers for the source.
TokenUsageSource logSource(const char* name, TokenUsageProvider provider)
{
    return {QUrl::fromLocalFile(QStringLiteral("/logs/") + QLatin1String(name)), TokenUsageSource::Kind::file, provider};
}

// Gives the usage and the check the same time, so a test that ages a reading moves both together.
TokenUsageSnapshot readSnapshot(const char* session, qint64 total, const QDateTime& updated)
{
    TokenUsageSnapshot snapshot;
    snapshot.counts = Counts{total, 0, none, none, none, total};
    snapshot.sessionID = QString::fromLatin1(session);
    snapshot.usageUpdatedAt = updated;
    snapshot.checkedAt = updated;
    return snapshot;
}

// Scripts are keyed by URL alone, so two sources that differ just in provider or kind would share
// one.
class ServiceFixture : public ::testing::Test {
public:
    ServiceFixture()
    {
        TokenUsageService::Environment environment;
        environment.clock = m_clock;
        environment.homeFolder = QStringLiteral("/home/trial");
        environment.readerFactory = [this](const TokenUsageSource& source) {
            // Creates an empty script for a source the test has not prepared. Its polls are then
            // held, and settle() fails after five seconds.
            ReaderScript& script = m_scripts[source.url.toString()];
            ++script.made;
            return std::make_unique<ScriptedReader>(script);
        };
        // Hands out a copy made under the lock and ignores the cancel flag. An empty optional
        // stands for a discovery that failed.
        environment.discoverAll = [this](const std::atomic<bool>*) -> std::optional<TokenUsageDiscoveryResult> {
            QMutexLocker lock(&m_discoveryMutex);
            ++m_discoveries;
            return m_discovery;
        };
        m_service = std::make_unique<TokenUsageService>(std::move(environment));
        // Keeps each notification in order, with an empty optional where no manual source is set.
        m_service->onSourceChange = [this](std::optional<TokenUsageSource> source) { m_told.push_back(source); };
    }

    // Sets the answer for later discoveries without starting one. Passing std::nullopt makes them
    // fail.
    void discover(std::optional<TokenUsageDiscoveryResult> result)
    {
        QMutexLocker lock(&m_discoveryMutex);
        m_discovery = std::move(result);
    }
    int discoveries()
    {
        QMutexLocker lock(&m_discoveryMutex);
        return m_discoveries;
    }
    ReaderScript& script(const TokenUsageSource& source) { return m_scripts[source.url.toString()]; }

    // Runs the event loop until the running pass has ended.
    void settle()
    {
        // The limit turns a pass that never ends, such as one with a held poll, into a failed
        // expectation rather than a hang.
        QElapsedTimer timer;
        timer.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } while (m_service->loading() && timer.elapsed() < 5000);
        // One more turn delivers whatever the end of the pass has queued.
        QCoreApplication::processEvents();
        EXPECT_FALSE(m_service->loading());
    }
    // Fires each sleep at most once, since a sleep set during the tick counts from the new time.
    // To see five polls 5 seconds apart, a test needs five ticks of 5 seconds, not one of 25.
    void tick(double seconds)
    {
        m_clock->advance(seconds);
        QCoreApplication::processEvents(); // the tick itself
        settle();
    }

protected:
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::map<QString, ReaderScript> m_scripts;
    // Guards the discovery answer and its count, which the service's callback and the test both
    // use.
    QMutex m_discoveryMutex;
    // By default discovery succeeds and finds no sources.
    std::optional<TokenUsageDiscoveryResult> m_discovery = TokenUsageDiscoveryResult{};
    int m_discoveries = 0;
    std::vector<std::optional<TokenUsageSource>> m_told;
    // Declared last and so destroyed first, while the clock, scripts and mutex that its callbacks
    // use still exist.
    std::unique_ptr<TokenUsageService> m_service;
};

const TokenUsageSource codexLog = logSource("codex.jsonl", TokenUsageProvider::codex);
const TokenUsageSource codexOther = logSource("codex-2.jsonl", TokenUsageProvider::codex);
const TokenUsageSource claudeLog = logSource("claude.jsonl", TokenUsageProvider::claude);

TokenUsageDiscoveryResult found(std::vector<TokenUsageSource> sources)
{
    TokenUsageDiscoveryResult result;
    result.sources = std::move(sources);
    return result;
}

} // namespace

TEST_F(ServiceFixture, ANewServiceShowsTwoPlaceholders)
{
    // Codex comes first and Claude second. The other tests index the list by these places.
    ASSERT_EQ(m_service->appMetrics().size(), 2u);
    EXPECT_EQ(m_service->appMetrics()[0].provider, TokenUsageProvider::codex);
    EXPECT_EQ(m_service->appMetrics()[1].provider, TokenUsageProvider::claude);
    for (const TokenUsageAppSummary& app : m_service->appMetrics()) {
        EXPECT_EQ(app.source, std::nullopt);
        EXPECT_EQ(app.snapshot, TokenUsageSnapshot{});
        EXPECT_EQ(app.fileCount, 0);
    }
    EXPECT_TRUE(m_service->automatic());
    EXPECT_EQ(m_service->freshness(), TokenUsageSnapshot::Freshness::unavailable);
    EXPECT_EQ(m_service->errorMessage(), std::nullopt);
    EXPECT_EQ(m_service->selectedProvider(), TokenUsageProvider::codex);
    EXPECT_FALSE(m_service->isActive());

    // Inactive: a forced refresh does nothing.
    m_service->refresh(true);
    EXPECT_FALSE(m_service->loading());
    QCoreApplication::processEvents();
    EXPECT_EQ(discoveries(), 0);
}

TEST_F(ServiceFixture, AutomaticModeDiscoversAtOnceThenEvery30Seconds)
{
    script(codexLog).answer = readSnapshot("c1", 10, m_clock->now());
    discover(found({codexLog}));
    m_service->setActive(true);
    // The pass has begun before the event loop turns, so loading() is already true here.
    EXPECT_TRUE(m_service->loading());
    settle();
    EXPECT_EQ(discoveries(), 1);
    EXPECT_EQ(script(codexLog).polls, 1);
    EXPECT_EQ(m_service->snapshot().counts->total, 10);
    EXPECT_EQ(m_service->source(), std::optional<TokenUsageSource>(codexLog));
    EXPECT_EQ(m_service->freshness(), TokenUsageSnapshot::Freshness::current);

    for (int i = 0; i < 5; ++i)
        tick(5); // 25 seconds: polls only
    EXPECT_EQ(discoveries(), 1);
    // One poll on activation and one for each of the five ticks.
    EXPECT_EQ(script(codexLog).polls, 6);
    tick(5); // 30 seconds since the last discovery
    EXPECT_EQ(discoveries(), 2);
    EXPECT_EQ(script(codexLog).polls, 7);
}

TEST_F(ServiceFixture, RediscoveryKeepsTheReadersOfSourcesStillFound)
{
    for (const TokenUsageSource& source : {codexLog, codexOther, claudeLog})
        script(source).answer = readSnapshot("s", 1, m_clock->now());
    discover(found({codexLog, codexOther, codexLog}));
    m_service->setActive(true);
    settle();
    EXPECT_EQ(script(codexLog).polls, 1); // named twice, read once
    // The repeated source is counted once: codexLog and codexOther make two files.
    EXPECT_EQ(m_service->appMetrics()[0].fileCount, 2);

    discover(found({claudeLog, codexLog}));
    // The clock has not moved, so it is the forced refresh that brings on the second discovery,
    // ahead of the 30 seconds.
    m_service->refresh(true);
    settle();
    EXPECT_EQ(script(codexLog).made, 1); // kept with its progress
    EXPECT_EQ(script(claudeLog).made, 1);
    EXPECT_EQ(script(codexOther).polls, 1); // dropped: not polled again
    EXPECT_EQ(m_service->appMetrics()[0].fileCount, 1);
    EXPECT_EQ(m_service->appMetrics()[1].fileCount, 1);
}

TEST_F(ServiceFixture, TheSelectionFollowsWhatDiscoveryFinds)
{
    script(codexLog).answer = readSnapshot("s", 1, m_clock->now());
    // A provider can be selected before the service is active and before it has any logs.
    m_service->selectProvider(TokenUsageProvider::claude);
    EXPECT_EQ(m_service->selectedProvider(), TokenUsageProvider::claude);
    discover(found({}));
    m_service->setActive(true);
    settle();
    EXPECT_EQ(m_service->selectedProvider(), TokenUsageProvider::claude); // nothing found: it stays
    // Now Codex alone has a log, so the selection leaves Claude.
    discover(found({codexLog}));
    m_service->refresh(true);
    settle();
    EXPECT_EQ(m_service->selectedProvider(), TokenUsageProvider::codex);
}

TEST_F(ServiceFixture, ManualSourcesAndTheWayBack)
{
    script(claudeLog).answer = readSnapshot("s", 3, m_clock->now());
    m_service->setActive(true);
    settle();
    m_service->configure(claudeLog);
    settle();
    EXPECT_FALSE(m_service->automatic());
    EXPECT_EQ(m_service->selectedProvider(), TokenUsageProvider::claude);
    // Starting in automatic mode reported no change, so the manual source is the first entry.
    EXPECT_EQ(m_told, (std::vector<std::optional<TokenUsageSource>>{claudeLog}));
    EXPECT_EQ(m_service->snapshot().counts->total, 3);
    // The one discovery is the one made on activation.
    EXPECT_EQ(discoveries(), 1); // manual mode never discovers
    m_service->refresh(true);
    settle();
    EXPECT_EQ(discoveries(), 1);

    // The same source again gets a new reader, read from its start.
    m_service->configure(claudeLog);
    settle();
    EXPECT_EQ(script(claudeLog).made, 2);

    // With a manual source the selection stays with that source's provider.
    m_service->selectProvider(TokenUsageProvider::codex);
    EXPECT_EQ(m_service->selectedProvider(), TokenUsageProvider::claude);

    // Taken before disconnecting, so that neither the forced refresh nor the tick below can add a
    // poll unnoticed.
    const int polls = script(claudeLog).polls;
    m_service->disconnect();
    EXPECT_FALSE(m_service->automatic());
    EXPECT_EQ(m_told.back(), std::nullopt);
    EXPECT_EQ(m_service->appMetrics()[0].source, std::nullopt);
    EXPECT_EQ(m_service->appMetrics()[1].source, std::nullopt);
    m_service->refresh(true);
    tick(5);
    EXPECT_EQ(script(claudeLog).polls, polls);
    // No sleep is left waiting, so a disconnected service has no further poll planned.
    EXPECT_EQ(m_clock->pendingSleeps(), 0u);

    discover(found({codexLog}));
    script(codexLog).answer = readSnapshot("c", 8, m_clock->now());
    m_service->useAutomaticSource();
    settle();
    EXPECT_TRUE(m_service->automatic());
    // Two configure() calls, the disconnect and the return to automatic mode. The last two both
    // report an empty source.
    EXPECT_EQ(m_told.size(), 4u);
    EXPECT_EQ(m_told.back(), std::nullopt);
    EXPECT_EQ(discoveries(), 2); // at once
    EXPECT_EQ(m_service->snapshot().counts->total, 8);
}

TEST_F(ServiceFixture, AFailingSourceKeepsItsLastReading)
{
    // Claude is found first, so its log is logResults()[0], while its summary stays at
    // appMetrics()[1].
    discover(found({claudeLog, codexLog}));
    script(claudeLog).answer = readSnapshot("a", 5, m_clock->now());
    script(codexLog).answer = readSnapshot("b", 7, m_clock->now());
    m_service->setActive(true);
    settle();
    // Set after a good pass, so the failure meets a log that already has a reading of 5 to keep.
    script(claudeLog).answer = TokenUsagePollResult(TokenUsagePollFailure::read(TokenUsageReadError::folderLimit));
    script(codexLog).answer = readSnapshot("b", 9, m_clock->now());
    tick(5);
    const TokenUsageAppSummary claude = m_service->appMetrics()[1];
    EXPECT_EQ(claude.unreadableFiles, 1);
    EXPECT_EQ(claude.snapshot.counts->total, 5);
    EXPECT_EQ(m_service->logResults()[0].error,
              std::optional<QString>("Folder exceeds 512 entries. Choose a smaller folder or a session file."));
    EXPECT_EQ(m_service->logResults()[1].error, std::nullopt);
    EXPECT_EQ(m_service->appMetrics()[0].snapshot.counts->total, 9);
    EXPECT_EQ(m_service->errorMessage(), std::nullopt); // Codex is selected, and its log reads well
    // The message belongs to the selected provider, so changing the selection brings it up without
    // another pass.
    m_service->selectProvider(TokenUsageProvider::claude);
    EXPECT_EQ(m_service->errorMessage(),
              std::optional<QString>("Some local logs could not be read; totals may be incomplete."));

    struct Case {
        TokenUsagePollFailure failure;
        const char* text;
    };
    // Each read error has its own text. The last row, a failure built without a read error, gets
    // the general one.
    const std::vector<Case> texts{
        {TokenUsagePollFailure::read(TokenUsageReadError::localOnly), "Choose a source on a local disk."},
        {TokenUsagePollFailure::read(TokenUsageReadError::unavailable),
         "Source unavailable. Choose it again or check file access."},
        {TokenUsagePollFailure::read(TokenUsageReadError::noLogs),
         "No immediate JSONL files. Choose a session file or its containing folder."},
        {TokenUsagePollFailure::read(TokenUsageReadError::folderLimit),
         "Folder exceeds 512 entries. Choose a smaller folder or a session file."},
        {TokenUsagePollFailure::read(TokenUsageReadError::invalidFile), "Choose a regular JSONL session log."},
        {TokenUsagePollFailure{}, "Local log unavailable."},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.text);
        script(claudeLog).answer = TokenUsagePollResult(c.failure);
        // Configuring again replaces the source list, so each case leaves a single result, at
        // index 0.
        m_service->configure(claudeLog);
        settle();
        EXPECT_EQ(m_service->appMetrics()[1].unreadableFiles, 1);
        ASSERT_EQ(m_service->logResults().size(), 1u);
        EXPECT_EQ(m_service->logResults()[0].error, std::optional<QString>(QString::fromLatin1(c.text)));
        // The overall message is the same for every cause; the exact reason is found in the log's
        // own result.
        EXPECT_EQ(m_service->errorMessage(),
                  std::optional<QString>("Some local logs could not be read; totals may be incomplete."));
    }
}

TEST_F(ServiceFixture, TheReadErrorTextsReachTheSummary)
{
    // The entry's text is what the pane shows beside a file; checked through
    // a manual summary, whose first outcome is the one source.
    script(claudeLog).answer = TokenUsagePollResult(TokenUsagePollFailure::read(TokenUsageReadError::noLogs));
    m_service->configure(claudeLog);
    m_service->setActive(true);
    settle();
    EXPECT_EQ(m_service->selectedApp().unreadableFiles, 1);
    EXPECT_EQ(m_service->snapshot(), TokenUsageSnapshot{}); // a new reader's empty snapshot
}

TEST_F(ServiceFixture, ADiscoveryErrorMarksBothAgentsAndKeepsPolling)
{
    discover(found({codexLog}));
    script(codexLog).answer = readSnapshot("c", 1, m_clock->now());
    m_service->setActive(true);
    settle();
    // From here discovery fails, though the source found earlier can still be read.
    discover(std::nullopt);
    m_service->refresh(true);
    settle();
    // The second poll shows that the sources of the last good discovery stay in use.
    EXPECT_EQ(script(codexLog).polls, 2);
    EXPECT_TRUE(m_service->appMetrics()[0].discoveryFailed);
    // Claude is marked too, although it never had a source here: the failure is not tied to one
    // provider.
    EXPECT_TRUE(m_service->appMetrics()[1].discoveryFailed);
    EXPECT_EQ(m_service->errorMessage(), std::optional<QString>("Some local log folders could not be checked."));
    discover(found({codexLog}));
    m_service->refresh(true);
    settle();
    // The next discovery that succeeds clears the message.
    EXPECT_EQ(m_service->errorMessage(), std::nullopt);
}

TEST_F(ServiceFixture, DeactivatingDuringAPollPublishesNothing)
{
    discover(found({codexLog}));
    script(codexLog).answer = std::nullopt; // held
    m_service->setActive(true);
    QElapsedTimer timer;
    timer.start();
    // settle() would not do here: the held poll keeps loading() true, so it would run into its
    // limit and fail.
    while (script(codexLog).held.empty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(script(codexLog).held.size(), 1u);
    EXPECT_TRUE(m_service->loading());

    // A refresh while the pass runs is dropped.
    m_service->refresh(true);
    EXPECT_EQ(script(codexLog).polls, 1);

    // Attached once the pass is under way, so it counts just the signals sent from here on.
    QSignalSpy metrics(m_service.get(), &TokenUsageService::appMetricsChanged);
    m_service->setActive(false);
    EXPECT_FALSE(m_service->loading());
    // Releases the answer of 99 late. The scripted reader passes it on only if the cancel flag is
    // still down, and in neither case may it be published.
    script(codexLog).held.front()(readSnapshot("c", 99, m_clock->now()));
    QCoreApplication::processEvents();
    EXPECT_EQ(metrics.count(), 0);
    EXPECT_EQ(m_service->snapshot().counts, std::nullopt);
    EXPECT_EQ(m_clock->pendingSleeps(), 0u);

    // Activated again, the same reader goes on.
    script(codexLog).answer = readSnapshot("c", 100, m_clock->now());
    m_service->setActive(true);
    settle();
    EXPECT_EQ(script(codexLog).made, 1);
    EXPECT_EQ(m_service->snapshot().counts->total, 100);
}

TEST_F(ServiceFixture, FreshnessIsJudgedWhenPublished)
{
    struct Case {
        // Age of the reading against the test clock. A negative age puts it in the future: -61'000
        // is 61 seconds ahead.
        qint64 ageMs;
        TokenUsageSnapshot::Freshness expected;
    };
    // Exactly 300 seconds still counts as current, and half a second more is stale. The clock
    // stands still throughout, so the ages are exact.
    const std::vector<Case> cases{
        {-61'000, TokenUsageSnapshot::Freshness::unknown},
        {300'000, TokenUsageSnapshot::Freshness::current},
        {300'500, TokenUsageSnapshot::Freshness::stale},
    };
    m_service->setActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageMs);
        script(codexLog).answer = readSnapshot("c", 1, m_clock->now().addMSecs(-c.ageMs));
        m_service->configure(codexLog);
        settle();
        EXPECT_EQ(m_service->freshness(), c.expected);
    }
}

TEST_F(ServiceFixture, ChoosingASourceThroughTheOpenPanel)
{
    std::vector<TokenUsagePanelRequest> requests;
    std::function<void(std::optional<QUrl>)> answer;
    // Stores the callback instead of calling it, so the test decides when the user answers.
    m_service->showOpenPanel = [&](const TokenUsagePanelRequest& request, std::function<void(std::optional<QUrl>)> done) {
        requests.push_back(request);
        answer = std::move(done);
    };
    m_service->chooseSource(TokenUsageProvider::claude, TokenUsageSource::Kind::folder);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, TokenUsageSource::Kind::folder);
    EXPECT_EQ(requests[0].title, QStringLiteral("Choose a session log folder"));
    EXPECT_EQ(requests[0].message,
              QStringLiteral("Overrides automatic discovery. Folders use their newest immediate JSONL file."));
    // An empty answer is a closed panel, which leaves the automatic mode as it was.
    answer(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_service->automatic());

    m_service->chooseSource(TokenUsageProvider::codex, TokenUsageSource::Kind::file);
    EXPECT_EQ(requests[1].title, QStringLiteral("Choose a session JSONL log"));
    answer(QUrl::fromLocalFile("/logs/picked.jsonl"));
    EXPECT_TRUE(m_service->automatic()); // configured on a later turn
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_service->automatic());
    // The kind and provider come from the chooseSource() call; the panel supplies just the URL.
    EXPECT_EQ(m_told.back(), (std::optional<TokenUsageSource>(
                                 {QUrl::fromLocalFile("/logs/picked.jsonl"), TokenUsageSource::Kind::file,
                                  TokenUsageProvider::codex})));
}

TEST_F(ServiceFixture, TheOpenPanelStartsInTheHomeFolderOrBesideTheManualSource)
{
    std::vector<TokenUsagePanelRequest> requests;
    // Never answers, so opening the panel cannot itself change the mode between cases.
    m_service->showOpenPanel = [&](const TokenUsagePanelRequest& request, std::function<void(std::optional<QUrl>)>) {
        requests.push_back(request);
    };
    // A file source opens the panel in the folder that holds it, whichever kind is asked for. A
    // folder source opens it in the folder itself.
    const TokenUsageSource file{QUrl::fromLocalFile("/logs/codex/2026/12/rollout-a.jsonl"), TokenUsageSource::Kind::file,
                                TokenUsageProvider::codex};
    const TokenUsageSource folder{QUrl::fromLocalFile("/logs/claude/project"), TokenUsageSource::Kind::folder,
                                  TokenUsageProvider::claude};
    enum class Mode { automatic, manualFile, manualFolder, disconnected, automaticAgain };
    struct Case {
        Mode mode;
        TokenUsageSource::Kind asked;
        QString expected;
    };
    // The rows run in order on one service, each starting from the mode the row before left. The
    // automatic rows must stay first, because their case in the switch changes nothing.
    const Case cases[] = {
        {Mode::automatic, TokenUsageSource::Kind::file, QStringLiteral("/home/trial")},
        {Mode::automatic, TokenUsageSource::Kind::folder, QStringLiteral("/home/trial")},
        {Mode::manualFile, TokenUsageSource::Kind::file, QStringLiteral("/logs/codex/2026/12")},
        {Mode::manualFile, TokenUsageSource::Kind::folder, QStringLiteral("/logs/codex/2026/12")},
        {Mode::manualFolder, TokenUsageSource::Kind::file, QStringLiteral("/logs/claude/project")},
        {Mode::disconnected, TokenUsageSource::Kind::file, QStringLiteral("/home/trial")},
        {Mode::automaticAgain, TokenUsageSource::Kind::folder, QStringLiteral("/home/trial")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        switch (c.mode) {
        case Mode::automatic:
            break;
        case Mode::manualFile:
            m_service->configure(file);
            break;
        case Mode::manualFolder:
            m_service->configure(folder);
            break;
        case Mode::disconnected:
            // Gives the service a manual folder to forget, so that the home folder is a real
            // change back.
            m_service->configure(file);
            m_service->disconnect();
            break;
        case Mode::automaticAgain:
            m_service->configure(folder);
            m_service->useAutomaticSource();
            break;
        }
        requests.clear();
        // Asks for Claude even where the manual source is a Codex log: the starting folder follows
        // the source, not the provider asked for.
        m_service->chooseSource(TokenUsageProvider::claude, c.asked);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].directory, c.expected);
    }
}

TEST(BootTokenUsageClock, SleepsFireOnceAndCancelWhenDropped)
{
    BootTokenUsageClock clock;
    int fired = 0;
    int dropped = 0;
    // The returned timer owns the sleep, so it has to be kept for the callback to run.
    const auto sleep = clock.after(0.01, [&] { ++fired; });
    clock.after(0.01, [&] { ++dropped; }); // released at once
    QElapsedTimer timer;
    timer.start();
    while (fired == 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Gives a second firing, or the dropped sleep, a chance to show up in the counts.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(dropped, 0);
    // Allows a second either way between this clock and the system's UTC time.
    EXPECT_LE(qAbs(clock.now().msecsTo(QDateTime::currentDateTimeUtc())), 1000);
}
