/*
 * Runs the incremental log reader against real files in a temporary folder. The fixture's readers
 * get a fixed clock and a supplied local-disk check, so results depend on file contents, names,
 * times and permissions. Tests write lines from one fixed-width generator, build a reader and call
 * poll(), which gives either a snapshot or a failure; small helpers unpack these into plain
 * values. The reader keeps its offset and running counts between polls, so in tests that poll
 * repeatedly the order of writes, changes and polls is what is being tested. The threaded worker
 * and denied file access have tests of their own near the end.
 */
#include "agents/TokenUsageLogReader.h"

#include "agents/TokenUsageTestPrivileges.h"
#include "agents/TokenUsageTestValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

using namespace pierlane;
using namespace pierlane::tokenUsageTest;

namespace {

// Two hours after the timestamp inside the generated log lines. The fixture's readers take it as
// the present, and touch() counts from it.
const QDateTime checkTime = utc("2026-03-01T12:00:00Z");

// One Codex token-count line with the given cumulative total; every line has
// the same length, 200 bytes with its line feed.
std::string totalsLine(qint64 total)
{
    // The same number goes in twice, as input and as total. The input figure starts at byte 131 of
    // the line; the patching test relies on the two figures lying far enough apart to change one
    // without the other.
    std::string line = R"({"type":"event_msg","timestamp":"2026-03-01T10:00:00Z","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)"
                       + std::to_string(total) + R"(,"output_tokens":0,"total_tokens":)" + std::to_string(total)
                       + "}}}}";
    // The text before padding must not exceed 199 bytes: size() is unsigned, so the difference
    // would wrap to a huge count. A total of 300 gives 175 bytes and 24 spaces. The spaces follow
    // the closing brace, where JSON permits whitespace, so the line still parses.
    line.append(199 - line.size(), ' ');
    return line + "\n";
}

// The helpers are public because case tables call them through a ReaderFixture reference, and a
// derived test class may not reach protected members through a reference to its base.
class ReaderFixture : public ::testing::Test {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A failed assertion returns from this helper only, not from the calling test, which then goes
    // on with whatever is on disk.
    void write(const QString& name, const std::string& bytes, bool append = false) const
    {
        QFile file(path(name));
        // The bitwise or binds tighter than the conditional, so this chooses between Append alone,
        // which QFile takes as writing, and WriteOnly with Truncate. Truncating keeps the existing
        // file and its inode, so to a reader it is the same file with new contents.
        ASSERT_TRUE(file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    // Sets a file's modification time to `seconds` after the check time.
    void touch(const QString& name, int seconds) const
    {
        const qint64 at = checkTime.toSecsSinceEpoch() + seconds;
        // The first entry is the access time and the second the modification time; both are set
        // alike.
        const struct timeval times[2] = {{time_t(at), 0}, {time_t(at), 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path(name)).constData(), times), 0);
    }

    // Builds a reader for the Codex format. An empty `local` counts every volume as local, so only
    // tests about remote disks need to pass a check.
    TokenUsageLogReader reader(const QString& name, TokenUsageSource::Kind kind = TokenUsageSource::Kind::file,
                               qint64 budget = 131072, TokenUsageLocalVolumeCheck local = {}) const
    {
        TokenUsageLogReader::Environment environment;
        environment.now = [] { return checkTime; };
        environment.isLocalVolume = local ? local : [](int) { return true; };
        return TokenUsageLogReader({QUrl::fromLocalFile(path(name)), kind, TokenUsageProvider::codex}, budget, 4096,
                                   std::move(environment));
    }

protected:
    QTemporaryDir m_dir;
};

// Gives nothing when the poll failed, so a test can assert on the optional before reading its
// fields.
std::optional<TokenUsageSnapshot> snapshotOf(const TokenUsagePollResult& result)
{
    if (const auto* snapshot = std::get_if<TokenUsageSnapshot>(&result))
        return *snapshot;
    return std::nullopt;
}

std::optional<TokenUsageReadError> errorOf(const TokenUsagePollResult& result)
{
    if (const auto* failure = std::get_if<TokenUsagePollFailure>(&result))
        return failure->error;
    return std::nullopt;
}

// Returns -1 both for a failed poll and for a snapshot without counts. The generated totals are
// positive, so -1 cannot be mistaken for a figure that was read.
qint64 totalOf(const TokenUsagePollResult& result)
{
    const auto snapshot = snapshotOf(result);
    return snapshot && snapshot->counts ? snapshot->counts->total : -1;
}

} // namespace

