/*
 * Tests the search for session logs below the Codex and Claude folders, using real files in a
 * temporary home folder. The fixture creates logs and folders with chosen ages, runs a scan and
 * turns the found sources into paths relative to that home. The tests check which roots are used,
 * which entries count as logs, their order, and the limits on files, entries and depth. They also
 * separate two outcomes per agent: limited, when the search stopped early, and unavailable, when a
 * folder could not be searched.
 */
#include "agents/TokenUsageDiscovery.h"

#include "agents/TokenUsageTestPrivileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace pierlane;

namespace {

// Each test gets its own home folder, removed with the fixture. The ASSERT macros inside the
// helpers end just the helper and not the calling test, so a failed setup step can be followed by
// further failures.
class DiscoveryFixture : public ::testing::Test {
public:
    QString home() const { return m_home.path(); }
    QString path(const QString& relative) const { return m_home.filePath(relative); }

    // A log (or any file) at `relative`, changed `age` seconds before a fixed time.
    void log(const QString& relative, int age = 0) const
    {
        const QString file = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.close();
        // The age is set after the file is closed, since creating and writing it updates its time.
        setAge(relative, age);
    }

    void setAge(const QString& relative, int age) const
    {
        // Ages count back from a fixed moment, so a larger age means an older entry and the order
        // doesn't depend on how fast the test runs. lutimes changes a link itself and not its
        // target.
        const time_t at = 1'800'000'000 - age;
        const struct timeval times[2] = {{at, 0}, {at, 0}};
        ASSERT_EQ(::lutimes(QFile::encodeName(path(relative)).constData(), times), 0);
    }

    void folder(const QString& relative, int age = 0) const
    {
        ASSERT_TRUE(QDir().mkpath(path(relative)));
        setAge(relative, age);
    }

    // The defaults are the upper bounds of both limits. Without a volume check of its own a test
    // gets one that accepts every folder, so the result doesn't depend on where the temporary
    // folder is mounted.
    TokenUsageDiscoveryResult scan(qint64 files = 16, qint64 entries = 8192, QHash<QString, QString> environment = {},
                                   TokenUsageLocalVolumeCheck local = {}) const
    {
        const TokenUsageDiscovery discovery(home(), environment, files, entries,
                                            local ? local : [](int) { return true; });
        const auto result = discovery.scan();
        // A scan without a cancel flag must give a result. The empty fallback lets the caller go
        // on after a failure without reading an absent value.
        EXPECT_TRUE(result.has_value());
        return result.value_or(TokenUsageDiscoveryResult{});
    }

    // The found logs as paths below the home folder.
    QStringList found(const TokenUsageDiscoveryResult& result) const
    {
        QStringList paths;
        for (const TokenUsageSource& source : result.sources) {
            EXPECT_EQ(source.kind, TokenUsageSource::Kind::file);
            const QString relative = QDir(home()).relativeFilePath(source.url.toLocalFile());
            // The expected provider is derived from the path: below .codex it is Codex, otherwise
            // Claude. This doesn't fit roots that were moved or resolved through a link, so tests
            // of those look at the sources directly.
            EXPECT_EQ(source.provider, relative.startsWith(".codex") ? TokenUsageProvider::codex
                                                                      : TokenUsageProvider::claude);
            paths << relative;
        }
        return paths;
    }

protected:
    QTemporaryDir m_home;
};

const QSet<TokenUsageProvider> neither;
const QSet<TokenUsageProvider> codexOnly{TokenUsageProvider::codex};
const QSet<TokenUsageProvider> claudeOnly{TokenUsageProvider::claude};

} // namespace

