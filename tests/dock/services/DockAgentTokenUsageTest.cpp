// Token usage as the agents' owner runs it: the search the composition root
// hands in finds the agents' logs, the tokens widget on screen switches the
// reads on, and nothing is read while nothing shows usage. The source the
// user picks is kept in the store's user defaults and restored from there.
#include "dock/model/DockStoreTestFixture.h"
#include "dock/services/DockAgentServices.h"

#include "agents/TokenUsageDiscovery.h"
#include "agents/TokenUsageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace dockAgentTokenUsageTest {

// Creates the missing parent folders, then appends, so a second call on the same path adds to the
// log as a running agent would instead of replacing it. The return type has to stay void:
// ASSERT_TRUE leaves the function with a bare return. That return ends this helper, not the test
// that called it.
void appendLog(const QString& path, const QByteArray& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(lines);
}

// Builds one log line whose input and total counts are the same number and whose output is 0. The
// newline at the end matters, because later calls append further lines to the same file.
QByteArray codexTotals(qint64 total)
{
    return R"({"type":"event_msg","timestamp":"2026-03-01T10:00:00Z","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)"
           + QByteArray::number(total) + R"(,"output_tokens":0,"total_tokens":)" + QByteArray::number(total)
           + "}}}}\n";
}

// Runs the event loop until `done` holds (or 5 seconds passed).
bool waitFor(const std::function<bool()>& done)
{
    // Each pass handles pending events for at most 10 ms and then asks again. The condition is
    // evaluated once more after the loop, so one that turns true in the last pass still counts,
    // and a timeout comes back as false.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Gives -1 when the app has no counts, which keeps "nothing read yet" apart from a real total of
// 0. The waits below rely on that by testing for >= 0.
qint64 totalOf(const TokenUsageAppSummary& app)
{
    return app.snapshot.counts ? app.snapshot.counts->total : -1;
}

class DockAgentTokenUsageTest : public DockStoreFixture {};

} // namespace dockAgentTokenUsageTest

using namespace dockAgentTokenUsageTest;

// Goes through the whole chain: the search finds both logs, starting the store switches the reads
// on, and hiding the widget switches them off again.
TEST_F(DockAgentTokenUsageTest, TheTokensWidgetReadsTheLogsTheHomeSearchFinds)
{
    QTemporaryDir home;
    const QString codexLog = home.filePath(".codex/sessions/2026/03/01/rollout.jsonl");
    const QString claudeLog = home.filePath(".claude/projects/p/session.jsonl");
    // The Codex totals are running totals, so 100 followed by 150 must read as 150 and not as 250.
    // The Claude line reports input and output separately, and 30 + 12 gives the 42 expected
    // below.
    appendLog(codexLog, R"({"type":"session_meta","payload":{"id":"c1"}})" "\n" + codexTotals(100) + codexTotals(150));
    appendLog(claudeLog,
              R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","sessionId":"k1","message":{"id":"m","role":"assistant","usage":{"input_tokens":30,"output_tokens":12}}})"
              "\n");

    DockAgentServices::Environment environment;
    const QString homePath = home.path();
    // The search holds its own copy of the path, so it doesn't depend on the temporary folder
    // object when it runs.
    environment.tokenUsageDiscovery = [homePath](const std::atomic<bool>* cancelled) {
        return TokenUsageDiscovery(homePath, {}, 16, 8192).scan(cancelled);
    };
    // The local variable `environment` hides the fixture's method of the same name, hence
    // `this->`.
    DockStore store(false, documentPath(), this->environment());
    DockAgentServices agents(store, environment);
    DockConfiguration live = store.configuration();
    live.appLayout = DockAppLayout::widgets;
    live.widgets = {DockWidget::create(WidgetKind::tokens)};
    store.setConfiguration(live);
    TokenUsageService& usage = *agents.tokenUsage();
    // A tokens widget in the configuration isn't enough by itself; the reads wait for the store's
    // start.
    EXPECT_FALSE(usage.isActive());

    store.startServices(false);
    ASSERT_TRUE(usage.isActive());
    // Waits for the second app's total as well as for the end of loading, since "not loading"
    // alone could also hold before a first read has begun.
    ASSERT_TRUE(waitFor([&] { return !usage.loading() && totalOf(usage.appMetrics()[1]) >= 0; }));
    EXPECT_EQ(totalOf(usage.appMetrics()[0]), 150);
    EXPECT_EQ(totalOf(usage.appMetrics()[1]), 42);
    // No source was picked, yet the service names one: the Codex log, as a single file, although
    // the search found a log for each app.
    EXPECT_EQ(usage.source(), std::optional<TokenUsageSource>({QUrl::fromLocalFile(codexLog),
                                                               TokenUsageSource::Kind::file,
                                                               TokenUsageProvider::codex}));

    // Hidden, nothing is read: a new line waits until the widget shows again.
    store.setRenderedWidgetIDs(QSet<QUuid>{});
    // The new set of rendered widgets takes effect on the service with this synchronisation.
    store.syncServices();
    EXPECT_FALSE(usage.isActive());
    appendLog(codexLog, codexTotals(400));
    // Even an explicit refresh must read nothing while the service is inactive. The 50 ms of
    // events after it give a stray read the time to show up, and the total has to stay at 150
    // although the log already says 400.
    usage.refresh(true);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(totalOf(usage.appMetrics()[0]), 150);

    store.setRenderedWidgetIDs(QSet<QUuid>{live.widgets[0].id});
    store.syncServices();
    ASSERT_TRUE(usage.isActive());
    // No refresh is asked for here: becoming active again is enough to pick up the line written
    // while the widget was hidden.
    EXPECT_TRUE(waitFor([&] { return totalOf(usage.appMetrics()[0]) == 400; }));
}

