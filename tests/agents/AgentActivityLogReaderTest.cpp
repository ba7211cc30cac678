/*
 * Polls an AgentActivityLogReader over real files in a temporary folder and checks the session
 * row, byte offset or failure that comes back. A test writes log bytes through the fixture, builds
 * a reader with a fixed answer on whether the volume is local and, mostly, a fixed clock, then
 * polls. The reader keeps its offset and counts between polls, so the order of writes and polls
 * within a test matters. The cases cover where reading starts, how far one poll gets, growing and
 * replaced logs, refused sources, row ids, cancellation and links.
 */
#include "agents/AgentActivityLogReader.h"

#include "agents/AgentActivityTestValues.h"
#include "agents/TokenUsageDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

using namespace pierlane;
using namespace pierlane::agentActivityTest;

namespace {

using AS = AgentActivityStatus;

// One minute after the 11:59:00 stamp of the padded lines, so these events count as current under
// the 300 s limit that the tests pass to displayStatus.
const QDateTime readerNow = at("2026-03-01T12:00:00.000Z");

// A Codex event line padded with blanks to exactly `bytes` bytes, its line
// feed included.
std::string paddedCodexLine(const std::string& type, qsizetype bytes, const std::string& fields = {})
{
    // The raw string leaves the quote around the type open. The code closes it, adds `fields` as
    // further members of the payload, and ends payload and event with the two braces.
    std::string line = R"({"timestamp":"2026-03-01T11:59:00Z","type":"event_msg","payload":{"type":")" + type + "\""
                       + (fields.empty() ? "" : "," + fields) + "}}";
    // Blanks after the closing braces are JSON whitespace, so the event means the same at any
    // length. `bytes` must be greater than the length of the unpadded line: the subtraction is
    // unsigned and would wrap to a huge count.
    line.append(size_t(bytes) - 1 - line.size(), ' ');
    return line + "\n";
}

// Each test gets its own fixture and so its own temporary folder, which is removed along with it.
class TailFixture : public ::testing::Test {
public:
    // Below the temporary folder's real path: the reader refuses a link
    // anywhere in a path, and the system's temporary folder may lie behind one.
    QString path(const QString& relative) const
    {
        // Only the folder itself is resolved. `relative` is appended as given, so links and dot
        // segments that a test puts below the folder still reach the reader.
        return QFileInfo(m_folder.path()).canonicalFilePath() + QLatin1Char('/') + relative;
    }

    // WriteOnly empties an existing file in place, so it stays the same file on disk with new
    // content. A failed ASSERT leaves only this function; the calling test goes on.
    void write(const QString& relative, const std::string& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) const
    {
        const QString file = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(mode));
        // `out` closes on return and flushes its buffer, so a poll made after this call sees the
        // bytes.
        ASSERT_EQ(out.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    void append(const QString& relative, const std::string& bytes) const
    {
        // QFile takes Append alone as opening for writing at the end, so the earlier bytes stay as
        // they are.
        write(relative, bytes, QIODevice::Append);
    }

    static TokenUsageSource source(const QString& file, TokenUsageProvider provider = TokenUsageProvider::codex)
    {
        return {QUrl::fromLocalFile(file), TokenUsageSource::Kind::file, provider};
    }

    // `budget` limits the bytes read by one poll, and `tail` sets how far before the end of a long
    // log reading starts. The defaults are the largest values the reader accepts, as LimitsAreHeld
    // shows.
    AgentActivityLogReader reader(const QString& relative, TokenUsageProvider provider = TokenUsageProvider::codex,
                                  qint64 budget = 131'072, qint64 tail = 262'144, bool local = true) const
    {
        return AgentActivityLogReader(source(path(relative), provider), budget, tail,
                                      {[] { return readerNow; }, [local](int) { return local; }});
    }

    // Unwraps a poll that must succeed. ASSERT cannot be used in a function that returns a value,
    // so a failure is recorded and an empty session returned; the test goes on, and its later
    // expectations may fail as a result.
    static AgentActivitySession row(AgentActivitySessionResult result)
    {
        if (const auto* failure = std::get_if<AgentActivityPollFailure>(&result)) {
            ADD_FAILURE() << "the poll failed: cancelled " << failure->cancelled << ", error "
                          << (failure->error ? rawValue(*failure->error).toStdString() : std::string("none"));
            return {};
        }
        return std::get<AgentActivitySession>(result);
    }

protected:
    QTemporaryDir m_folder;
};

} // namespace