// Each poll reads at most its budget of 131,072 bytes, so 307,200 bytes take three: two full ones
// and a last one of 45,056 bytes.
TEST_F(ReaderFixture, ALargeLogIsReadOverSeveralPolls)
{
    // 1,536 lines of 200 bytes: 300 KiB.
    std::string log;
    for (int i = 1; i <= 1536; ++i)
        log += totalsLine(i);
    write("big.jsonl", log);
    TokenUsageLogReader r = reader("big.jsonl");

    const auto first = snapshotOf(r.poll());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->catchingUp);
    EXPECT_EQ(first->counts->total, 655); // 131,072 bytes hold 655 whole lines
    EXPECT_TRUE(first->partialLine);
    EXPECT_EQ(first->fileName, QStringLiteral("big.jsonl"));
    EXPECT_EQ(first->checkedAt, checkTime);
    EXPECT_EQ(r.offset(), 131072u);

    // This poll stops at byte 262,144, again inside a line, with data still to come.
    EXPECT_TRUE(snapshotOf(r.poll())->catchingUp);
    const auto third = snapshotOf(r.poll());
    EXPECT_FALSE(third->catchingUp);
    EXPECT_FALSE(third->partialLine);
    EXPECT_EQ(third->counts->total, 1536);
    EXPECT_EQ(third->counterResets, 0);
}

TEST_F(ReaderFixture, StartsOverWhenTheFileIsNoLongerTheOneRead)
{
    // Three lines, 600 bytes: the anchors hold bytes 0-255 and 344-599. The
    // second line's input figure lies between them, so changing it in place
    // goes unnoticed while the state is kept; read again from the start, the
    // raised figure makes the third line a counter reset.
    const std::string start = totalsLine(100) + totalsLine(200) + totalsLine(300);
    // The first "200" in the line is the input figure, as the timestamp does not contain that
    // sequence. It is at 200 + 131 = 331, and the three digits end before byte 334.
    const qint64 between = 200 + qint64(totalsLine(200).find("200"));
    // These two checks stop the test if a change to the generated line moves the figure into an
    // anchor, where the cases below would no longer show what their names say.
    ASSERT_GE(between, 256);
    ASSERT_LT(between + 3, 344);
    // Opening with ReadWrite does not truncate, so only the given bytes change while the file's
    // size and inode stay the same.
    auto patch = [](ReaderFixture& f, qint64 at, const std::string& bytes) {
        QFile file(f.path("log.jsonl"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(at));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    };
    // `change` runs between two polls of one reader; the numbers are what the second poll must
    // show.
    struct Case {
        const char* name;
        std::function<void(ReaderFixture&)> change;
        qint64 total, resets;
        quint64 offset;
    };
    // The reset count tells a kept state from a fresh read. With 250 written over the first line,
    // reading again meets 250, 200, 300 and counts one reset. With 350 over the third it meets
    // 100, 200, 350: no reset, but a new total.
    const std::vector<Case> cases{
        {"nothing changed", [](ReaderFixture&) {}, 300, 0, 600},
        {"appended", [](ReaderFixture& f) { f.write("log.jsonl", totalsLine(400), true); }, 400, 0, 800},
        {"changed between the anchors: kept", [&](ReaderFixture& f) { patch(f, between, "999"); }, 300, 0, 600},
        {"replaced by a new file",
         [&](ReaderFixture& f) {
             // Written beside it and renamed over it, so the new file cannot
             // get the old one's freed inode number.
             f.write("log.new", start);
             // The new file has the same size and, even after the patch below, the same bytes in
             // both anchors. Only its identity can tell the reader to start over, and the patched
             // 999 followed by 300 then gives the one reset expected.
             ASSERT_EQ(::rename(QFile::encodeName(f.path("log.new")).constData(),
                                QFile::encodeName(f.path("log.jsonl")).constData()),
                       0);
             patch(f, between, "999");
         },
         300, 1, 600},
        {"truncated below the offset", [](ReaderFixture& f) { f.write("log.jsonl", totalsLine(7)); }, 7, 0, 200},
        {"first bytes rewritten in place", [&](ReaderFixture& f) { patch(f, 0, totalsLine(250)); }, 300, 1, 600},
        {"bytes before the offset rewritten", [&](ReaderFixture& f) { patch(f, 400, totalsLine(350)); }, 350, 0, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Truncates whatever the previous case left, so each case starts from the same 600 bytes
        // with a new reader.
        write("log.jsonl", start);
        TokenUsageLogReader r = reader("log.jsonl");
        // The first poll must take in all three lines; otherwise the change would meet a reader
        // that has no full state to keep or drop.
        ASSERT_EQ(totalOf(r.poll()), 300);
        c.change(*this);
        const auto snapshot = snapshotOf(r.poll());
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->counts->total, c.total);
        EXPECT_EQ(snapshot->counterResets, c.resets);
        EXPECT_EQ(r.offset(), c.offset);
    }
}

// Logs compete by modification time, then by name. The .json file and the hidden file carry the
// newest times set here, so they would win if they were not passed over.
TEST_F(ReaderFixture, AFolderFollowsItsNewestLog)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("logs"));
    // Written before a.jsonl, so a tie settled by order of creation would pick the wrong file.
    write("logs/b.jsonl", totalsLine(2));
    write("logs/a.jsonl", totalsLine(1));
    write("logs/z.JSONL", totalsLine(3));
    write("logs/newest.json", totalsLine(4));
    write("logs/.hidden.jsonl", totalsLine(5));
    touch("logs/a.jsonl", 0);
    touch("logs/b.jsonl", 0);
    touch("logs/z.JSONL", -10);
    touch("logs/newest.json", 100);
    touch("logs/.hidden.jsonl", 100);
    // The target is relative to the link's own folder, so it leads to logs/b.jsonl. The link, the
    // FIFO and the directory all have a matching suffix and must be ruled out by type.
    ASSERT_EQ(::symlink("b.jsonl", QFile::encodeName(path("logs/link.jsonl")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("logs/fifo.jsonl")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("logs/sub.jsonl"));
    TokenUsageLogReader r = reader("logs", TokenUsageSource::Kind::folder);

    auto snapshot = snapshotOf(r.poll());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->fileName, QStringLiteral("a.jsonl")); // equal times: the smaller name
    EXPECT_EQ(snapshot->counts->total, 1);

    // Five seconds past a.jsonl is enough for the same reader to change files at its next poll.
    touch("logs/b.jsonl", 5);
    snapshot = snapshotOf(r.poll());
    EXPECT_EQ(snapshot->fileName, QStringLiteral("b.jsonl"));
    EXPECT_EQ(snapshot->counts->total, 2);

    // Goes from the oldest log to the newest, which also shows that the upper-case suffix is
    // accepted in a folder.
    touch("logs/z.JSONL", 50);
    EXPECT_EQ(snapshotOf(r.poll())->fileName, QStringLiteral("z.JSONL"));
}

