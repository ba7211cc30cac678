// The now-playing service with the real program as its helper, against an
// MPRIS player (a python3-dbus script under a music player's bus name) on a
// private session bus: the player's track reaches the published item.
#include "music/NowPlayingService.h"

#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const char* const nowPlayingBusPlayerScript = R"PY(
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
NAME = sys.argv[1]
PLAYER = 'org.mpris.MediaPlayer2.Player'
ROOT = 'org.mpris.MediaPlayer2'
PROPS = 'org.freedesktop.DBus.Properties'


class Player(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/mpris/MediaPlayer2')
        self.meta = dbus.Dictionary({
            'mpris:trackid': dbus.ObjectPath('/org/pierlane/track/7'),
            'mpris:length': dbus.Int64(200000000),
            'xesam:title': 'Harbour Lights',
            'xesam:artist': dbus.Array(['Quay Ensemble'], signature='s'),
            'xesam:album': 'Tides',
        }, signature='sv')

    def player_props(self):
        return dbus.Dictionary({
            'PlaybackStatus': 'Playing', 'Rate': dbus.Double(1.0), 'Metadata': self.meta,
            'Position': dbus.Int64(1000000), 'CanPlay': True, 'CanPause': True, 'CanSeek': True,
            'CanGoNext': True, 'CanGoPrevious': True, 'CanControl': True,
        }, signature='sv')

    def root_props(self):
        return dbus.Dictionary({'Identity': 'Fixture Player', 'DesktopEntry': 'spotify', 'CanQuit': False,
                                'CanRaise': False, 'HasTrackList': False}, signature='sv')

    @dbus.service.method(PROPS, in_signature='ss', out_signature='v')
    def Get(self, iface, prop):
        return (self.player_props() if iface == PLAYER else self.root_props())[prop]

    @dbus.service.method(PROPS, in_signature='s', out_signature='a{sv}')
    def GetAll(self, iface):
        if iface == PLAYER:
            return self.player_props()
        if iface == ROOT:
            return self.root_props()
        return dbus.Dictionary({}, signature='sv')

    @dbus.service.signal(PROPS, signature='sa{sv}as')
    def PropertiesChanged(self, iface, changed, invalidated):
        pass

    @dbus.service.signal(PLAYER, signature='x')
    def Seeked(self, position):
        pass


bus = dbus.SessionBus()
player = Player(bus)
name = dbus.service.BusName(NAME, bus)
GLib.MainLoop().run()
)PY";

} // namespace

TEST(NowPlayingServiceBus, RealHelperPublishesThePlayersTrack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsupport::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const QString playerName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
    const QString script = dir.filePath(QStringLiteral("player.py"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(nowPlayingBusPlayerScript);
    file.close();

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.remove(QStringLiteral("PYTHONPATH"));
    env.remove(QStringLiteral("PYTHONHOME"));
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.start(QStringLiteral("/usr/bin/python3"), {script, playerName});
    ASSERT_TRUE(player.waitForStarted(10000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bus.nameHasOwner(playerName); }, 15000));

    {
        // The helper inherits this process's environment: the private bus.
        testsupport::ScopedEnvironment busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        testsupport::ScopedEnvironment platform("QT_QPA_PLATFORM", QByteArray("offscreen"));
        const QString program = testsupport::buildPath("pierlane");
        NowPlayingService service([program] { return program; }, &NowPlayingProcessStream::launch);
        service.start();
        ASSERT_TRUE(service.isStreaming());
        ASSERT_TRUE(testsupport::waitUntil([&] { return service.item().has_value(); }, 20000))
            << service.status().toStdString();
        EXPECT_EQ(service.item()->title, QStringLiteral("Harbour Lights"));
        EXPECT_EQ(service.item()->album, QStringLiteral("Tides"));
        EXPECT_EQ(service.status(), "Connected to music");
        service.finishShutdown();
        EXPECT_FALSE(service.isStreaming());
    }
    testsupport::PrivateSessionBus::stop(player);
}
