#pragma once

// The media keys on X11: XF86AudioRaiseVolume, XF86AudioLowerVolume,
// XF86AudioMute, XF86MonBrightnessUp and XF86MonBrightnessDown are grabbed
// as passive key grabs on the root window, with no modifier, Shift, Alt and
// Shift+Alt (each with every Lock, NumLock and ScrollLock state). Keys with
// Control or Super held are never grabbed and reach the desktop directly.
//
// The grabs freeze the keyboard at a press until it is answered: a press
// the handler takes is released to us (the key stays ours until it is let
// go), one it declines is replayed to the window with the focus as if no
// grab existed. The server refuses a key that another client already holds
// (BadAccess); that key is left to it and the others are still claimed.
//
// A connection of its own to the display, read on the main thread. A change
// of the keyboard mapping renews the grabs and tells the handler so.

#include "platform/MediaKeys.h"

#include <QString>

#include <memory>

namespace pierlane {

class X11MediaKeys final : public MediaKeys {
    Q_OBJECT
public:
    // `displayName` (":0"); empty: $DISPLAY.
    explicit X11MediaKeys(const QString& displayName = {}, QObject* parent = nullptr);
    ~X11MediaKeys() override;

    bool hasDisplay() const;
    bool install() override;
    void uninstall() override;
    bool isInstalled() const override;
    // The key codes whose grab the server granted.
    QList<int> claimedKeys() const;

    struct Connection;

private:
    void readEvents();
    bool grabAll();
    void ungrabAll();

    std::unique_ptr<Connection> m_connection;
};

} // namespace pierlane
