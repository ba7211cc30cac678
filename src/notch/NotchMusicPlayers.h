#pragma once

// The music players the notch's music tab offers to open: the desktop's music
// library player (GNOME's Rhythmbox, standing in for the system's own music
// app) and Spotify, in that order, each under the desktop-file ids it is
// installed as. Pure lookups over an index of the installed applications.

#include "notch/NotchCompanionMusic.h"
#include "platform/DesktopEntryIndex.h"

#include <QList>
#include <QStringList>

namespace pierlane::NotchMusicPlayers {

// Each candidate's desktop-file ids, most common first.
const QList<QStringList>& candidates();

// The installed candidates, in order; a candidate counts once, under the
// first of its ids that is installed.
QList<NotchCompanionMusic::Application> installed(const DesktopEntryIndex& index);

} // namespace pierlane::NotchMusicPlayers
