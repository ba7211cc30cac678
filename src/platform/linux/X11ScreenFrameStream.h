#pragma once

// Recording the screen of an X display. Frames come through shared memory
// (MIT-SHM; a plain GetImage where the server or the connection has none),
// a frame is only grabbed after the Damage extension, XInput's raw pointer
// motion or XFixes' cursor change reported one (a still screen costs an idle
// frame a second and, with the pointer drawn, five pointer queries), covered
// windows are read from their Composite pixmaps, and the pointer is drawn
// from the XFixes cursor image. Windows left out of a display's frames are
// painted over where they show (their bounding shape) with the desktop's
// wallpaper and the Composite pixmaps of the windows around them; without
// Composite nothing is left out and such a stream is refused.
//
// Sources: the displays are RandR's monitors, the windows the window
// manager's stacking list (EWMH) with their titles and WM_CLASS.
// libavdevice's x11grab is not used: it can neither leave windows out nor
// read covered ones.

#include "platform/ScreenFrameStream.h"

#include <QString>

namespace pierlane {

class X11ScreenFrameStreams : public ScreenFrameStreams {
public:
    // `displayName` like ":0"; empty means $DISPLAY.
    explicit X11ScreenFrameStreams(const QString& displayName = {});

    std::optional<ScreenShareableContent> shareableContent(ScreenCaptureError* error = nullptr) override;
    // The server has Composite 0.2 or later.
    bool canExcludeWindows() override;
    std::unique_ptr<ScreenFrameStream> createStream(const ScreenStreamConfiguration& configuration,
                                                    ScreenCaptureError* error = nullptr) override;

private:
    QString m_displayName;
};

} // namespace pierlane