// Reading starts at 1,048,576 - 262,144 = 786,432. The first poll reads one budget of 131,072
// bytes and stops at 917,504; the second reads the remaining 131,072 bytes to the end.
TEST_F(TailFixture, ALargeLogIsReadFromItsTailOverTwoPolls)
{
    // 1 MiB of 1 KiB lines: a turn start first, running events after it.
    std::string log = paddedCodexLine("task_started", 1024, R"("turn_id":"A")");
    while (log.size() < 1024 * 1024)
        log += paddedCodexLine("agent_reasoning", 1024, R"("turn_id":"A")");
    write("big.jsonl", log);
    AgentActivityLogReader tail = reader("big.jsonl");

    AgentActivitySession first = row(tail.poll());
    EXPECT_EQ(tail.offset(), 917'504u);
    EXPECT_TRUE(first.catchingUp);
    EXPECT_TRUE(first.historyIsPartial);
    EXPECT_EQ(first.startedTurns, 0); // the start lies before the tail
    // An agent_reasoning event is enough for the running status, even though the start of its turn
    // was not read. displayStatus holds it back as unknown while the row is still catching up.
    EXPECT_EQ(first.status, AS::running);
    EXPECT_EQ(first.displayStatus(readerNow, 300), AS::unknown);
    EXPECT_EQ(first.skippedLines, 0); // the cut line at the start is dropped, not counted
    EXPECT_EQ(first.checkedAt, readerNow);
    EXPECT_EQ(first.id, AgentActivityLogReader::id(source(path("big.jsonl"))));

    AgentActivitySession second = row(tail.poll());
    EXPECT_EQ(tail.offset(), 1'048'576u);
    EXPECT_FALSE(second.catchingUp);
    EXPECT_FALSE(second.partialLine);
    EXPECT_EQ(second.displayStatus(readerNow, 300), AS::running);
}

// 256 lines of 1,024 bytes make exactly 262,144, so the limit is inclusive: a log as long as the
// tail is read from its first byte and its history is complete.
TEST_F(TailFixture, ALogNoLongerThanTheTailIsReadWhole)
{
    std::string log = paddedCodexLine("task_started", 1024, R"("turn_id":"A")");
    while (log.size() < 262'144)
        log += paddedCodexLine("token_count", 1024, R"("turn_id":"A")");
    ASSERT_EQ(log.size(), 262'144u);
    write("exact.jsonl", log);
    AgentActivityLogReader tail = reader("exact.jsonl", TokenUsageProvider::codex, 131'072);
    // This reads the first half. The row is not needed, but row() still reports a failed poll.
    row(tail.poll());
    const AgentActivitySession done = row(tail.poll());
    EXPECT_FALSE(done.historyIsPartial);
    EXPECT_EQ(done.startedTurns, 1);
    EXPECT_FALSE(done.catchingUp);
}

TEST_F(TailFixture, ALongRolloutHeaderNamesTheSession)
{
    // With 200 KiB of filler the header is longer than one poll's budget of 131,072 bytes, and it
    // ends far before the tail, which starts at 786,432. The id and the folder must therefore come
    // from the head of the log, apart from the tail, and already with the first poll.
    std::string log = R"({"timestamp":"2026-03-01T11:00:00Z","type":"session_meta","payload":{"id":"0199-ab","cwd":"/home/u/repo","instructions":")"
                      + std::string(200 * 1024, 'i') + "\"}}\n";
    while (log.size() < 1024 * 1024)
        log += paddedCodexLine("agent_reasoning", 1024);
    write("rollout.jsonl", log);
    AgentActivityLogReader tail = reader("rollout.jsonl");
    const AgentActivitySession session = row(tail.poll());
    EXPECT_EQ(session.sessionID, QStringLiteral("0199-ab"));
    // The project is the last component of cwd: /home/u/repo gives repo.
    EXPECT_EQ(session.projectName, QStringLiteral("repo"));
    EXPECT_TRUE(session.historyIsPartial);
}

TEST_F(TailFixture, AppendedBytesAreReadOnceAndASplitLineWhole)
{
    const std::string start = paddedCodexLine("task_started", 200, R"("turn_id":"A")");
    const std::string ask = paddedCodexLine("exec_approval_request", 200, R"("turn_id":"A","call_id":"c1")");
    // The log ends 90 bytes into the second event with no line feed. The first event must count
    // already, while the open line only marks the row as partial.
    write("grow.jsonl", start + ask.substr(0, 90));
    AgentActivityLogReader tail = reader("grow.jsonl");
    AgentActivitySession session = row(tail.poll());
    EXPECT_EQ(session.status, AS::running);
    EXPECT_TRUE(session.partialLine);
    EXPECT_EQ(session.displayStatus(readerNow, 300), AS::unknown);

    append("grow.jsonl", ask.substr(90));
    session = row(tail.poll());
    // The 110 bytes just added parse only when joined to the 90 before them. If either part were
    // lost, the status would stay running or a line would be skipped.
    EXPECT_EQ(session.status, AS::waiting);
    EXPECT_FALSE(session.partialLine);
    EXPECT_EQ(session.startedTurns, 1);
    EXPECT_EQ(session.skippedLines, 0);
    // Two lines of 200 bytes, each byte passed once.
    EXPECT_EQ(tail.offset(), 400u);

    // Nothing new: nothing changes but the time of the check.
    const AgentActivitySession again = row(tail.poll());
    // The clock is fixed, so even checkedAt is the same and the whole rows can be compared.
    EXPECT_EQ(again, session);
}

// The reader has counted one start and one completion in 400 bytes. It must drop both when the
// content under its path is no longer what it read, and keep both when the log has only grown.
TEST_F(TailFixture, StartsOverWhenTheFileIsNoLongerTheOneRead)
{
    const std::string start = paddedCodexLine("task_started", 200, R"("turn_id":"A")");
    const std::string complete = paddedCodexLine("task_complete", 200, R"("turn_id":"A")");
    const std::string reasoning = paddedCodexLine("agent_reasoning", 200, R"("turn_id":"B")");
    struct Case {
        const char* name;
        std::function<void(TailFixture&)> change;
        qint64 started, completed;
    };
    // The two numbers are the counts expected after the change. Starting over finds one
    // task_started and no completion, so 1 and 0; counts carried into a second reading would give
    // 2 starts. The appended line adds to neither count, so growth leaves 1 and 1.
    const std::vector<Case> cases{
        {"replaced by another file",
         [&](TailFixture& f) {
             f.write("next.jsonl", start);
             // The rename puts another file under the old name, so the path stays the same while
             // the file on disk differs.
             ASSERT_EQ(::rename(QFile::encodeName(f.path("next.jsonl")).constData(),
                                QFile::encodeName(f.path("log.jsonl")).constData()),
                       0);
         },
         1, 0},
        {"truncated", [&](TailFixture& f) { f.write("log.jsonl", start); }, 1, 0},
        {"rewritten to the same length with other lines",
         [&](TailFixture& f) {
             QFile file(f.path("log.jsonl"));
             // ReadWrite does not empty the file. Bytes 200 to 399 are overwritten and the length
             // stays 400, so the size alone cannot show that the completion is gone.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(200));
             ASSERT_EQ(file.write(reasoning.data(), 200), 200);
         },
         1, 0},
        {"only grown", [&](TailFixture& f) { f.append("log.jsonl", reasoning); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces whatever the previous case left under this name, and the new reader begins
        // without an offset.
        write("log.jsonl", start + complete);
        AgentActivityLogReader tail = reader("log.jsonl");
        const AgentActivitySession before = row(tail.poll());
        ASSERT_EQ(before.completedTurns, 1);
        c.change(*this);
        const AgentActivitySession after = row(tail.poll());
        EXPECT_EQ(after.startedTurns, c.started);
        EXPECT_EQ(after.completedTurns, c.completed);
    }
}

// A path with nothing at it gives unavailable; a source of the wrong kind, place or name gives
// invalidSource.
TEST_F(TailFixture, OnlyRegularLocalLogsWithoutLinksAreRead)
{
    const std::string line = paddedCodexLine("task_started", 200, R"("turn_id":"A")");
    write("real/log.jsonl", line);
    write("real/upper.JSONL", line);
    write("real/log.json", line);
    write("real/log.jsonl.bak", line);
    ASSERT_TRUE(QDir().mkpath(path("real/folder.jsonl")));
    // A plain blocking open of a FIFO for reading waits for a writer. None comes here, so a reader
    // that waited would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("real/fifo.jsonl")).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path("real")).constData(), QFile::encodeName(path("linked")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path("real/log.jsonl")).constData(),
                        QFile::encodeName(path("real/final.jsonl")).constData()),
              0);
    struct Case {
        const char* name;
        TokenUsageSource source;
        bool local;
        std::optional<AgentActivityReadError> error; // nothing: read
    };
    using E = AgentActivityReadError;
    const auto file = [&](const char* relative) { return source(path(QString::fromLatin1(relative))); };
    // The extension is compared without regard to case and must come last in the name. The regular
    // log and the network volume name the same file, so there the answer of the local check alone
    // decides.
    const std::vector<Case> cases{
        {"a regular log", file("real/log.jsonl"), true, std::nullopt},
        {"the extension in capitals", file("real/upper.JSONL"), true, std::nullopt},
        {"a dot segment", file("real/../real/./log.jsonl"), true, std::nullopt},
        {"another extension", file("real/log.json"), true, E::invalidSource},
        {"an extension after the log's", file("real/log.jsonl.bak"), true, E::invalidSource},
        {"through a linked folder", file("linked/log.jsonl"), true, E::invalidSource},
        {"a link as the log", file("real/final.jsonl"), true, E::invalidSource},
        {"a folder", file("real/folder.jsonl"), true, E::invalidSource},
        {"a FIFO", file("real/fifo.jsonl"), true, E::invalidSource},
        {"a network volume", file("real/log.jsonl"), false, E::invalidSource},
        {"a folder source",
         {QUrl::fromLocalFile(path("real")), TokenUsageSource::Kind::folder, TokenUsageProvider::codex}, true,
         E::invalidSource},
        {"not a file URL", {QUrl(QStringLiteral("https://example.com/a.jsonl")), TokenUsageSource::Kind::file,
                            TokenUsageProvider::codex},
         true, E::invalidSource},
        {"missing", file("real/missing.jsonl"), true, E::unavailable},
        {"in a missing folder", file("nowhere/log.jsonl"), true, E::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand, since reader() can only make file sources below the temporary folder.
        AgentActivityLogReader tail(c.source, 131'072, 262'144,
                                    {[] { return readerNow; }, [local = c.local](int) { return local; }});
        const AgentActivitySessionResult result = tail.poll();
        if (!c.error) {
            EXPECT_EQ(row(result).status, AS::running);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<AgentActivityPollFailure>(result));
        EXPECT_EQ(std::get<AgentActivityPollFailure>(result), AgentActivityPollFailure::read(*c.error));
    }
}

// A name gives an agent id only for the claude provider, and only if the part between `agent-` and
// `.jsonl` is not empty and holds no blank: agent-5f2.jsonl gives 5f2.
TEST_F(TailFixture, SubAgentTranscriptsAreNamedByTheirFile)
{
    struct Case {
        const char* file;
        TokenUsageProvider provider;
        std::optional<QString> agentID;
    };
    const std::vector<Case> cases{
        {"agent-5f2.jsonl", TokenUsageProvider::claude, QStringLiteral("5f2")},
        {"agent-5f2.jsonl", TokenUsageProvider::codex, std::nullopt},
        {"agent-a b.jsonl", TokenUsageProvider::claude, std::nullopt},
        {"agent-.jsonl", TokenUsageProvider::claude, std::nullopt},
        {"main.jsonl", TokenUsageProvider::claude, std::nullopt},
    };
    // This side-chain line is the whole log, so the status shows directly whether the reader used
    // it or passed over it.
    const std::string side =
        R"({"type":"user","isSidechain":true,"timestamp":"2026-03-01T11:59:00Z","message":{"content":"go"}})" "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + rawValue(c.provider).toStdString());
        write(QString::fromUtf8(c.file), side);
        AgentActivityLogReader tail = reader(QString::fromUtf8(c.file), c.provider);
        // The id is already known before the first poll, as it comes from the name and not from
        // the content.
        EXPECT_EQ(tail.agentID(), c.agentID);
        const AgentActivitySession session = row(tail.poll());
        EXPECT_EQ(session.agentID, c.agentID);
        if (c.provider == TokenUsageProvider::claude) {
            // A main transcript passes over side-chain lines.
            EXPECT_EQ(session.status, c.agentID ? AS::running : AS::unknown);
        }
    }
}

// The ids are compared with fixed values, so a change in how they are built shows up here. The
// /srv paths need not exist, because an id is made without reading the log.
TEST_F(TailFixture, RowIdentitiesNameTheProviderAndThePath)
{
    struct Case {
        const char* name;
        TokenUsageSource source;
        const char* id;
    };
    // Dot segments are removed from the path text first: /srv/x/../logs/./a.jsonl becomes
    // /srv/logs/a.jsonl and so has the id of the first case.
    const std::vector<Case> cases{
        {"Codex", source(QStringLiteral("/srv/logs/a.jsonl")),
         "5d79211e3be4fbb091f407589c3c79f112bf85f35234d62b615b7c0505052e35"},
        {"Claude Code", source(QStringLiteral("/srv/logs/a.jsonl"), TokenUsageProvider::claude),
         "5dce49881bdc16d8ea612f27535602cdfd3b9d1f5013dc13cff986de99617dd6"},
        {"dot segments", source(QStringLiteral("/srv/x/../logs/./a.jsonl")),
         "5d79211e3be4fbb091f407589c3c79f112bf85f35234d62b615b7c0505052e35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentActivityLogReader::id(c.source), QString::fromLatin1(c.id));
    }
    // Links are not resolved: the same file through a link is another row.
    write("real/log.jsonl", "");
    ASSERT_EQ(::symlink(QFile::encodeName(path("real")).constData(), QFile::encodeName(path("linked")).constData()), 0);
    EXPECT_NE(AgentActivityLogReader::id(source(path("linked/log.jsonl"))),
              AgentActivityLogReader::id(source(path("real/log.jsonl"))));
}

TEST_F(TailFixture, ACancelledPollStopsBeforeTheNextChunkAndLosesNothing)
{
    std::string log = paddedCodexLine("task_started", 1024, R"("turn_id":"A")");
    while (log.size() < 100 * 1024)
        log += paddedCodexLine("agent_reasoning", 1024, R"("turn_id":"A")");
    write("log.jsonl", log);
    std::atomic<bool> cancelled{false};
    // The clock is read as each chunk is handed over: the first one cancels.
    AgentActivityLogReader tail(source(path("log.jsonl")), 131'072, 262'144,
                                {[&cancelled] {
                                     cancelled = true;
                                     return readerNow;
                                 },
                                 [](int) { return true; }});
    // The flag is still false when the poll begins and turns true while the first chunk is handed
    // over, so the poll ends before the second.
    EXPECT_EQ(tail.poll(&cancelled), AgentActivitySessionResult(AgentActivityPollFailure::cancellation()));
    // The chunk already handed over stays counted: the offset stands after 32 KiB, not back at 0.
    EXPECT_EQ(tail.offset(), 32'768u);
    // Without a flag the poll cannot be cancelled, although the clock goes on setting `cancelled`.
    // It reads the remaining 69,632 bytes, which fit in one budget, and the start from the first
    // chunk is still counted once.
    const AgentActivitySession session = row(tail.poll(nullptr));
    EXPECT_EQ(tail.offset(), 102'400u);
    EXPECT_EQ(session.startedTurns, 1);
    EXPECT_FALSE(session.historyIsPartial);

    // A flag that is set beforehand makes the poll fail too, even with nothing left to read.
    std::atomic<bool> before{true};
    EXPECT_EQ(tail.poll(&before), AgentActivitySessionResult(AgentActivityPollFailure::cancellation()));
    EXPECT_EQ(tail.offset(), 102'400u);
}

// The budget is held between 1 and 131,072 and the tail between 1 and 262,144. Zero and negative
// values become 1, values one above the top become the top, and values in between stay.
TEST_F(TailFixture, LimitsAreHeld)
{
    struct Case {
        qint64 budget, tail, expectedBudget, expectedTail;
    };
    const std::vector<Case> cases{
        {0, 0, 1, 1}, {-5, -5, 1, 1}, {131'073, 262'145, 131'072, 262'144}, {4096, 8192, 4096, 8192},
    };
    for (const Case& c : cases) {
        const AgentActivityLogReader tail(source(QStringLiteral("/x/a.jsonl")), c.budget, c.tail);
        EXPECT_EQ(tail.byteBudget(), c.expectedBudget);
        EXPECT_EQ(tail.initialTailBytes(), c.expectedTail);
    }
}

TEST_F(TailFixture, LogsUnderALinkedAgentFolderAreRead)
{
    // A dotfiles setup: the home's agent folder and the home itself are links.
    write("dotfiles/claude/projects/p/s.jsonl",
          R"({"type":"user","timestamp":"2026-03-01T11:59:00Z","uuid":"u1","message":{"content":"go"}})" "\n");
    ASSERT_TRUE(QDir().mkpath(path("home")));
    ASSERT_EQ(::symlink(QFile::encodeName(path("dotfiles/claude")).constData(),
                        QFile::encodeName(path("home/.claude")).constData()),
              0);
    // From linked-home the log lies behind two links: linked-home leads to home, whose .claude
    // leads to dotfiles/claude.
    ASSERT_EQ(::symlink(QFile::encodeName(path("home")).constData(), QFile::encodeName(path("linked-home")).constData()),
              0);
    for (const char* home : {"home", "linked-home"}) {
        SCOPED_TRACE(home);
        const TokenUsageDiscovery discovery(path(QString::fromLatin1(home)), {}, 8, 8192, [](int) { return true; });
        const std::optional<TokenUsageDiscoveryResult> found = discovery.scan();
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->sources.size(), 1u);
        const TokenUsageSource& log = found->sources.front();
        // The scan must return the resolved path from either home. This is what lets the reader,
        // which refuses links, open the log it is given.
        EXPECT_EQ(QDir::cleanPath(log.url.toLocalFile()),
                  QFileInfo(path("dotfiles/claude/projects/p/s.jsonl")).canonicalFilePath());
        AgentActivityLogReader tail(log, 131'072, 262'144, {[] { return readerNow; }, [](int) { return true; }});
        EXPECT_EQ(row(tail.poll()).status, AS::running);
    }
    // The same log named through the links is still refused.
    AgentActivityLogReader linked = reader("home/.claude/projects/p/s.jsonl", TokenUsageProvider::claude);
    EXPECT_EQ(linked.poll(), AgentActivitySessionResult(AgentActivityPollFailure::read(AgentActivityReadError::invalidSource)));
}
