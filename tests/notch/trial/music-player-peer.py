#!/usr/bin/python3
"""A music application's MPRIS2 player for the notch trials, on the session bus.

  music-player-peer.py LOG

Owns org.mpris.MediaPlayer2.rhythmbox (DesktopEntry "rhythmbox", Identity
"Rhythmbox": a music application to the music-source policy), plays one track
("Tone Test" by "Test Band" on "Fixtures", 3 minutes) and writes each call it
takes to LOG, one name a line (Play, Pause, PlayPause, Next, Previous), with
the playback status after it ("PlayPause Paused"). Next moves to "Second Tone".
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.mpris.MediaPlayer2.rhythmbox'
PATH = '/org/mpris/MediaPlayer2'
ROOT = 'org.mpris.MediaPlayer2'
PLAYER = 'org.mpris.MediaPlayer2.Player'
PROPS = 'org.freedesktop.DBus.Properties'
TRACKS = ['Tone Test', 'Second Tone', 'Third Tone']

log_path = sys.argv[1]


def log(line):
    with open(log_path, 'a') as f:
        f.write(line + '\n')


class Player(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.status = 'Playing'
        self.track = 0

    def metadata(self):
        return dbus.Dictionary({
            'mpris:trackid': dbus.ObjectPath('/org/pierlane/trial/track/%d' % self.track),
            'mpris:length': dbus.Int64(180 * 1000000),
            'xesam:title': TRACKS[self.track % len(TRACKS)],
            'xesam:artist': dbus.Array(['Test Band'], signature='s'),
            'xesam:album': 'Fixtures',
        }, signature='sv')

    def player_props(self):
        return dbus.Dictionary({
            'PlaybackStatus': self.status, 'Rate': dbus.Double(1.0), 'Metadata': self.metadata(),
            'Position': dbus.Int64(20 * 1000000), 'Volume': dbus.Double(1.0),
            'CanPlay': True, 'CanPause': True, 'CanSeek': True,
            'CanGoNext': True, 'CanGoPrevious': True, 'CanControl': True,
        }, signature='sv')

    def root_props(self):
        return dbus.Dictionary({'Identity': 'Rhythmbox', 'DesktopEntry': 'rhythmbox', 'CanQuit': False,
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

    @dbus.service.method(PROPS, in_signature='ssv')
    def Set(self, iface, prop, value):
        pass

    @dbus.service.signal(PROPS, signature='sa{sv}as')
    def PropertiesChanged(self, iface, changed, invalidated):
        pass

    @dbus.service.signal(PLAYER, signature='x')
    def Seeked(self, position):
        pass

    def changed(self, **values):
        self.PropertiesChanged(PLAYER, dbus.Dictionary(values, signature='sv'), dbus.Array([], signature='s'))

    def set_status(self, name, status):
        self.status = status
        log('%s %s' % (name, status))
        self.changed(PlaybackStatus=status)

    @dbus.service.method(PLAYER)
    def Play(self):
        self.set_status('Play', 'Playing')

    @dbus.service.method(PLAYER)
    def Pause(self):
        self.set_status('Pause', 'Paused')

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        self.set_status('PlayPause', 'Paused' if self.status == 'Playing' else 'Playing')

    @dbus.service.method(PLAYER)
    def Next(self):
        self.track += 1
        log('Next %s' % TRACKS[self.track % len(TRACKS)])
        self.changed(Metadata=self.metadata())

    @dbus.service.method(PLAYER)
    def Previous(self):
        self.track = max(0, self.track - 1)
        log('Previous %s' % TRACKS[self.track % len(TRACKS)])
        self.changed(Metadata=self.metadata())

    @dbus.service.method(PLAYER, in_signature='ox')
    def SetPosition(self, track, position):
        log('SetPosition')

    @dbus.service.method(PLAYER, in_signature='x')
    def Seek(self, offset):
        log('Seek')


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
player = Player(bus)
name = dbus.service.BusName(NAME, bus)
GLib.MainLoop().run()