// Checks the limit on folder entries, the lack of any search in subfolders, and the sentence shown
// for each error.
TEST_F(ReaderFixture, FolderFailures)
{
    // Makes the folder with any missing parents, then fills it with files that are not logs. With
    // zero files it only makes the folder.
    auto fill = [this](const QString& folder, int files) {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(folder));
        for (int i = 0; i < files; ++i)
            write(folder + "/" + QString::number(i) + ".txt", "x");
    };
    // Entries of every kind count towards the limit: 511 text files and one log make 512, which is
    // allowed, while 512 and one log make 513, which is not.
    fill("full", 511);
    write("full/log.jsonl", totalsLine(1));
    fill("over", 512);
    write("over/log.jsonl", totalsLine(1));
    fill("nested/inner", 0);
    write("nested/inner/log.jsonl", totalsLine(1));
    fill("empty", 0);
    write("file.jsonl", totalsLine(1));

    struct Case {
        const char* folder;
        std::optional<TokenUsageReadError> error; // absent: a snapshot
        const char* sentence;
    };
    const std::vector<Case> cases{
        {"full", std::nullopt, ""},
        {"over", TokenUsageReadError::folderLimit,
         "Folder exceeds 512 entries. Choose a smaller folder or a session file."},
        {"nested", TokenUsageReadError::noLogs,
         "No immediate JSONL files. Choose a session file or its containing folder."},
        {"empty", TokenUsageReadError::noLogs,
         "No immediate JSONL files. Choose a session file or its containing folder."},
        {"file.jsonl", TokenUsageReadError::invalidFile, "Choose a regular JSONL session log."},
        {"missing", TokenUsageReadError::unavailable, "Source unavailable. Choose it again or check file access."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TokenUsageLogReader r = reader(c.folder, TokenUsageSource::Kind::folder);
        const TokenUsagePollResult result = r.poll();
        // The accepted folder has no error and so no sentence; finding its single log among the
        // text files is the whole check.
        if (!c.error) {
            EXPECT_EQ(totalOf(result), 1);
            continue;
        }
        EXPECT_EQ(errorOf(result), c.error);
        EXPECT_EQ(message(*c.error), QString::fromLatin1(c.sentence));
    }
}

