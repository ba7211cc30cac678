/*
 * Runs a scripted MPRIS player as a child process and lets a test see which calls reached it.
 * start() writes the Python script and a JSON config into the temporary directory, launches the
 * interpreter on the given bus and returns once the player's name has an owner. From then on the
 * script answers on the bus by itself and adds a line to calls.log for each transport or seek
 * call, which calls() reads back. The two sides share nothing but these files, the command-line
 * arguments and the bus. runHelper() stands apart: it needs no player object, only a bus address.
 */
#include "music/dbus/MprisTestPlayer.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pierlane::testsupport {

namespace {

// The bus name is taken last, after the object is exported, so whoever sees the name finds the
// object there. Calls are logged before they act, so an ignored Pause is in the log although it
// changes no status and sends no signal. The position does not advance while playing; only
// SetPosition and Seek move it, each followed by Seeked. The log is opened and closed for each
// line, so a line can be read as soon as it is written.
const char* const mprisTestPlayerScript = R"PY(
import json
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
LOG, NAME = sys.argv[1], sys.argv[2]
with open(sys.argv[3]) as config:
    CONFIG = json.load(config)
PLAYER = 'org.mpris.MediaPlayer2.Player'
ROOT = 'org.mpris.MediaPlayer2'
PROPS = 'org.freedesktop.DBus.Properties'


def log(text):
    with open(LOG, 'a') as f:
        f.write(text + '\n')


class Player(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/mpris/MediaPlayer2')
        self.status = 'Playing' if CONFIG['playing'] else 'Paused'
        # A player may send its figures as doubles, of any size.
        self.position = dbus.Double(CONFIG['position']) if 'doublePosition' in CONFIG else int(CONFIG['position'])
        self.ignores_pause = CONFIG['ignoresPause']
        self.meta = dbus.Dictionary({
            'mpris:length': dbus.Double(CONFIG['length']) if 'doubleLength' in CONFIG
            else dbus.Int64(int(CONFIG['length'])),
            'xesam:title': CONFIG['title'],
            'xesam:artist': dbus.Array(CONFIG['artists'], signature='s'),
            'xesam:album': CONFIG['album'],
        }, signature='sv')
        if CONFIG['trackId']:
            self.meta['mpris:trackid'] = dbus.ObjectPath(CONFIG['trackId'])
        for key, value in CONFIG['extraMetadata'].items():
            self.meta[key] = value

    def player_props(self):
        return dbus.Dictionary({
            'PlaybackStatus': self.status, 'Rate': dbus.Double(1.0), 'Metadata': self.meta,
            'Position': self.position if isinstance(self.position, dbus.Double) else dbus.Int64(self.position),
            'CanPlay': True, 'CanPause': True, 'CanSeek': True,
            'CanGoNext': True, 'CanGoPrevious': True, 'CanControl': True,
        }, signature='sv')

    def root_props(self):
        return dbus.Dictionary({'Identity': 'Fixture Player', 'DesktopEntry': CONFIG['desktopEntry'],
                                'CanQuit': False, 'CanRaise': False, 'HasTrackList': False}, signature='sv')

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
        if status == 'Paused' and self.ignores_pause:
            return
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
GLib.MainLoop().run()
)PY";

} // namespace

// Keeps only a reference: the bus has to outlive the player, so declare it first.
MprisTestPlayer::MprisTestPlayer(const PrivateSessionBus& bus)
    : m_bus(bus)
{
}

MprisTestPlayer::~MprisTestPlayer()
{
    // Comes before the members are destroyed, so the process is gone before m_dir removes the
    // script and log it uses.
    stop();
}

QProcessEnvironment MprisTestPlayer::environment(const QString& busAddress)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces the inherited address, so that a program started with this never reaches the user's
    // own session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Both variables would send the system's interpreter to another Python's modules, where the
    // D-Bus bindings may not be found.
    env.remove(QStringLiteral("PYTHONPATH"));
    env.remove(QStringLiteral("PYTHONHOME"));
    return env;
}

