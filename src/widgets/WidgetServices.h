#pragma once

// The services of other areas that widget faces draw from, which the
// application root hands to every view that builds faces. None is owned
// here; each outlives the views. An absent one: the faces that need it show
// the frame's stand-in.

namespace pierlane {

class ClipboardManagerService;
class LyricsService;
class NowPlayingService;

struct WidgetServices {
    // The clipboard history the clipboard face shows.
    ClipboardManagerService* clipboard = nullptr;
    // What plays now, which the music faces, the album glow and the music
    // views show and control.
    NowPlayingService* nowPlaying = nullptr;
    // The lyrics the music views show for what plays.
    LyricsService* lyrics = nullptr;
};

} // namespace pierlane
