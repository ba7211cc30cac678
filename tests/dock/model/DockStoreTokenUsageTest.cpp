// Token usage as the store runs it: the search the composition root hands
// in finds the agents' logs, the tokens widget on screen switches the reads
// on, and nothing is read while nothing shows usage.
#include "dock/model/DockStoreTestFixture.h"

#include "agents/TokenUsageDiscovery.h"
#include "agents/TokenUsageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Append mode leaves earlier lines in place, so a later call on the same path makes the log grow
// as an agent's log would. The parent folders are made first because opening a QFile does not
// create them.
void appendLog(const QString& path, const QByteArray& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(lines);
}

// One `token_count` event on a line of its own. Input carries the whole total and output is zero,
// so the parts agree with the sum. The figures are running totals: events of 100 and then 150 mean
// 150 tokens used, not 250.
QByteArray codexTotals(qint64 total)
{
    return R"({"type":"event_msg","timestamp":"2026-03-01T10:00:00Z","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)"
           + QByteArray::number(total) + R"(,"output_tokens":0,"total_tokens":)" + QByteArray::number(total)
           + "}}}}\n";
}

// Runs the event loop until `done` holds (or 5 seconds passed).
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met by the last batch of events still counts
    // when the time has run out.
    return done();
}

// Returns -1 while there are no counts, so a wait for `>= 0` can tell a log not yet read from one
// that holds zero tokens.
qint64 totalOf(const TokenUsageAppSummary& app)
{
    return app.snapshot.counts ? app.snapshot.counts->total : -1;
}

} // namespace

TEST_F(DockStoreFixture, TheTokensWidgetReadsTheLogsTheHomeSearchFinds)
{
    QTemporaryDir home;
    const QString codexLog = home.filePath(".codex/sessions/2026/03/01/rollout.jsonl");
    const QString claudeLog = home.filePath(".claude/projects/p/session.jsonl");
    appendLog(codexLog, R"({"type":"session_meta","payload":{"id":"c1"}})" "\n" + codexTotals(100) + codexTotals(150));
    // 30 input and 12 output tokens give the 42 expected below.
    appendLog(claudeLog,
              R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","sessionId":"k1","message":{"id":"m","role":"assistant","usage":{"input_tokens":30,"output_tokens":12}}})"
              "\n");

    DockStore::Environment environment = this->environment();
    // The search captures its own copy of the path and so does not refer to the local `home`
    // object.
    const QString homePath = home.path();
    environment.tokenUsageDiscovery = [homePath](const std::atomic<bool>* cancelled) {
        return TokenUsageDiscovery(homePath, {}, 16, 8192).scan(cancelled);
    };
    DockStore store(false, documentPath(), environment);
    DockConfiguration live = store.configuration();
    live.appLayout = DockAppLayout::widgets;
    live.widgets = {DockWidget::create(WidgetKind::tokens)};
    store.setConfiguration(live);
    TokenUsageService& usage = *store.tokenUsage();
    // Configuring the widget is not enough: the service stays inactive until the services are
    // started.
    EXPECT_FALSE(usage.isActive());

    store.startServices(false);
    ASSERT_TRUE(usage.isActive());
    // Entry 0 is the codex log and entry 1 the claude log, as the two different totals show.
    ASSERT_TRUE(waitFor([&] { return !usage.loading() && totalOf(usage.appMetrics()[1]) >= 0; }));
    EXPECT_EQ(totalOf(usage.appMetrics()[0]), 150);
    EXPECT_EQ(totalOf(usage.appMetrics()[1]), 42);
    EXPECT_EQ(usage.source(), std::optional<TokenUsageSource>({QUrl::fromLocalFile(codexLog),
                                                               TokenUsageSource::Kind::file,
                                                               TokenUsageProvider::codex}));

    // Hidden, nothing is read: a new line waits until the widget shows again.
    store.setRenderedWidgetIDs(QSet<QUuid>{});
    store.syncServices();
    EXPECT_FALSE(usage.isActive());
    appendLog(codexLog, codexTotals(400));
    // Even a refresh with `true` passed must not read while the service is inactive, so the total
    // stays at 150 although the log already ends in 400.
    usage.refresh(true);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(totalOf(usage.appMetrics()[0]), 150);

    store.setRenderedWidgetIDs(QSet<QUuid>{live.widgets[0].id});
    store.syncServices();
    ASSERT_TRUE(usage.isActive());
    // The new running total takes the place of the old one: 400, not 150 + 400.
    EXPECT_TRUE(waitFor([&] { return totalOf(usage.appMetrics()[0]) == 400; }));
}

// The fixture's environment sets no `tokenUsageDiscovery`. The service must still become active
// and finish loading, with each app left without a source and with a file count of zero.
TEST_F(DockStoreFixture, WithoutAHomeSearchTokenUsageFindsNothing)
{
    auto store = makeStore();
    DockConfiguration live = store->configuration();
    live.appLayout = DockAppLayout::widgets;
    live.widgets = {DockWidget::create(WidgetKind::tokens)};
    store->setConfiguration(live);
    store->startServices(false);
    TokenUsageService& usage = *store->tokenUsage();
    ASSERT_TRUE(usage.isActive());
    EXPECT_TRUE(waitFor([&] { return !usage.loading(); }));
    for (const TokenUsageAppSummary& app : usage.appMetrics()) {
        EXPECT_EQ(app.source, std::nullopt);
        EXPECT_EQ(app.fileCount, 0);
    }
}