// The suffix is matched without regard to case and must end the name. A matching name is not
// enough either: the entry itself must be a regular file, so even a link to an accepted log is
// refused.
TEST_F(ReaderFixture, OnlyRegularLocalLogsAreRead)
{
    write("log.jsonl", totalsLine(1));
    write("LOUD.JSONL", totalsLine(2));
    write("log.json", totalsLine(3));
    write("log.jsonl.bak", totalsLine(4));
    ASSERT_EQ(::symlink("log.jsonl", QFile::encodeName(path("link.jsonl")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.jsonl")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.jsonl"));

    struct Case {
        const char* name;
        std::optional<TokenUsageReadError> error;
        qint64 total;
    };
    const std::vector<Case> cases{
        {"log.jsonl", std::nullopt, 1},
        {"LOUD.JSONL", std::nullopt, 2},
        {"log.json", TokenUsageReadError::invalidFile, 0},
        {"log.jsonl.bak", TokenUsageReadError::invalidFile, 0},
        {"link.jsonl", TokenUsageReadError::invalidFile, 0},
        // A FIFO without a writer: refused at once, never waited on.
        {"fifo.jsonl", TokenUsageReadError::invalidFile, 0},
        {"folder.jsonl", TokenUsageReadError::invalidFile, 0},
        {"missing.jsonl", TokenUsageReadError::unavailable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenUsageLogReader r = reader(c.name);
        const TokenUsagePollResult result = r.poll();
        // Both sides are optionals, so this one comparison also requires that a case without an
        // expected error did not fail.
        EXPECT_EQ(errorOf(result), c.error);
        if (!c.error) {
            EXPECT_EQ(totalOf(result), c.total);
        }
    }

    // Not a file URL.
    TokenUsageLogReader web({QUrl("https://example.com/log.jsonl"), TokenUsageSource::Kind::file,
                             TokenUsageProvider::codex},
                            131072, 4096);
    // The URL ends in .jsonl, so the name gives no cause for refusal; it is turned down for not
    // being local, with the same error as a network volume.
    EXPECT_EQ(errorOf(web.poll()), TokenUsageReadError::localOnly);
}

TEST_F(ReaderFixture, ANetworkVolumeIsRefusedBeforeAnyByteIsRead)
{
    write("log.jsonl", totalsLine(1));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("logs"));
    write("logs/log.jsonl", totalsLine(1));
    // A file and a folder source must both consult the check; the offset of 0 shows that nothing
    // was consumed.
    for (TokenUsageSource::Kind kind : {TokenUsageSource::Kind::file, TokenUsageSource::Kind::folder}) {
        TokenUsageLogReader r = reader(kind == TokenUsageSource::Kind::file ? "log.jsonl" : "logs", kind, 131072,
                                       [](int) { return false; });
        const TokenUsagePollResult result = r.poll();
        EXPECT_EQ(errorOf(result), TokenUsageReadError::localOnly);
        EXPECT_EQ(message(TokenUsageReadError::localOnly), QStringLiteral("Choose a source on a local disk."));
        EXPECT_EQ(r.offset(), 0u);
    }
    // The kinds of file system that count as remote.
    EXPECT_FALSE(tokenUsageVolumes::isLocalType(0x6969));     // NFS
    // This value has its top bit set and does not fit a signed 32-bit integer, so narrowing it to
    // one would change it and break the match.
    EXPECT_FALSE(tokenUsageVolumes::isLocalType(0xFF534D42)); // CIFS
    EXPECT_FALSE(tokenUsageVolumes::isLocalType(0x01021997)); // 9P
    EXPECT_FALSE(tokenUsageVolumes::isLocalType(0x65735546)); // FUSE
    EXPECT_TRUE(tokenUsageVolumes::isLocalType(0xEF53));      // ext4
    EXPECT_TRUE(tokenUsageVolumes::isLocalType(0x01021994));  // tmpfs
}

TEST_F(ReaderFixture, ACancelledPollReturnsNoSnapshotAndLosesNoBytes)
{
    write("log.jsonl", totalsLine(1) + totalsLine(2));
    // A budget of 200 bytes is exactly one line, so each completed poll moves on by one line and
    // lost bytes would show in the totals.
    TokenUsageLogReader r = reader("log.jsonl", TokenUsageSource::Kind::file, 200);
    std::atomic<bool> cancelled{true};
    const TokenUsagePollResult result = r.poll(&cancelled);
    // std::get throws if the variant holds a snapshot, so a poll that ignored the flag fails the
    // test here.
    EXPECT_EQ(std::get<TokenUsagePollFailure>(result), TokenUsagePollFailure::cancellation());
    EXPECT_EQ(r.offset(), 0u);
    EXPECT_EQ(totalOf(r.poll()), 1);
    EXPECT_EQ(totalOf(r.poll()), 2);
    EXPECT_EQ(r.offset(), 400u);
}

// Budgets are held between 1 byte and 2 MiB and messages between 1 and 50,000; zero and negative
// values become 1. No file is needed, since the reader is never polled.
TEST_F(ReaderFixture, LimitsAreClamped)
{
    struct Case {
        qint64 budget, messages, expectedBudget, expectedMessages;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 1, 1},
                                           {10 * 1024 * 1024, 100000, 2 * 1024 * 1024, 50000},
                                           {131072, 4096, 131072, 4096},
                                           {-5, -5, 1, 1}}) {
        TokenUsageLogReader r({QUrl::fromLocalFile(path("x.jsonl")), TokenUsageSource::Kind::file,
                               TokenUsageProvider::claude},
                              c.budget, c.messages);
        EXPECT_EQ(r.byteBudget(), c.expectedBudget);
        EXPECT_EQ(r.maximumMessages(), c.expectedMessages);
    }
}

