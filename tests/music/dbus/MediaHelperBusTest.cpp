// The media helper mode of the real program against an MPRIS player (a
// python3-dbus script under a music player's bus name) on a private session
// bus: its stream shows the player's metadata and follows its playback
// state, and its send, seek and get runs reach the player.
#include "music/MediaStream.h"
#include "music/MusicSourcePolicy.h"

#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const char* const busPlayerScript = R"PY(
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
LOG, NAME = sys.argv[1], sys.argv[2]
PLAYER = 'org.mpris.MediaPlayer2.Player'
ROOT = 'org.mpris.MediaPlayer2'
PROPS = 'org.freedesktop.DBus.Properties'


def log(text):
    with open(LOG, 'a') as f:
        f.write(text + '\n')


class Player(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/mpris/MediaPlayer2')
        self.status = 'Playing'
        self.position = 5000000
        self.meta = dbus.Dictionary({
            'mpris:trackid': dbus.ObjectPath('/org/pierlane/track/1'),
            'mpris:length': dbus.Int64(180000000),
            'xesam:title': 'Tone Test',
            'xesam:artist': dbus.Array(['Test Band', 'Guest'], signature='s'),
            'xesam:album': 'Fixtures',
        }, signature='sv')

    def player_props(self):
        return dbus.Dictionary({
            'PlaybackStatus': self.status, 'Rate': dbus.Double(1.0), 'Metadata': self.meta,
            'Position': dbus.Int64(self.position), 'CanPlay': True, 'CanPause': True, 'CanSeek': True,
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

    def set_status(self, status):
        self.status = status
        self.PropertiesChanged(PLAYER, dbus.Dictionary({'PlaybackStatus': status}, signature='sv'),
                               dbus.Array([], signature='s'))

    @dbus.service.method('org.pierlane.Fixture', in_signature='s')
    def SetArt(self, url):
        self.meta['mpris:artUrl'] = url
        self.PropertiesChanged(PLAYER, dbus.Dictionary({'Metadata': self.meta}, signature='sv'),
                               dbus.Array([], signature='s'))

    @dbus.service.method(PLAYER)
    def Play(self):
        log('Play')
        self.set_status('Playing')

    @dbus.service.method(PLAYER)
    def Pause(self):
        log('Pause')
        self.set_status('Paused')

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        log('PlayPause')
        self.set_status('Paused' if self.status == 'Playing' else 'Playing')

    @dbus.service.method(PLAYER)
    def Next(self):
        log('Next')

    @dbus.service.method(PLAYER)
    def Previous(self):
        log('Previous')

    @dbus.service.method(PLAYER, in_signature='ox')
    def SetPosition(self, track, position):
        log('SetPosition %s %d' % (track, position))
        self.position = int(position)
        self.Seeked(dbus.Int64(self.position))

    @dbus.service.method(PLAYER, in_signature='x')
    def Seek(self, offset):
        log('Seek %d' % offset)
        self.position += int(offset)
        self.Seeked(dbus.Int64(self.position))


bus = dbus.SessionBus()
player = Player(bus)
name = dbus.service.BusName(NAME, bus)
log('ready')
GLib.MainLoop().run()
)PY";

class MediaHelperBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(m_bus.address().isEmpty());
        m_log = m_dir.filePath(QStringLiteral("player.log"));
        const QString script = m_dir.filePath(QStringLiteral("player.py"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(busPlayerScript);
        file.close();
        m_player.setProcessEnvironment(environment());
        m_player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The system's interpreter, which has the D-Bus bindings.
        m_player.start(QStringLiteral("/usr/bin/python3"), {script, m_log, playerName()});
        ASSERT_TRUE(m_player.waitForStarted(10000));
        ASSERT_TRUE(testsupport::waitUntil([&] { return m_bus.nameHasOwner(playerName()); }, 15000));
    }

    void TearDown() override
    {
        testsupport::PrivateSessionBus::stop(m_helper);
        testsupport::PrivateSessionBus::stop(m_player);
    }

    static QString playerName()
    {
        // A music player's bus name from the source rules, so the item is music.
        return QStringLiteral("org.mpris.MediaPlayer2.spotify");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("PYTHONPATH"));
        env.remove(QStringLiteral("PYTHONHOME"));
        return env;
    }

    // One run of the helper to its end: exit status and standard output.
    std::pair<int, QByteArray> runHelper(const QStringList& words) const
    {
        QProcess run;
        run.setProcessEnvironment(environment());
        run.start(testsupport::buildPath("pierlane"), QStringList{QStringLiteral("--media-helper")} + words);
        if (!run.waitForFinished(20000)) {
            run.kill();
            run.waitForFinished();
            return {-1, {}};
        }
        return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1, run.readAllStandardOutput()};
    }

    void startStream()
    {
        m_helper.setProcessEnvironment(environment());
        m_helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_helper.start(testsupport::buildPath("pierlane"),
                       {QStringLiteral("--media-helper"), QStringLiteral("stream"), QStringLiteral("--debounce=80"),
                        QStringLiteral("--allow-missing-title")});
        ASSERT_TRUE(m_helper.waitForStarted(10000));
    }

    // Reads stream lines until the merged item satisfies `wanted`.
    bool streamShows(const std::function<bool(const std::optional<PlayingItem>&)>& wanted, int timeoutMs = 15000)
    {
        return testsupport::waitUntil(
            [&] {
                m_helper.waitForReadyRead(20);
                bool seen = false;
                for (const QByteArray& line : m_framing.append(m_helper.readAllStandardOutput())) {
                    const MediaObservation observation = m_state.receiveObservation(line);
                    EXPECT_TRUE(observation.readable) << line.constData();
                    if (observation.readable) {
                        m_latest = observation.item;
                        seen = seen || wanted(m_latest);
                    }
                }
                return seen;
            },
            timeoutMs);
    }

    QStringList playerLog() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    testsupport::PrivateSessionBus m_bus;
    QString m_log;
    QProcess m_player;
    QProcess m_helper;
    MediaStreamFraming m_framing;
    MediaStreamState m_state;
    std::optional<PlayingItem> m_latest;
};

