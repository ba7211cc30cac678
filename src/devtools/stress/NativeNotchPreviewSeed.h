#pragma once

// The developer harness's synthetic track: one fixed music item with a drawn
// cover, handed to a now-playing service as if its media stream had
// reported it, so that every probe, render and preview shows the same song.
// Reads nothing of the machine (no media source, no screen, no settings).

#include "music/PlayingItem.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pierlane {

class NowPlayingService;

namespace NativeNotchPreviewSeed {

inline const QString title = QStringLiteral("Still Here");
inline const QString artist = QStringLiteral("PierLane \u00b7 preview track");
inline const QString album = QStringLiteral("Synthetic preview");
// The desktop's own music player: a source the service takes as music.
inline const QString musicPlayer = QStringLiteral("org.gnome.Rhythmbox3.desktop");
inline constexpr double duration = 224;
inline constexpr double elapsedTime = 86;
// The cover's side, in pixels (one pixel a point).
inline constexpr int coverSide = 160;

// The cover picture: a dark red square, an orange oval, a dark band across
// the bottom and a white two-line caption. The same on every call.
QImage cover();
// `cover()` as PNG bytes; empty when it cannot be encoded.
QByteArray coverPNG();
// A fresh item with `playing` as given; the cover as Base64 PNG text, or
// absent when it cannot be encoded.
PlayingItem item(bool playing);

// Hands `item(playing)` to `service` under its current generation, so the
// service takes it like a fresh observation of its own stream, with its
// acceptance rules and cover decoding. Main thread; cannot fail.
void apply(NowPlayingService& service, bool playing);

} // namespace NativeNotchPreviewSeed

} // namespace pierlane
