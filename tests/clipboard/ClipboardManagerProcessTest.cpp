#include "clipboard/ClipboardManagerProcess.h"

#include "support/TestEnvironment.h"
#include "widgets/utility/FakeProgram.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Whether the process whose id is written in `file` still runs (a zombie
// waiting for a parent that never reaps counts as ended).
bool processAlive(const QString& file)
{
    bool ok = false;
    const int pid = readText(file).trimmed().toInt(&ok);
    if (!ok || pid < 2)
        return false;
    const QString stat = readText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return false;
    return stat.mid(close + 2, 1) != QLatin1String("Z");
}

class ClipboardManagerProcessTest : public ::testing::Test {
protected:
    QString program(const QString& name, const QString& body) { return writeFakeProgram(folder.path(), name, body); }
    QString path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    QTemporaryDir folder;
};

struct OutputCase {
    const char* name;
    QString body;
    int limit;
    std::optional<QByteArray> output;
};

TEST_F(ClipboardManagerProcessTest, HandsBackOutputOnlyForACleanExitWithinTheLimit)
{
    const int limit = 20000;
    const QByteArray exact(limit, '\0');
    const std::vector<OutputCase> cases{
        {"exactly the limit", QStringLiteral("head -c %1 /dev/zero").arg(limit), limit, exact},
        {"one byte over the limit", QStringLiteral("head -c %1 /dev/zero").arg(limit + 1), limit, std::nullopt},
        {"binary bytes kept as they are", QStringLiteral("printf 'bplist00\\377\\000\\001'"), limit,
         QByteArray("bplist00\xff\x00\x01", 11)},
        {"no output", QStringLiteral("exit 0"), limit, QByteArray()},
        {"exit status 1 after output", QStringLiteral("printf data; exit 1"), limit, std::nullopt},
        {"ended by a signal", QStringLiteral("printf data; kill -TERM $$"), limit, std::nullopt},
    };
    for (const OutputCase& c : cases) {
        const QString executable = program(QStringLiteral("child"), c.body);
        UtilityProcessCancellation token;
        EXPECT_EQ(ClipboardManagerProcess::read(executable, {}, c.limit, 5.0, token), c.output) << c.name;
    }
}

TEST_F(ClipboardManagerProcessTest, PassesItsArgumentsAsTheyAre)
{
    const QString executable = program(QStringLiteral("echoes"), QStringLiteral("printf '%s|' \"$@\""));
    UtilityProcessCancellation token;
    EXPECT_EQ(ClipboardManagerProcess::read(executable, {QStringLiteral("--clipboard-manager-snapshot"),
                                                         QStringLiteral("12"), QStringLiteral("a b;$(x)")},
                                            100, 5.0, token),
              QByteArray("--clipboard-manager-snapshot|12|a b;$(x)|"));
}

TEST_F(ClipboardManagerProcessTest, TheDeadlineKillsTheWholeProcessGroup)
{
    // The child starts a grandchild in its group, tells its id, and waits.
    const QString executable = program(
        QStringLiteral("slow"), QStringLiteral("sleep 60 &\necho $! > '%1'\nprintf partial\nwait\n").arg(path("grandchild")));
    UtilityProcessCancellation token;
    EXPECT_FALSE(ClipboardManagerProcess::read(executable, {}, 1000, 0.3, token).has_value());
    ASSERT_TRUE(QFile::exists(path("grandchild")));
    EXPECT_TRUE(waitUntil([&] { return !processAlive(path("grandchild")); }, 5000));
}

TEST_F(ClipboardManagerProcessTest, ACancelledTokenStartsNothing)
{
    const QString executable = program(QStringLiteral("marks"), QStringLiteral("touch '%1'").arg(path("started")));
    UtilityProcessCancellation token;
    token.cancel();
    EXPECT_FALSE(ClipboardManagerProcess::read(executable, {}, 100, 5.0, token).has_value());
    EXPECT_FALSE(QFile::exists(path("started")));
}

TEST_F(ClipboardManagerProcessTest, CancellingDuringTheRunKillsTheChild)
{
    const QString executable = program(QStringLiteral("waits"), QStringLiteral("echo $$ > '%1'\nprintf partial\nexec sleep 60")
                                                                    .arg(path("child")));
    UtilityProcessCancellation token;
    std::optional<QByteArray> result = QByteArray("not run");
    std::thread reader([&] { result = ClipboardManagerProcess::read(executable, {}, 1000, 30.0, token); });
    const bool started = waitUntil([&] { return processAlive(path("child")); }, 10000);
    token.cancel();
    reader.join();
    ASSERT_TRUE(started);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(waitUntil([&] { return !processAlive(path("child")); }, 5000));
}

TEST_F(ClipboardManagerProcessTest, AMissingOrRelativeProgramGivesNothing)
{
    UtilityProcessCancellation token;
    EXPECT_FALSE(ClipboardManagerProcess::read(path("absent"), {}, 100, 1.0, token).has_value());
    EXPECT_FALSE(ClipboardManagerProcess::read(QStringLiteral("sh"), {}, 100, 1.0, token).has_value());
}

} // namespace
