#include "agents/TokenUsagePooledRead.h"

#include "agents/TokenUsageAnalytics.h"
#include "agents/TokenUsageTestValues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace pierlane;
using namespace pierlane::tokenUsageTest;

// Named, not anonymous: the test files are compiled together in batches.
namespace pooledReadTest {

const QDateTime checkTime = utc("2026-03-01T12:00:00Z");
constexpr qint64 budget = 4096; // small, so that the long logs take many polls

std::string claudeLine(const char* session, const std::string& id, qint64 input, qint64 output,
                       const char* time = "2026-03-01T10:00:00Z")
{
    return std::string(R"({"type":"assistant","timestamp":")") + time + R"(","sessionId":")" + session
           + R"(","message":{"id":")" + id + R"(","role":"assistant","usage":{"input_tokens":)"
           + std::to_string(input) + R"(,"output_tokens":)" + std::to_string(output) + "}}}\n";
}

std::string codexLine(qint64 input, qint64 output)
{
    return R"({"type":"event_msg","timestamp":"2026-03-01T10:00:00Z","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)"
           + std::to_string(input) + R"(,"output_tokens":)" + std::to_string(output) + R"(,"total_tokens":)"
           + std::to_string(input + output) + "}}}}\n";
}

// A tree of logs in which two Claude Code logs carry the same session with
// the same time and the same total but a different split, so that only the
// order of the logs decides which one counts; two long logs that need many
// polls; and a log that does not exist.
class PooledReadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write("claude-a.jsonl", claudeLine("dup", "m1", 10, 5));
        write("claude-b.jsonl", claudeLine("dup", "m2", 5, 10));
        std::string longClaude;
        for (int i = 0; i < 200; ++i)
            longClaude += claudeLine("long", "l" + std::to_string(i), 3, 2);
        write("claude-long.jsonl", longClaude);
        std::string codex = R"({"type":"session_meta","payload":{"id":"codex-1","cwd":"/w"}})" "\n";
        for (int i = 1; i <= 300; ++i)
            codex += codexLine(7 * i, i);
        write("codex-long.jsonl", codex);
        write("codex-short.jsonl", std::string(R"({"type":"session_meta","payload":{"id":"codex-2"}})" "\n")
                                       + codexLine(40, 2));
    }

    void write(const QString& name, const std::string& bytes) const
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    TokenUsageSource source(const char* name, TokenUsageProvider provider) const
    {
        return {QUrl::fromLocalFile(m_dir.filePath(QLatin1String(name))), TokenUsageSource::Kind::file, provider};
    }

    std::vector<TokenUsageSource> sources() const
    {
        return {source("codex-long.jsonl", TokenUsageProvider::codex),
                source("claude-a.jsonl", TokenUsageProvider::claude),
                source("codex-missing.jsonl", TokenUsageProvider::codex),
                source("claude-long.jsonl", TokenUsageProvider::claude),
                source("claude-b.jsonl", TokenUsageProvider::claude),
                source("codex-short.jsonl", TokenUsageProvider::codex)};
    }

    static TokenUsageLogReader::Environment environment()
    {
        return {[] { return checkTime; }, [](int) { return true; }};
    }

    static TokenUsagePooledRead pool(int threads)
    {
        TokenUsagePooledRead read;
        read.byteBudget = budget;
        read.maximumMessages = 4096;
        read.threads = threads;
        read.environment = environment();
        return read;
    }

    // The read one log after another, on one thread.
    static std::vector<TokenUsageLogResult> serialRead(const std::vector<TokenUsageSource>& list)
    {
        return pool(1).runInTurn(list);
    }

    QTemporaryDir m_dir;
};

} // namespace pooledReadTest

using pooledReadTest::PooledReadFixture;

