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
// A connection of its own to the display, read on the main thread, opened by
// the first install (or the first question whether the display is reached)
// rather than at construction: a session that never turns the notices on
// never opens it, and the launch does not wait for it. A change of the
// keyboard mapping renews the grabs and tells the handler so.

#include "platform/MediaKeys.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pierlane {

class X11MediaKeys final : public MediaKeys {
    Q_OBJECT
public:
    // `displayName` (":0"); empty: $DISPLAY.
    explicit X11MediaKeys(const QString& displayName = {}, QObject* parent = nullptr);
    ~X11MediaKeys() override;

    // Opens the connection if nothing did yet.
    bool hasDisplay() const;
    bool install() override;
    void uninstall() override;
    bool isInstalled() const override;
    // The key codes whose grab the server granted.
    QList<int> claimedKeys() const;

    struct Connection;

private:
    // Connects to the display and reads its keyboard, once.
    void open();
    void readEvents();
    bool grabAll();
    void ungrabAll();

    QByteArray m_displayName;
    bool m_opened = false;
    std::unique_ptr<Connection> m_connection;
};

} // namespace pierlane
