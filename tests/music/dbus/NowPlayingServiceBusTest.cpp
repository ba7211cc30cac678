// The now-playing service with the real program as its helper, against the
// MPRIS test player on a private session bus: the player's track reaches the
// published item, and the service's commands (each a preflight "get" and a
// "send" or "seek" run of the helper) reach the player and are confirmed by
// the stream, or reported unconfirmed when the player ignores them.
#include "music/NowPlayingService.h"

#include "music/dbus/MprisTestPlayer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace pierlane;

namespace {

class NowPlayingServiceBusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_bus.address().isEmpty()); }

    void TearDown() override
    {
        if (m_service)
            m_service->finishShutdown();
        m_service.reset();
        m_player.stop();
    }

    // The service with this build's program as its helper; the helper runs
    // inherit this process's environment, so they see the private bus.
    NowPlayingService& startService()
    {
        const QString program = testsupport::buildPath("pierlane");
        m_service = std::make_unique<NowPlayingService>([program] { return program; },
                                                        &NowPlayingProcessStream::launch);
        m_service->start();
        return *m_service;
    }

    bool settled() const
    {
        return testsupport::waitUntil([&] { return !m_service->commandPending(); }, 20000);
    }

    testsupport::PrivateSessionBus m_bus;
    testsupport::MprisTestPlayer m_player{m_bus};
    testsupport::ScopedEnvironment m_busAddress{"DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8()};
    testsupport::ScopedEnvironment m_platform{"QT_QPA_PLATFORM", QByteArray("offscreen")};
    std::unique_ptr<NowPlayingService> m_service;
};

} // namespace

TEST_F(NowPlayingServiceBusTest, RealHelperPublishesThePlayersTrack)
{
    testsupport::MprisTestPlayer::Options options;
    options.title = QStringLiteral("Harbour Lights");
    options.artists = {QStringLiteral("Quay Ensemble")};
    options.album = QStringLiteral("Tides");
    ASSERT_TRUE(m_player.start(options));
    NowPlayingService& service = startService();
    ASSERT_TRUE(service.isStreaming());
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.item().has_value(); }, 20000))
        << service.status().toStdString();
    EXPECT_EQ(service.item()->title, QStringLiteral("Harbour Lights"));
    EXPECT_EQ(service.item()->album, QStringLiteral("Tides"));
    EXPECT_EQ(service.status(), "Connected to music");
    service.finishShutdown();
    EXPECT_FALSE(service.isStreaming());
}

TEST_F(NowPlayingServiceBusTest, CommandsReachTheMusicPlayerAndAreConfirmed)
{
    // Another music player than the helper tests' own, named by its desktop
    // entry.
    testsupport::MprisTestPlayer::Options options;
    options.busName = QStringLiteral("org.mpris.MediaPlayer2.rhythmbox");
    options.desktopEntry = QStringLiteral("org.gnome.Rhythmbox3");
    options.lengthMicroseconds = 200'000'000;
    ASSERT_TRUE(m_player.start(options));
    NowPlayingService& service = startService();
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.item() && service.item()->playing == true; }, 20000))
        << service.status().toStdString();
    EXPECT_EQ(service.item()->bundleIdentifier, QStringLiteral("org.gnome.Rhythmbox3.desktop"));

    service.command(NowPlayingService::toggle);
    EXPECT_EQ(service.status(), QStringLiteral("Pausing…"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(service.status(), QStringLiteral("Connected to music"));
    EXPECT_EQ(service.item()->playing, false);
    EXPECT_TRUE(m_player.calls().contains(QStringLiteral("Pause")));

    service.command(NowPlayingService::toggle);
    EXPECT_EQ(service.status(), QStringLiteral("Resuming…"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(service.status(), QStringLiteral("Connected to music"));
    EXPECT_EQ(service.item()->playing, true);
    EXPECT_TRUE(m_player.calls().contains(QStringLiteral("Play")));

    service.seekTo(0.5);
    EXPECT_EQ(service.status(), QStringLiteral("Seeking…"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(service.status(), QStringLiteral("Connected to music"));
    EXPECT_TRUE(m_player.calls().contains(QStringLiteral("SetPosition /org/pierlane/track/1 100000000")));
    ASSERT_TRUE(service.item()->elapsedTime);
    EXPECT_GE(*service.item()->elapsedTime, 100.0);

    service.command(NowPlayingService::nextTrack);
    EXPECT_EQ(service.status(), QStringLiteral("Changing track…"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(service.status(), QStringLiteral("Connected to music"));
    EXPECT_TRUE(m_player.calls().contains(QStringLiteral("Next")));
}

TEST_F(NowPlayingServiceBusTest, APlayerThatIgnoresPauseLeavesTheCommandUnconfirmed)
{
    testsupport::MprisTestPlayer::Options options;
    options.ignoresPause = true;
    ASSERT_TRUE(m_player.start(options));
    NowPlayingService& service = startService();
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.item() && service.item()->playing == true; }, 20000))
        << service.status().toStdString();

    service.command(NowPlayingService::pause);
    ASSERT_TRUE(settled());
    EXPECT_EQ(service.status(), QStringLiteral("Player did not confirm the change. Try its own controls."));
    EXPECT_TRUE(m_player.calls().contains(QStringLiteral("Pause")));
    EXPECT_EQ(service.item()->playing, true);
    EXPECT_FALSE(service.commandRunning());
}

// The program's --diagnostics mode follows the player through its own helper:
// with a music player playing, the report names the track as available and
// the stream as connected, not the helper as missing.
TEST_F(NowPlayingServiceBusTest, TheDiagnosticsReportSeesThePlayingTrack)
{
    testsupport::MprisTestPlayer::Options options;
    options.busName = QStringLiteral("org.mpris.MediaPlayer2.elisa");
    options.desktopEntry = QStringLiteral("org.kde.elisa");
    options.title = QStringLiteral("Lantern Song");
    ASSERT_TRUE(m_player.start(options));

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = testsupport::MprisTestPlayer::environment(m_bus.address());
    for (const char* folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(folder));
        ASSERT_TRUE(QDir().mkpath(path));
        environment.insert(QString::fromLatin1(folder), path);
    }
    QProcess diagnostics;
    diagnostics.setProcessEnvironment(environment);
    diagnostics.start(testsupport::buildPath("pierlane"), {QStringLiteral("--diagnostics")});
    ASSERT_TRUE(diagnostics.waitForFinished(60000));
    EXPECT_EQ(diagnostics.exitCode(), 0) << diagnostics.readAllStandardError().constData();
    const QByteArray out = diagnostics.readAllStandardOutput();
    const QJsonObject report = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(report.value(QStringLiteral("mediaStatus")).toString(), QStringLiteral("Connected to music"))
        << out.constData();
    EXPECT_TRUE(report.value(QStringLiteral("mediaTitleAvailable")).toBool()) << out.constData();
}
