// The test programs' own set-up: the private XDG folders each test gets, and
// the exit status of a run whose every test skipped.
#include "support/TestEnvironment.h"
#include "support/TestRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pierlane::testsupport;

namespace {

QString configHome() { return QString::fromUtf8(qgetenv("XDG_CONFIG_HOME")); }

// Runs this program again over the given filter; its exit status, or -1 when
// it did not end by itself.
int runThisProgram(const QString& filter, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitCode();
}

const char* skipAsked = "PIERLANE_TEST_RUN_SKIP";

} // namespace

TEST(PrivateXdgFolders, EachUseGivesNewFoldersThatItsLeaveRemoves)
{
    const QString outer = configHome();
    const QString outerRoot = privateRoot();
    ASSERT_TRUE(QFileInfo(outer).isDir());

    usePrivateXdgFolders();
    const QString inner = configHome();
    EXPECT_NE(inner.toStdString(), outer.toStdString());
    EXPECT_NE(privateRoot(), outerRoot);
    EXPECT_EQ(inner, privateRoot() + QStringLiteral("/config"));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = QString::fromUtf8(qgetenv(name));
        EXPECT_TRUE(path.startsWith(privateRoot() + QLatin1Char('/'))) << name;
        EXPECT_TRUE(QFileInfo(path).isDir()) << name;
    }
    QFile file(inner + QStringLiteral("/left.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    leavePrivateXdgFolders();
    EXPECT_EQ(configHome().toStdString(), outer.toStdString());
    EXPECT_EQ(privateRoot(), outerRoot);
    EXPECT_FALSE(QFileInfo::exists(inner));
    EXPECT_TRUE(QFileInfo(outer).isDir());
}

// Two tests that the next test runs in one process: the second must see
// nothing of what the first left in its folders.
namespace {
QString firstTestsFolder;
}

TEST(PrivateXdgFoldersOfOneProcess, FirstLeavesAFileInItsConfigFolder)
{
    firstTestsFolder = configHome();
    QFile file(firstTestsFolder + QStringLiteral("/left-by-the-first.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(QFileInfo::exists(file.fileName()));
}

TEST(PrivateXdgFoldersOfOneProcess, SecondFindsItsConfigFolderEmpty)
{
    EXPECT_TRUE(QDir(configHome()).isEmpty()) << configHome().toStdString();
    if (!firstTestsFolder.isEmpty()) {
        EXPECT_NE(configHome().toStdString(), firstTestsFolder.toStdString());
        EXPECT_FALSE(QFileInfo::exists(firstTestsFolder));
    }
}

TEST(PrivateXdgFolders, TestsOfOneProcessEachGetTheirOwn)
{
    EXPECT_EQ(runThisProgram(QStringLiteral("PrivateXdgFoldersOfOneProcess.*"),
                             QProcessEnvironment::systemEnvironment()),
              0);
}

// Skips where the test below asks; otherwise checks that a failed run keeps
// its status.
TEST(TestRunStatus, SkipsWhenAsked)
{
    if (qEnvironmentVariableIsSet(skipAsked))
        GTEST_SKIP() << "asked to skip";
    EXPECT_EQ(finishTestRun(1), 1);
}

TEST(TestRunStatus, PassesAlways) { EXPECT_EQ(finishTestRun(3), 3); }

TEST(TestRunStatus, ARunWhoseEveryTestSkippedSaysSo)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(skipAsked), QStringLiteral("1"));
    EXPECT_EQ(runThisProgram(QStringLiteral("TestRunStatus.SkipsWhenAsked"), environment), 77);
    // One test that passed beside it makes the run a pass.
    EXPECT_EQ(runThisProgram(QStringLiteral("TestRunStatus.SkipsWhenAsked:TestRunStatus.PassesAlways"), environment),
              0);
    environment.remove(QString::fromLatin1(skipAsked));
    EXPECT_EQ(runThisProgram(QStringLiteral("TestRunStatus.SkipsWhenAsked"), environment), 0);
}
