#pragma once

// Compositing on X11, over a connection of its own to the display:
// - a compositor runs while the selection _NET_WM_CM_S<screen> has an owner;
// - a window has an alpha channel when its visual is 32 bits deep;
// - blur behind a window is the _KDE_NET_WM_BLUR_BEHIND_REGION property (an
//   empty list: the whole window), offered when the compositor announces the
//   atom in _NET_SUPPORTED or as a property of the root window;
// - the shape is the window's bounding shape (SHAPE extension).

#include "platform/WindowCompositing.h"

#include <QString>

#include <xcb/xcb.h>

namespace pierlane {

class X11WindowCompositing : public WindowCompositing {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11WindowCompositing(const QString& displayName = {});
    ~X11WindowCompositing() override;

    X11WindowCompositing(const X11WindowCompositing&) = delete;
    X11WindowCompositing& operator=(const X11WindowCompositing&) = delete;

    // False when the display could not be reached; every answer is then
    // "nothing" and every request is dropped.
    bool connected() const;

    bool compositorRunning() override;
    bool hasAlphaVisual(WId window) override;
    bool blurOffered() override;
    void setBlurBehind(WId window, bool enabled) override;
    bool blurBehind(WId window) override;
    void setShape(WId window, const std::optional<QRegion>& region) override;
    std::optional<QRegion> shape(WId window) override;

private:
    xcb_atom_t atom(const char* name, bool onlyIfExists);

    xcb_connection_t* m_xcb = nullptr;
    int m_screen = 0;
    xcb_screen_t* m_screenData = nullptr;
    bool m_shapeExtension = false;
};

} // namespace pierlane