// The words follow --media-helper on the command line. A time-out gives -1 and no output at all; a
// crash gives -1 with whatever was printed before it.
std::pair<int, QByteArray> MprisTestPlayer::runHelper(const QString& busAddress, const QStringList& words,
                                                      int timeoutMs)
{
    QProcess run;
    run.setProcessEnvironment(environment(busAddress));
    run.start(buildPath("pierlane"), QStringList{QStringLiteral("--media-helper")} + words);
    if (!run.waitForFinished(timeoutMs)) {
        run.kill();
        // Waits for the killed process to be gone, since a QProcess must not be destroyed while
        // its program still runs.
        run.waitForFinished();
        return {-1, {}};
    }
    return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1, run.readAllStandardOutput()};
}

// Returns false at the first step that fails: no directory or bus, a file that cannot be written,
// an interpreter that does not start, or a name that does not appear in time. The options are kept
// because busName() answers from them.
bool MprisTestPlayer::start(const Options& options)
{
    if (!m_dir.isValid() || m_bus.address().isEmpty())
        return false;
    m_options = options;
    const QString script = m_dir.filePath(QStringLiteral("player.py"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(mprisTestPlayerScript) < 0)
        return false;
    // Closing writes out what QFile still buffers; the interpreter must find the whole script.
    file.close();
    // The script looks these keys up directly and would stop on a missing one, so each is written
    // even when its value is empty. Only doubleLength and doublePosition may be absent.
    QJsonObject config{
        {QStringLiteral("desktopEntry"), options.desktopEntry},
        {QStringLiteral("title"), options.title},
        {QStringLiteral("artists"), QJsonArray::fromStringList(options.artists)},
        {QStringLiteral("album"), options.album},
        {QStringLiteral("trackId"), options.trackId},
        {QStringLiteral("length"), QJsonValue(options.lengthMicroseconds)},
        {QStringLiteral("position"), QJsonValue(options.positionMicroseconds)},
        {QStringLiteral("playing"), options.playing},
        {QStringLiteral("ignoresPause"), options.ignoresPause},
        {QStringLiteral("extraMetadata"), QJsonObject::fromVariantMap(options.extraMetadata)},
    };
    // JSON does not keep integers and doubles apart: a length of 180000000.0 may be written as
    // 180000000. The extra key tells the script to send a D-Bus double; it only looks whether the
    // key is there, not at its value.
    if (options.doubleLength) {
        config.insert(QStringLiteral("length"), *options.doubleLength);
        config.insert(QStringLiteral("doubleLength"), true);
    }
    if (options.doublePosition) {
        config.insert(QStringLiteral("position"), *options.doublePosition);
        config.insert(QStringLiteral("doublePosition"), true);
    }
    // In a file: a player's texts may be longer than one command-line argument can be.
    const QString configPath = m_dir.filePath(QStringLiteral("config.json"));
    QFile configFile(configPath);
    if (!configFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || configFile.write(QJsonDocument(config).toJson(QJsonDocument::Compact)) < 0)
        return false;
    // As with the script, the text has to be on disk before the process starts.
    configFile.close();
    m_process.setProcessEnvironment(environment(m_bus.address()));
    // Lets a Python traceback show up in the test's own output, which is the quickest way to see
    // why a player did not start.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's interpreter, which has the D-Bus bindings.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {script, m_dir.filePath(QStringLiteral("calls.log")), options.busName, configPath});
    if (!m_process.waitForStarted(10000))
        return false;
    // The interpreter running is not enough: the script still has to load its modules and export
    // the object. If it ends early, the name never appears and this returns false after 15
    // seconds.
    return waitUntil([&] { return m_bus.nameHasOwner(options.busName); }, 15000);
}

void MprisTestPlayer::stop()
{
    // The files stay in m_dir, so calls() still works after the player has stopped.
    PrivateSessionBus::stop(m_process);
}

QStringList MprisTestPlayer::calls() const
{
    QFile file(m_dir.filePath(QStringLiteral("calls.log")));
    // The log comes into being with the first call, so no file means no calls yet. It is only ever
    // appended to: a second start() of the same object keeps the earlier lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each line ends in a newline, so "Pause\nPlay\n" would split into three parts; skipping empty
    // ones leaves the two calls.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace pierlane::testsupport