TEST_F(DockAgentTokenUsageTest, WithoutAHomeSearchTokenUsageFindsNothing)
{
    // The services are made without an environment, so no search is handed in. The service still
    // becomes active and finishes loading, and each app then has no source and a file count of 0.
    auto store = makeStore();
    DockAgentServices agents(*store);
    DockConfiguration live = store->configuration();
    live.appLayout = DockAppLayout::widgets;
    live.widgets = {DockWidget::create(WidgetKind::tokens)};
    store->setConfiguration(live);
    store->startServices(false);
    TokenUsageService& usage = *agents.tokenUsage();
    ASSERT_TRUE(usage.isActive());
    EXPECT_TRUE(waitFor([&] { return !usage.loading(); }));
    for (const TokenUsageAppSummary& app : usage.appMetrics()) {
        EXPECT_EQ(app.source, std::nullopt);
        EXPECT_EQ(app.fileCount, 0);
    }
}

TEST_F(DockAgentTokenUsageTest, TokenUsageSourceIsRestoredAndKept)
{
    TokenUsageSource stored;
    stored.url = QUrl::fromLocalFile(QStringLiteral("/tmp/agent/session.jsonl"));
    stored.kind = TokenUsageSource::Kind::file;
    // Written before the services are made, because the restored source is expected right after
    // their construction, without any start of the store.
    defaults.setValue(QStringLiteral("tokenUsageSource"),
                      QJsonDocument(stored.toJson()).toJson(QJsonDocument::Compact));
    auto store = makeStore();
    DockAgentServices agents(*store);
    EXPECT_EQ(agents.tokenUsage()->source(), std::optional<TokenUsageSource>(stored));

    TokenUsageSource picked = stored;
    picked.kind = TokenUsageSource::Kind::folder;
    picked.url = QUrl::fromLocalFile(QStringLiteral("/tmp/agent"));
    // Picking a source must reach the defaults at once. The check decodes the stored bytes and
    // compares the sources, so the exact JSON formatting isn't pinned.
    agents.tokenUsage()->configure(picked);
    const auto data = defaults.dataValue(QStringLiteral("tokenUsageSource"));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(TokenUsageSource::fromJson(QJsonDocument::fromJson(*data).object()), picked);

    ASSERT_TRUE(static_cast<bool>(agents.tokenUsage()->onSourceChange));
    // Calls the handler directly with no source: the key must disappear, not stay behind with an
    // empty value.
    agents.tokenUsage()->onSourceChange(std::nullopt);
    EXPECT_FALSE(defaults.contains(QStringLiteral("tokenUsageSource")));
}

TEST_F(DockAgentTokenUsageTest, UndecodableTokenUsageSourceIsIgnored)
{
    // Two ways to fail: valid JSON whose url is a number, and bytes that are no JSON at all.
    for (const QByteArray& data : {QByteArrayLiteral("{\"url\": 3}"), QByteArrayLiteral("garbage")}) {
        // Each case gets defaults of its own, so nothing carries over from the one before. They
        // are declared ahead of the store that points to them and therefore outlive it.
        MemoryUserDefaults local;
        local.setValue(QStringLiteral("tokenUsageSource"), data);
        DockStore::Environment env = environment();
        env.defaults = &local;
        DockStore store(false, documentPath(), env);
        DockAgentServices agents(store);
        EXPECT_FALSE(agents.tokenUsage()->source().has_value());
        // Left in place, not written back.
        EXPECT_EQ(local.dataValue(QStringLiteral("tokenUsageSource")), std::optional<QByteArray>(data));
    }
}

TEST_F(DockAgentTokenUsageTest, APreviewStoresOwnerNeitherRestoresNorKeepsTheSource)
{
    TokenUsageSource stored;
    stored.url = QUrl::fromLocalFile(QStringLiteral("/tmp/agent/session.jsonl"));
    stored.kind = TokenUsageSource::Kind::file;
    // The exact bytes are kept, to show at the end that the preview left the entry untouched.
    const QByteArray saved = QJsonDocument(stored.toJson()).toJson(QJsonDocument::Compact);
    defaults.setValue(QStringLiteral("tokenUsageSource"), saved);
    auto store = makeStore(true);
    DockAgentServices agents(*store);
    EXPECT_FALSE(agents.tokenUsage()->source().has_value());
    // With no handler installed, a source picked in a preview has no way into the user's defaults
    // through it.
    EXPECT_FALSE(static_cast<bool>(agents.tokenUsage()->onSourceChange));
    EXPECT_EQ(defaults.dataValue(QStringLiteral("tokenUsageSource")), std::optional<QByteArray>(saved));
}