bool busTestIsTrack(const std::optional<PlayingItem>& item, bool playing)
{
    return item && item->title == QStringLiteral("Tone Test") && item->playing == playing;
}

} // namespace

TEST_F(MediaHelperBusTest, StreamShowsThePlayerAndFollowsItsState)
{
    startStream();
    ASSERT_TRUE(streamShows([](const auto& item) { return busTestIsTrack(item, true); }));
    const PlayingItem& item = *m_latest;
    EXPECT_EQ(item.artist, QStringLiteral("Test Band, Guest"));
    EXPECT_EQ(item.album, QStringLiteral("Fixtures"));
    EXPECT_EQ(item.duration, 180.0);
    EXPECT_EQ(item.playbackRate, 1.0);
    EXPECT_EQ(item.bundleIdentifier, QStringLiteral("spotify.desktop"));
    EXPECT_EQ(item.processIdentifier, m_player.processId());
    EXPECT_EQ(item.contentItemIdentifier, QStringLiteral("/org/pierlane/track/1"));
    ASSERT_TRUE(item.elapsedTime);
    EXPECT_GE(*item.elapsedTime, 5.0);
    EXPECT_TRUE(item.timestamp);
    EXPECT_TRUE(MusicSourcePolicy::accepts(item, false));

    // Paused by someone else: the stream follows.
    EXPECT_FALSE(m_bus
                     .send({QStringLiteral("--dest=") + playerName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                            QStringLiteral("org.mpris.MediaPlayer2.Player.Pause")})
                     .isEmpty());
    ASSERT_TRUE(streamShows([](const auto& next) { return busTestIsTrack(next, false); }));

    // The helper's own send brings it back.
    EXPECT_EQ(runHelper({QStringLiteral("send"), QStringLiteral("0")}).first, 0);
    ASSERT_TRUE(streamShows([](const auto& next) { return busTestIsTrack(next, true); }));

    // A seek is re-read from the player.
    EXPECT_EQ(runHelper({QStringLiteral("seek"), QStringLiteral("42000000")}).first, 0);
    ASSERT_TRUE(streamShows([](const auto& next) {
        return next && next->elapsedTime && *next->elapsedTime >= 42.0 && *next->elapsedTime < 60.0;
    }));
    EXPECT_TRUE(playerLog().contains(QStringLiteral("SetPosition /org/pierlane/track/1 42000000")));

    // The player leaving ends what plays.
    testsupport::PrivateSessionBus::stop(m_player);
    ASSERT_TRUE(streamShows([](const auto& next) { return !next.has_value(); }));
}