TEST_F(PooledReadFixture, GivesTheSerialReadsResultsInTheOrderOfTheSources)
{
    const std::vector<TokenUsageLogResult> serial = serialRead(sources());
    for (const int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        const auto pooled = pool(threads).run(sources());
        ASSERT_TRUE(pooled);
        EXPECT_EQ(*pooled, serial);

        const TokenUsageAppSummary claude =
            TokenUsageAnalytics::summarize(TokenUsageProvider::claude, *pooled, true, false, false);
        // The shared session counts once, as its first log has it (10 in,
        // 5 out), and the long log's 200 messages of 3 in and 2 out.
        ASSERT_TRUE(claude.snapshot.counts);
        EXPECT_EQ(claude.snapshot.counts->input, 10 + 200 * 3);
        EXPECT_EQ(claude.snapshot.counts->output, 5 + 200 * 2);
        EXPECT_EQ(claude.snapshot.counts->total, 15 + 200 * 5);
        EXPECT_EQ(claude.snapshot.sessionCount, 2);
        EXPECT_EQ(claude.duplicateFiles, 1);
        EXPECT_FALSE(claude.snapshot.catchingUp);

        const TokenUsageAppSummary codex =
            TokenUsageAnalytics::summarize(TokenUsageProvider::codex, *pooled, true, false, false);
        // The last cumulative totals of each rollout: 2100 + 300, and 40 + 2.
        ASSERT_TRUE(codex.snapshot.counts);
        EXPECT_EQ(codex.snapshot.counts->input, 2100 + 40);
        EXPECT_EQ(codex.snapshot.counts->output, 300 + 2);
        EXPECT_EQ(codex.unreadableFiles, 1);
        EXPECT_EQ((*pooled)[2].error, QStringLiteral("Source unavailable. Choose it again or check file access."));
    }
}

TEST_F(PooledReadFixture, TheOrderOfTheSourcesDecidesWhichLogOfASessionCounts)
{
    std::vector<TokenUsageSource> reversed = sources();
    std::reverse(reversed.begin(), reversed.end());
    const auto pooled = pool(4).run(reversed);
    ASSERT_TRUE(pooled);
    EXPECT_EQ(*pooled, serialRead(reversed));
    const TokenUsageAppSummary claude =
        TokenUsageAnalytics::summarize(TokenUsageProvider::claude, *pooled, true, false, false);
    ASSERT_TRUE(claude.snapshot.counts);
    EXPECT_EQ(claude.snapshot.counts->input, 5 + 200 * 3);
    EXPECT_EQ(claude.snapshot.counts->output, 10 + 200 * 2);
}

TEST_F(PooledReadFixture, ARaisedCancelFlagGivesNoResults)
{
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(pool(3).run(sources(), &cancelled));
}

TEST(TokenUsagePooledRead, UsesAtMostOneThreadPerSourceAndAtLeastOneAndAtMostFourUnlessTold)
{
    TokenUsagePooledRead read;
    read.threads = 4;
    EXPECT_EQ(read.threadsFor(10), 4);
    EXPECT_EQ(read.threadsFor(2), 2);
    EXPECT_EQ(read.threadsFor(0), 1);
    // Without a number: the cores the test may run on, but never more than four.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(TokenUsagePooledRead{}.threadsFor(10000), std::min(4, CPU_COUNT(&allowed)));
}

TEST(TokenUsagePooledRead, TakesAsManyThreadsAsTheCoresItMayRunOnNotTheMachines)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // The calling thread's own cores are put back however the test ends.
    struct Restore {
        cpu_set_t cores;
        ~Restore() { sched_setaffinity(0, sizeof cores, &cores); }
    } restore{allowed};
    struct Case {
        int cores;
        int threads;
    };
    for (const Case& pinned : {Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(pinned.cores);
        if (CPU_COUNT(&allowed) < pinned.cores)
            GTEST_SKIP() << "the test may run on fewer than " << pinned.cores << " cores";
        // The first cores of those the test may run on.
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < pinned.cores; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &fewer);
                ++kept;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
        EXPECT_EQ(TokenUsagePooledRead{}.threadsFor(10000), pinned.threads);
    }
}