TEST_F(ReaderFixture, TheWorkerAnswersOnTheOwnersThreadUnlessCancelled)
{
    write("log.jsonl", totalsLine(5));
    TokenUsageLogReader::Environment environment;
    environment.isLocalVolume = [](int) { return true; };
    TokenUsageLogReaderWorker worker({QUrl::fromLocalFile(path("log.jsonl")), TokenUsageSource::Kind::file,
                                      TokenUsageProvider::codex},
                                     131072, 4096, environment);
    std::vector<qint64> answers;
    const TokenUsageCancelFlag dropped = makeTokenUsageCancelFlag();
    worker.poll(dropped, [&](TokenUsagePollResult) { answers.push_back(-1); });
    // This thread's event loop does not run between the request and this store. An answer
    // delivered through that loop therefore meets a raised flag, however quickly the worker
    // finished reading.
    dropped->store(true);
    worker.poll(makeTokenUsageCancelFlag(), [&](TokenUsagePollResult result) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        answers.push_back(totalOf(result));
    });
    QElapsedTimer timer;
    timer.start();
    // Pumps events until an answer arrives, for at most five seconds, so a worker that never
    // answers fails the comparison below instead of hanging the test.
    while (answers.empty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    // Comparing the whole list also catches the dropped request: had its callback run, the list
    // would contain -1 as well.
    EXPECT_EQ(answers, std::vector<qint64>{5});
}

TEST_F(ReaderFixture, AccessDeniedIsAnUnavailableSource)
{
    write("locked.jsonl", totalsLine(1));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("closed"));
    write("closed/log.jsonl", totalsLine(2));
    // QTemporaryDir makes its folder accessible to the owner only. Others need to pass through it
    // here, or the refusal would come from this folder and not from the entries under test.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked.jsonl")).constData(), 0), 0);
    // Must follow the write into the folder, which needs access. The mode is put back after the
    // check so that the temporary folder can be emptied; locked.jsonl needs no such step, because
    // deleting a file depends on its folder's mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path("closed")).constData(), 0), 0);
    const QString folder = m_dir.path();
    // Permission bits do not hold back the superuser, so the polls run through this helper. The
    // closure copies the path and reports in text, which is compared outside it.
    const QByteArray answer = tokenUsageTest::asUnprivileged([folder] {
        QByteArray text;
        for (const auto& [name, kind] : std::vector<std::pair<QString, TokenUsageSource::Kind>>{
                 {"locked.jsonl", TokenUsageSource::Kind::file}, {"closed", TokenUsageSource::Kind::folder}}) {
            TokenUsageLogReader reader({QUrl::fromLocalFile(folder + "/" + name), kind, TokenUsageProvider::codex},
                                       131072, 4096, {{}, [](int) { return true; }});
            const TokenUsagePollResult result = reader.poll();
            const auto* failure = std::get_if<TokenUsagePollFailure>(&result);
            text += failure && failure->error == TokenUsageReadError::unavailable ? "unavailable " : "other ";
        }
        return text;
    });
    ::chmod(QFile::encodeName(path("closed")).constData(), 0700);
    EXPECT_EQ(answer, QByteArray("unavailable unavailable "));
}