TEST_F(MediaHelperBusTest, SendCarriesEachCommandAndRefusesUnknownOnes)
{
    const struct {
        const char* number;
        const char* method;
    } commands[] = {{"1", "Pause"}, {"0", "Play"}, {"2", "PlayPause"}, {"4", "Next"}, {"5", "Previous"}};
    for (const auto& c : commands) {
        EXPECT_EQ(runHelper({QStringLiteral("send"), QString::fromLatin1(c.number)}).first, 0) << c.method;
        EXPECT_TRUE(testsupport::waitUntil([&] { return playerLog().contains(QString::fromLatin1(c.method)); }))
            << c.method;
    }
    const QStringList before = playerLog();
    const QStringList refused[] = {{QStringLiteral("send"), QStringLiteral("3")},
                                   {QStringLiteral("send"), QStringLiteral("x")},
                                   {QStringLiteral("send")},
                                   {QStringLiteral("seek"), QStringLiteral("-5")},
                                   {QStringLiteral("dance")}};
    for (const QStringList& words : refused)
        EXPECT_NE(runHelper(words).first, 0) << words.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(playerLog(), before);
}

TEST_F(MediaHelperBusTest, GetPrintsOneItemObject)
{
    const auto [status, output] = runHelper({QStringLiteral("get"), QStringLiteral("--no-artwork")});
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(output.endsWith('\n'));
    EXPECT_EQ(output.count('\n'), 1);
    const std::optional<PlayingItem> item = PlayingItem::fromJson(output.trimmed());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, QStringLiteral("Tone Test"));
    EXPECT_EQ(item->playing, true);
    EXPECT_FALSE(item->artworkData);

    // Without a player there is no answer.
    testsupport::PrivateSessionBus::stop(m_player);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_bus.nameHasOwner(playerName()); }));
    const auto [emptyStatus, emptyOutput] = runHelper({QStringLiteral("get"), QStringLiteral("--no-artwork")});
    EXPECT_NE(emptyStatus, 0);
    EXPECT_TRUE(emptyOutput.isEmpty());
}

TEST_F(MediaHelperBusTest, ArtworkIsReadOnlyFromARegularLocalFile)
{
    const QByteArray cover("\x89PNG fixture cover bytes", 24);
    const QString coverPath = m_dir.filePath(QStringLiteral("cover.png"));
    {
        QFile file(coverPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cover);
    }
    const QString linkPath = m_dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(coverPath, linkPath));
    const QString folderPath = m_dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folderPath));

    struct Case {
        const char* name;
        QString url;
        std::optional<QString> artwork;
    };
    const Case cases[] = {
        {"regular file", QUrl::fromLocalFile(coverPath).toString(), QString::fromLatin1(cover.toBase64())},
        {"symbolic link", QUrl::fromLocalFile(linkPath).toString(), std::nullopt},
        {"folder", QUrl::fromLocalFile(folderPath).toString(), std::nullopt},
        {"missing file", QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("none.png"))).toString(), std::nullopt},
        {"web address", QStringLiteral("https://example.invalid/cover.png"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(m_bus
                         .send({QStringLiteral("--dest=") + playerName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                                QStringLiteral("org.pierlane.Fixture.SetArt"), QStringLiteral("string:") + c.url})
                         .isEmpty())
            << c.name;
        const auto [status, output] = runHelper({QStringLiteral("get")});
        ASSERT_EQ(status, 0) << c.name;
        const std::optional<PlayingItem> item = PlayingItem::fromJson(output.trimmed());
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->artworkData, c.artwork) << c.name;
        // Left out on request.
        const auto [plainStatus, plainOutput] = runHelper({QStringLiteral("get"), QStringLiteral("--no-artwork")});
        ASSERT_EQ(plainStatus, 0) << c.name;
        EXPECT_FALSE(PlayingItem::fromJson(plainOutput.trimmed()).value_or(PlayingItem{}).artworkData) << c.name;
    }
}