TEST_F(DiscoveryFixture, RootsFollowTheEnvironment)
{
    struct Case {
        const char* name;
        QHash<QString, QString> environment;
        QString codex, claude;
    };
    // Each row gives the variables and the two roots they must lead to. Blanks are trimmed before
    // the tilde is expanded, so "  ~/agents/codex \n" becomes agents/codex below the home folder,
    // and a value of nothing but blanks falls back to the default. The fixed "sessions" or
    // "projects" is appended last, as "/srv/x/../claude/." shows by giving "/srv/claude/projects".
    const std::vector<Case> cases{
        {"defaults", {}, home() + "/.codex/sessions", home() + "/.claude/projects"},
        {"tilde with blanks and a line break", {{"CODEX_HOME", "  ~/agents/codex \n"}},
         home() + "/agents/codex/sessions", home() + "/.claude/projects"},
        {"blank is unset", {{"CODEX_HOME", " \t\n"}, {"CLAUDE_CONFIG_DIR", ""}}, home() + "/.codex/sessions",
         home() + "/.claude/projects"},
        {"dots are resolved", {{"CLAUDE_CONFIG_DIR", "/srv/x/../claude/."}}, home() + "/.codex/sessions",
         "/srv/claude/projects"},
        {"relative to the current folder", {{"CODEX_HOME", "rel/codex"}},
         QDir::currentPath() + "/rel/codex/sessions", home() + "/.claude/projects"},
        {"names are exact", {{"codex_home", "/elsewhere"}}, home() + "/.codex/sessions", home() + "/.claude/projects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenUsageDiscovery discovery(home(), c.environment, 16, 8192);
        // The order is part of the contract: Codex first, Claude second.
        ASSERT_EQ(discovery.roots().size(), 2u);
        EXPECT_EQ(discovery.roots()[0], (TokenUsageSource{QUrl::fromLocalFile(c.codex), TokenUsageSource::Kind::folder,
                                                          TokenUsageProvider::codex}));
        EXPECT_EQ(discovery.roots()[1], (TokenUsageSource{QUrl::fromLocalFile(c.claude),
                                                          TokenUsageSource::Kind::folder, TokenUsageProvider::claude}));
    }
    // Limits out of range are clamped and not rejected: 0 becomes 1, 100 files become 16 and
    // 100000 entries become 8192.
    const TokenUsageDiscovery low(home(), {}, 0, 0);
    EXPECT_EQ(low.maximumFilesPerProvider(), 1);
    EXPECT_EQ(low.maximumEntries(), 1);
    const TokenUsageDiscovery high(home(), {}, 100, 100000);
    EXPECT_EQ(high.maximumFilesPerProvider(), 16);
    EXPECT_EQ(high.maximumEntries(), 8192);
}

TEST_F(DiscoveryFixture, MissingFoldersReportNothing)
{
    const TokenUsageDiscoveryResult result = scan();
    EXPECT_TRUE(result.sources.empty());
    // An agent that isn't installed is no error, so a missing root is neither limited nor
    // unavailable.
    EXPECT_EQ(result.limitedProviders, neither);
    EXPECT_EQ(result.unavailableProviders, neither);

    // A file where a folder of the root's path should be is a missing root too.
    log(".codex");
    // Here .codex is a file, so the root below it can't exist. A plain file at the root's own
    // place is treated differently, see RootsThatCannotBeSearched.
    EXPECT_EQ(scan().unavailableProviders, neither);
}

TEST_F(DiscoveryFixture, WhichEntriesAreLogs)
{
    // Three entries qualify: a nested log, one with its ending in capitals, and one inside a
    // folder whose own name ends in .jsonl. The rejected ones mostly have age 0, so any that
    // slipped through would turn up at the front of the list.
    log(".codex/sessions/2026/03/01/rollout-a.jsonl", 10);
    log(".codex/sessions/LOUD.JSONL", 20);
    log(".codex/sessions/old.jsonl.bak", 0);
    log(".codex/sessions/.hidden.jsonl", 0);
    log(".codex/sessions/notes.txt", 0);
    folder(".codex/sessions/folder.jsonl", 0);
    log(".codex/sessions/folder.jsonl/inside.jsonl", 30);
    log("elsewhere.jsonl", 0);
    // The link's target is a regular log outside the root. Following it would let the search leave
    // the agent's folder.
    ASSERT_EQ(::symlink(QFile::encodeName(path("elsewhere.jsonl")).constData(),
                        QFile::encodeName(path(".codex/sessions/link.jsonl")).constData()),
              0);
    // A blocking open of a FIFO waits for a writer, so a search that opened this entry before
    // checking its type could hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(".codex/sessions/fifo.jsonl")).constData(), 0600), 0);
    const TokenUsageDiscoveryResult result = scan();
    EXPECT_EQ(found(result), (QStringList{".codex/sessions/2026/03/01/rollout-a.jsonl", ".codex/sessions/LOUD.JSONL",
                                         ".codex/sessions/folder.jsonl/inside.jsonl"}));
    // Skipping entries that aren't logs must not mark the agent as limited or unavailable.
    EXPECT_EQ(result.limitedProviders, neither);
    EXPECT_EQ(result.unavailableProviders, neither);
}

TEST_F(DiscoveryFixture, LogsOfBothAgentsComeOutNewestFirst)
{
    log(".codex/sessions/a.jsonl", 30);
    log(".codex/sessions/b.jsonl", 10);
    log(".claude/projects/p/one.jsonl", 20);
    log(".claude/projects/p/two.jsonl", 5);
    // These two have the same age, and same-b is created first. The expected order puts same-a
    // ahead, so ties are settled by path and not by the order in which the folder lists them.
    log(".claude/projects/q/same-b.jsonl", 40);
    log(".claude/projects/q/same-a.jsonl", 40);
    // Ages 5, 10, 20, 30 and 40 alternate between the agents, which shows that the list is sorted
    // as a whole and not agent by agent.
    EXPECT_EQ(found(scan()), (QStringList{".claude/projects/p/two.jsonl", ".codex/sessions/b.jsonl",
                                         ".claude/projects/p/one.jsonl", ".codex/sessions/a.jsonl",
                                         ".claude/projects/q/same-a.jsonl", ".claude/projects/q/same-b.jsonl"}));
}

TEST_F(DiscoveryFixture, TheFileLimitKeepsTheNewest)
{
    // Tests both sides of the limit: 16 logs fit exactly and aren't reported as limited, while the
    // 17th is dropped and marks Claude.
    for (int count : {16, 17}) {
        SCOPED_TRACE(count);
        // Clears the logs of the previous round so that the count is exact.
        QDir(path(".claude")).removeRecursively();
        for (int i = 0; i < count; ++i)
            log(QString(".claude/projects/p/%1.jsonl").arg(i, 2, 10, QLatin1Char('0')), i);
        const TokenUsageDiscoveryResult result = scan();
        ASSERT_EQ(result.sources.size(), 16u);
        // A log's number is also its age in seconds, so 00 is the newest and 15 the last one kept.
        // In the second round it is log 16, the oldest, that falls away.
        EXPECT_EQ(found(result).first(), ".claude/projects/p/00.jsonl");
        EXPECT_EQ(found(result).last(), ".claude/projects/p/15.jsonl");
        EXPECT_EQ(result.limitedProviders, count == 17 ? claudeOnly : neither);
    }
}

TEST_F(DiscoveryFixture, TheEntryBudget)
{
    // Root with a folder "a" (newest, listed first) holding two logs, and a
    // folder "b" holding one: 2 + 2 + 1 = 5 entries in all.
    log(".codex/sessions/a/1.jsonl", 1);
    log(".codex/sessions/a/2.jsonl", 2);
    log(".codex/sessions/b/3.jsonl", 3);
    // The folder ages are set after the logs are made, because adding a file changes the time of
    // its folder. Without this, "a" might not be the first one searched and the counts below would
    // shift.
    setAge(".codex/sessions/a", 0);
    setAge(".codex/sessions/b", 10);
    struct Case {
        qint64 entries;
        int logs;
        bool limited;
    };
    // With 4 entries the root's two folders and the two logs in "a" use up the budget, so "b" is
    // left unread and 2 logs remain. With 2 entries the folders themselves take it all and no log
    // is reached. Folders thus cost as much as logs.
    for (const Case& c : std::vector<Case>{{5, 3, false}, {4, 2, true}, {2, 0, true}, {1, 0, true}}) {
        SCOPED_TRACE(c.entries);
        const TokenUsageDiscoveryResult result = scan(16, c.entries);
        EXPECT_EQ(int(result.sources.size()), c.logs);
        EXPECT_EQ(result.limitedProviders, c.limited ? codexOnly : neither);
    }
}

TEST_F(DiscoveryFixture, LogsUpToFourFoldersDeep)
{
    // Four folders lie between the root and the log, the deepest level that is still searched.
    log(".codex/sessions/1/2/3/4/found.jsonl");
    EXPECT_EQ(found(scan()), QStringList{".codex/sessions/1/2/3/4/found.jsonl"});
    EXPECT_EQ(scan().limitedProviders, neither);
    log(".codex/sessions/1/2/3/4/5/lost.jsonl");
    EXPECT_EQ(found(scan()), QStringList{".codex/sessions/1/2/3/4/found.jsonl"});
    // The fifth folder isn't entered. The agent is marked as limited, because logs may lie there,
    // but what was found higher up is kept.
    EXPECT_EQ(scan().limitedProviders, codexOnly);
}

TEST_F(DiscoveryFixture, RootsThatCannotBeSearched)
{
    // A symbolic link as the root itself makes the agent unavailable.
    log("real/projects/p/x.jsonl");
    folder(".claude");
    ASSERT_EQ(::symlink(QFile::encodeName(path("real/projects")).constData(),
                        QFile::encodeName(path(".claude/projects")).constData()),
              0);
    TokenUsageDiscoveryResult result = scan();
    EXPECT_TRUE(result.sources.empty());
    // The link leads to a real log, yet the root is refused and reported, unlike a missing root.
    // Codex has no folder yet and so isn't listed.
    EXPECT_EQ(result.unavailableProviders, claudeOnly);

    // A link higher up the root's path is followed like any path.
    ASSERT_EQ(::symlink(QFile::encodeName(path("real")).constData(), QFile::encodeName(path(".codex")).constData()),
              0);
    folder("real/sessions");
    log("real/sessions/y.jsonl");
    result = scan();
    // Counts the sources instead of calling found(), whose provider check goes by the .codex
    // prefix, while this log's path is resolved to real/sessions.
    EXPECT_EQ(result.sources.size(), 1u);
    EXPECT_EQ(result.unavailableProviders, claudeOnly);

    // A root on a network volume.
    struct ::stat real {};
    ASSERT_EQ(::stat(QFile::encodeName(path("real/sessions")).constData(), &real), 0);
    // The check receives an open descriptor and no path, so the folder is recognised by its inode.
    // Refusing just that one stands in for a network volume.
    result = scan(16, 8192, {}, [ino = real.st_ino](int fd) {
        struct ::stat status {};
        return ::fstat(fd, &status) == 0 && status.st_ino != ino;
    });
    EXPECT_TRUE(result.sources.empty());
    // Codex now fails through the volume check, while Claude is still unavailable because of its
    // linked root.
    EXPECT_EQ(result.unavailableProviders, (QSet<TokenUsageProvider>{TokenUsageProvider::codex,
                                                                    TokenUsageProvider::claude}));

    // A root that is a plain file.
    QDir(path(".claude")).removeRecursively();
    log(".claude/projects");
    // Something exists at the root but can't be listed, so Claude is unavailable. Codex is
    // readable again, as this scan uses the accepting check.
    EXPECT_EQ(scan().unavailableProviders, (QSet<TokenUsageProvider>{TokenUsageProvider::claude}));
}

TEST_F(DiscoveryFixture, ACancelledSearchHasNoResult)
{
    log(".codex/sessions/a.jsonl");
    const TokenUsageDiscovery discovery(home(), {}, 16, 8192);
    // Set before the scan starts. The answer must be no result at all, since an empty one would
    // read as "there are no logs".
    std::atomic<bool> cancelled{true};
    EXPECT_EQ(discovery.scan(&cancelled).has_value(), false);
}

TEST_F(DiscoveryFixture, AnUnreadableFolderMarksTheAgentAndKeepsTheRest)
{
    log(".claude/projects/open/a.jsonl", 10);
    // Newer than the readable log, so it would come first if the locked folder could be entered.
    log(".claude/projects/locked/deep/b.jsonl", 0);
    // Everything readable by everyone, but the locked folder by no one.
    for (const QString& folder : {QString(), QStringLiteral(".claude"), QStringLiteral(".claude/projects"),
                                  QStringLiteral(".claude/projects/open")})
        ASSERT_EQ(::chmod(QFile::encodeName(path(folder)).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path(".claude/projects/open/a.jsonl")).constData(), 0644), 0);
    // Locked last, because creating the log inside needs access to the folder. The parents were
    // opened first, as a temporary folder is private to its owner and another user couldn't even
    // reach it.
    ASSERT_EQ(::chmod(QFile::encodeName(path(".claude/projects/locked")).constData(), 0), 0);

    const QString homePath = home();
    // Root ignores permission bits, so the scan has to run without privileges for the lock to have
    // an effect. The outcome comes back as a line of text, which is compared outside.
    const QByteArray answer = tokenUsageTest::asUnprivileged([homePath] {
        const TokenUsageDiscovery discovery(homePath, {}, 16, 8192, [](int) { return true; });
        const auto result = discovery.scan();
        if (!result)
            return QByteArray("no result");
        QByteArray text = QByteArray::number(qsizetype(result->sources.size()));
        for (const TokenUsageSource& source : result->sources)
            text += " " + QFileInfo(source.url.toLocalFile()).fileName().toUtf8();
        text += result->unavailableProviders.contains(TokenUsageProvider::claude) ? " unavailable" : " readable";
        text += result->unavailableProviders.contains(TokenUsageProvider::codex) ? " codex-unavailable" : "";
        return text;
    });
    ::chmod(QFile::encodeName(path(".claude/projects/locked")).constData(), 0700);
    // One log was found although Claude is unavailable: a failed folder marks the agent but
    // doesn't discard the others. The access rights are restored before this check so that the
    // temporary folder can be removed even if it fails.
    EXPECT_EQ(answer, QByteArray("1 a.jsonl unavailable"));
}

TEST_F(DiscoveryFixture, ALinkedAgentFolderIsResolvedOnceSoItsLogsNeedNoLink)
{
    // A dotfiles setup: ~/.claude is a link to a folder elsewhere.
    log("dotfiles/claude/projects/p/s.jsonl");
    ASSERT_EQ(::symlink(QFile::encodeName(path("dotfiles/claude")).constData(),
                        QFile::encodeName(path(".claude")).constData()),
              0);
    // The canonical path also resolves links in the temporary folder's own path, which a plain
    // home() + "/dotfiles" would keep.
    const QString real = QFileInfo(path("dotfiles/claude")).canonicalFilePath();
    const TokenUsageDiscovery discovery(home(), {}, 16, 8192, [](int) { return true; });
    EXPECT_EQ(discovery.roots()[1].url.toLocalFile(), real + "/projects");
    const TokenUsageDiscoveryResult result = scan();
    ASSERT_EQ(result.sources.size(), 1u);
    // The source holds the resolved path, so a reader that refuses links can still open it. The
    // link is followed above the root, never at the root itself or below it.
    EXPECT_EQ(result.sources[0].url.toLocalFile(), real + "/projects/p/s.jsonl");
    EXPECT_EQ(result.unavailableProviders, neither);
}
