// What wakes the media helper while it streams: the position is re-read
// every second only while the chosen player plays; with no player, or a
// paused one, nothing runs on a timer. The helper also ends once the process
// that started it is gone, without looking every second.
#include "music/MediaHelperMpris.h"

#include "music/dbus/MprisTestPlayer.h"
#include "platform/linux/DbusMediaPlayerBus.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

bool settlesTo(const std::function<bool()>& wanted)
{
    return testsupport::waitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return wanted();
        },
        15000);
}

// Running, not only waiting to be reaped by whoever adopted it.
bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

} // namespace

TEST(MediaHelperPoll, RunsOnlyWhileThePlayerPlays)
{
    testsupport::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const QString connectionName = QStringLiteral("media-helper-poll-test");
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), connectionName);
        ASSERT_TRUE(connection.isConnected());
        MediaHelperMpris::Options options;
        options.includeArtwork = false;
        DbusMediaPlayerBus players(connection);
        MediaHelperMpris helper(players, options);
        helper.startStream();
        EXPECT_FALSE(helper.isPolling()) << "a timer runs with no player on the bus";

        testsupport::MprisTestPlayer player(bus);
        ASSERT_TRUE(player.start({}));
        EXPECT_TRUE(settlesTo([&] { return helper.isPolling(); })) << "a playing player's position is not followed";

        ASSERT_FALSE(bus.send({QStringLiteral("--dest=") + player.busName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                               QStringLiteral("org.mpris.MediaPlayer2.Player.Pause")})
                         .isEmpty());
        EXPECT_TRUE(settlesTo([&] { return !helper.isPolling(); })) << "a timer runs for a paused player";

        ASSERT_FALSE(bus.send({QStringLiteral("--dest=") + player.busName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                               QStringLiteral("org.mpris.MediaPlayer2.Player.Play")})
                         .isEmpty());
        EXPECT_TRUE(settlesTo([&] { return helper.isPolling(); }));

        player.stop();
        EXPECT_TRUE(settlesTo([&] { return !helper.isPolling(); })) << "a timer runs after the player left";
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

TEST(MediaHelperPoll, StreamEndsWithTheProcessThatStartedIt)
{
    testsupport::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The stream goes to a file, so only the parent's end can tell the
    // helper to go.
    const QString pidFile = dir.filePath(QStringLiteral("helper.pid"));
    QProcess parent;
    parent.setProcessEnvironment(testsupport::MprisTestPlayer::environment(bus.address()));
    parent.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("\"$0\" --media-helper stream --allow-missing-title > \"$1.out\" & "
                                 "echo $! > \"$1\"; wait"),
                  testsupport::buildPath("pierlane"), pidFile});
    ASSERT_TRUE(parent.waitForStarted(10000));
    QFile file(pidFile);
    ASSERT_TRUE(testsupport::waitUntil([&] { return file.exists() && file.size() > 0; }, 10000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t helper = pid_t(file.readAll().trimmed().toLongLong());
    ASSERT_GT(helper, 0);
    // The helper has printed its first line: it is following the bus.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile(pidFile + QStringLiteral(".out")).size() > 0; }, 15000));

    parent.kill();
    parent.waitForFinished(5000);
    const bool ended = testsupport::waitUntil([&] { return !running(helper); }, 10000);
    if (!ended)
        ::kill(helper, SIGKILL);
    EXPECT_TRUE(ended) << "the helper outlived the process that started it";
}
