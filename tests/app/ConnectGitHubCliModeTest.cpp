// The "--connect-github-cli" mode run as the real program, with a fake gh
// first on PATH and every XDG folder private to the test.

#include "support/TestEnvironment.h"
#include "widgets/personal/GitHubReplies.h"
#include "widgets/utility/FakeProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane::testsupport;

namespace {

// Launches the real executable in a throwaway home, with a gh that the test controls, and judges
// it by exit code, the single JSON line on standard output and the saved activity file. A test
// prepares a home, puts a gh in its bin folder or leaves it out, calls run, and reads the result
// through statusObject. Runs on the same home share its folders, which is how one case checks that
// a failed attempt still reports the days saved by an earlier one.
struct ConnectModeRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
};

// A home for one run: XDG folders, a bin folder put first on PATH.
class ConnectModeHome {
public:
    ConnectModeHome()
    {
        for (const char* name : {"data", "config", "cache", "runtime", "bin"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(name));
        // The bin folder is the whole PATH: the fake gh's one tool is linked
        // in, so an installed gh never stands in for a missing one.
        QFile::link(QStringLiteral("/usr/bin/cat"), path("bin") + QStringLiteral("/cat"));
    }
    // Puts the installed gh on PATH instead of a fake one.
    bool linkInstalledGh() const
    {
        // A link does not replace an existing file, so this fails if a fake gh was written to the
        // same home before.
        return QFile::link(QStringLiteral("/usr/bin/gh"), path("bin") + QStringLiteral("/gh"));
    }
    bool isValid() const { return m_root.isValid(); }
    QString path(const char* name) const { return m_root.path() + QLatin1Char('/') + QString::fromLatin1(name); }

    void writeGh(const QString& body) { writeFakeProgram(path("bin"), QStringLiteral("gh"), body); }
    QString replyFile(const QByteArray& reply) const
    {
        const QString file = m_root.path() + QStringLiteral("/reply.json");
        QFile out(file);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(reply);
        // The file is flushed and closed as this returns, so the fake gh reads the full reply. A
        // second call on the same home overwrites the first reply.
        return file;
    }
    QString cacheFile() const { return path("data") + QStringLiteral("/PierLane/github-activity.json"); }

    ConnectModeRun run(const QStringList& arguments, const QHash<QString, QString>& extra = {}) const
    {
        QProcess process;
        // Starts from the environment of whoever runs the tests, so whatever must not reach the
        // program has to be replaced or removed below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("HOME"), m_root.path());
        // Only the fake gh and the basic tools it uses.
        env.insert(QStringLiteral("PATH"), path("bin"));
        env.remove(QStringLiteral("DISPLAY"));
        // Names a socket that this fixture never creates, so the program cannot reach the session
        // bus of the desktop the tests run on.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + path("runtime") + QStringLiteral("/no-bus"));
        // Applied last, so a caller's value wins over the ones set above.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.start(buildPath("pierlane"), arguments);
        ConnectModeRun result;
        result.finished = process.waitForFinished(60000);
        if (!result.finished) {
            process.kill();
            // Waits for the killed process to end before its status and output are read.
            process.waitForFinished();
        }
        // A crash gives -1, which also counts as non-zero. The failure tests therefore check the
        // printed status line too and not the exit code alone.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        return result;
    }

private:
    // Removes everything the runs wrote when the home goes out of scope.
    QTemporaryDir m_root;
};

QJsonObject statusObject(const QByteArray& out)
{
    EXPECT_TRUE(out.endsWith('\n'));
    // Together with the check above, this allows exactly one line, so a stray message on standard
    // output fails the test. Text that is not a JSON object comes back as an empty object, and the
    // callers' lookups then yield their defaults.
    EXPECT_EQ(out.count('\n'), 1);
    return QJsonDocument::fromJson(out).object();
}

TEST(ConnectGitHubCliMode, loggedInGhConnectsAndSavesTheCalendar)
{
    ConnectModeHome home;
    ASSERT_TRUE(home.isValid());
    const QString reply = home.replyFile(gitHubViewerReply("octo-cat", gitHubCalendarJson(371, 1234)));
    // Prints the prepared reply whatever arguments the program passes.
    home.writeGh(QStringLiteral("cat '%1'").arg(reply));
    // The flag is honoured wherever it stands.
    const ConnectModeRun run = home.run({QStringLiteral("-x"), QStringLiteral("--connect-github-cli")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // Compared byte for byte. QJsonObject keeps its keys sorted, hence account first and status
    // last. The 371 days and 1234 contributions are the numbers given to the calendar above.
    EXPECT_EQ(run.out, QByteArray("{\"account\":\"octo-cat\",\"connected\":true,\"contributions\":1234,\"days\":371,"
                                  "\"status\":\"Connected with GitHub CLI\"}\n"));
    QFile cache(home.cacheFile());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    const QJsonObject snapshot = QJsonDocument::fromJson(cache.readAll()).object();
    EXPECT_EQ(snapshot.value(QStringLiteral("username")).toString(), QStringLiteral("octo-cat"));
    EXPECT_EQ(snapshot.value(QStringLiteral("days")).toArray().size(), 371);
}

TEST(ConnectGitHubCliMode, failedAttemptIsNeverReportedAsConnected)
{
    const struct {
        const char* name;
        bool earlierConnection; // a first run left saved days behind
        QString gh;             // empty: no gh on PATH
        const char* status;
    } cases[] = {
        {"notLoggedIn", false, QStringLiteral("echo 'You are not logged into any GitHub hosts.' >&2\nexit 4"),
         "GitHub CLI could not load activity. Check gh auth status or try again after the request limit resets."},
        {"notLoggedInAfterEarlierConnection", true, QStringLiteral("exit 4"),
         "GitHub CLI could not load activity. Check gh auth status or try again after the request limit resets."},
        {"garbage", false, QStringLiteral("echo '<html>'"),
         "The data couldn\u2019t be read because it isn\u2019t in the correct format."},
        {"noGh", false, QString(), "GitHub CLI was not found. Install gh or connect with a token."},
    };
    for (const auto& c : cases) {
        // A new home for each case, so saved days can come only from the case's own first run.
        ConnectModeHome home;
        ASSERT_TRUE(home.isValid());
        if (c.earlierConnection) {
            // The first run succeeds and saves 5 days for "octo". The second run's gh prints
            // nothing and exits with 4, so the 5 and the name expected below can come only from
            // what was saved.
            home.writeGh(QStringLiteral("cat '%1'").arg(home.replyFile(gitHubViewerReply("octo", gitHubCalendarJson(5)))));
            ASSERT_EQ(home.run({QStringLiteral("--connect-github-cli")}).exitCode, 0) << c.name;
            // Takes the working gh away, so the second run meets only what the case itself
            // supplies.
            QFile::remove(home.path("bin") + QStringLiteral("/gh"));
        }
        if (!c.gh.isEmpty())
            home.writeGh(c.gh);
        const ConnectModeRun run = home.run({QStringLiteral("--connect-github-cli")});
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_NE(run.exitCode, 0) << c.name;
        const QJsonObject line = statusObject(run.out);
        // The default is the failing value, so a line without the key does not pass as "not
        // connected". The -1 for days works the same way.
        EXPECT_FALSE(line.value(QStringLiteral("connected")).toBool(true)) << c.name;
        EXPECT_EQ(line.value(QStringLiteral("status")).toString(), QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(line.value(QStringLiteral("days")).toInt(-1), c.earlierConnection ? 5 : 0) << c.name;
        EXPECT_EQ(line.value(QStringLiteral("account")).toString(),
                  c.earlierConnection ? QStringLiteral("octo") : QString()) << c.name;
    }
}

TEST(ConnectGitHubCliMode, installedGhThatIsNotLoggedInFails)
{
    ConnectModeHome home;
    ASSERT_TRUE(home.isValid());
    // Checked separately because a symbolic link can be created even when its target does not
    // exist.
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/gh")).isExecutable()) << "gh is installed by scripts/setup";
    ASSERT_TRUE(home.linkInstalledGh());
    // gh's own folders are the test's; no token reaches it from the
    // environment, and anything it might send goes to a closed loopback port.
    QHash<QString, QString> extra{
        {QStringLiteral("GH_CONFIG_DIR"), home.path("config") + QStringLiteral("/gh")},
        {QStringLiteral("GH_NO_UPDATE_NOTIFIER"), QStringLiteral("1")},
        {QStringLiteral("GH_TOKEN"), QString()},
        {QStringLiteral("GITHUB_TOKEN"), QString()},
        {QStringLiteral("GH_ENTERPRISE_TOKEN"), QString()},
        {QStringLiteral("GITHUB_ENTERPRISE_TOKEN"), QString()},
        {QStringLiteral("HTTPS_PROXY"), QStringLiteral("http://127.0.0.1:9")},
        {QStringLiteral("https_proxy"), QStringLiteral("http://127.0.0.1:9")},
        {QStringLiteral("HTTP_PROXY"), QStringLiteral("http://127.0.0.1:9")},
        {QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:9")},
    };
    const ConnectModeRun run = home.run({QStringLiteral("--connect-github-cli")}, extra);
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    const QJsonObject line = statusObject(run.out);
    EXPECT_FALSE(line.value(QStringLiteral("connected")).toBool(true));
    EXPECT_EQ(line.value(QStringLiteral("status")).toString(),
              QStringLiteral("GitHub CLI could not load activity. Check gh auth status or try again after the request "
                             "limit resets."));
    EXPECT_EQ(line.value(QStringLiteral("account")).toString(), QString());
    // With no earlier connection, a failed attempt must leave no saved activity behind.
    EXPECT_FALSE(QFile::exists(home.cacheFile()));
}

} // namespace
