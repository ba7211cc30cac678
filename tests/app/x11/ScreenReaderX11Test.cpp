// The screen reader the X tests listen with: one reader process answers every
// read of a session and hears what a one-shot run of the same script (the
// form the shell trials use) prints; a reader that died is started again by
// the next read.

#include "app/x11/ShellOnXServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// What a one-shot run of the script prints for `arguments`, none when it
// fails.
std::optional<QString> oneShot(const ScreenReader& reader, const QStringList& arguments)
{
    QProcess probe;
    probe.setProcessEnvironment(reader.environment());
    probe.start(QStringLiteral("/usr/bin/python3"), QStringList{buildPath("screen_reader")} + arguments);
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(probe.readAllStandardOutput());
}

TEST(ScreenReaderX11, OneReaderAnswersEveryReadAsAOneShotRunDoesAndComesBackAfterDying)
{
    ScreenReadShell shell;
    ASSERT_EQ(shell.missing(), std::string());
    ASSERT_TRUE(shell.launch());
    ASSERT_TRUE(shell.hears(QStringLiteral("Trash"))) << shell.heard();

    // The dump is the one-shot run's, line for line (read again while the
    // dock still settles, or its clock turns a minute).
    QStringList dump;
    std::optional<QString> printed;
    EXPECT_TRUE(waitUntil([&] {
        dump = shell.reader.dump();
        printed = oneShot(shell.reader, {QStringLiteral("dump"), QStringLiteral("pierlane")});
        return printed && !dump.isEmpty() && dump.join(QLatin1Char('\n')) == *printed;
    }, 15000)) << "served:\n" << dump.join(QLatin1Char('\n')).toStdString() << "\none-shot:\n"
               << printed.value_or(QString()).toStdString();
    EXPECT_FALSE(dump.filter(QStringLiteral("\tpush button\tTrash\t")).isEmpty())
        << dump.join(QLatin1Char('\n')).toStdString();

    // Each kind of request, found and not found, through the same reader.
    const std::optional<qint64> listener = shell.reader.listenerId();
    ASSERT_TRUE(listener);
    const std::optional<QRect> trash = shell.reader.where(QStringLiteral("Trash"));
    ASSERT_TRUE(trash);
    EXPECT_GT(trash->width(), 0);
    EXPECT_GT(trash->height(), 0);
    EXPECT_EQ(oneShot(shell.reader, {QStringLiteral("where"), QStringLiteral("pierlane"), QStringLiteral("Trash")}),
              QStringLiteral("%1 %2 %3 %4\n").arg(trash->x()).arg(trash->y()).arg(trash->width()).arg(trash->height()));
    struct Missing {
        const char* what;
        bool answered;
    };
    for (const Missing& c : {Missing{"where", shell.reader.where(QStringLiteral("No such control")).has_value()},
                             Missing{"text", shell.reader.text(QStringLiteral("No such control")).has_value()},
                             Missing{"press", shell.reader.press(QStringLiteral("No such control"))},
                             Missing{"press with a tab", shell.reader.press(QStringLiteral("Trash\tTrash"))}})
        EXPECT_FALSE(c.answered) << c.what;
    EXPECT_TRUE(shell.reader.hears(QStringLiteral("Trash")));
    EXPECT_EQ(shell.reader.listenerId(), listener);

    // Killed, the reader is started again by the next read, which is answered.
    ASSERT_EQ(::kill(pid_t(*listener), SIGKILL), 0);
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(*listener), 0) != 0 || !shell.reader.listenerId(); }, 5000));
    EXPECT_TRUE(shell.reader.hears(QStringLiteral("Trash"))) << shell.heard();
    ASSERT_TRUE(shell.reader.listenerId());
    EXPECT_NE(shell.reader.listenerId(), listener);
}

} // namespace
