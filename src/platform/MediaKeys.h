#pragma once

// The keyboard's volume, mute and brightness keys, claimed from the desktop
// for as long as they are installed. Each press and release of a claimed
// key is put to `handler` at once, on the main thread; the handler answers
// whether the key is taken (true) or goes on to the desktop untouched
// (false). The answer must come quickly: the keyboard waits for it.
//
// Keys that another client already holds are left to it. The app's backend
// grabs the XF86 media keys on the X root window (only with no modifier,
// Shift, Alt or Shift+Alt held, so every other combination never reaches
// us); the in-memory one lets tests press keys.

#include <QObject>

#include <functional>

namespace pierlane {

// The key codes carried by a media key event.
namespace MediaKeyCode {
inline constexpr int soundUp = 0;
inline constexpr int soundDown = 1;
inline constexpr int brightnessUp = 2;
inline constexpr int brightnessDown = 3;
inline constexpr int mute = 7;
} // namespace MediaKeyCode

struct MediaKeyEvent {
    enum class Type {
        keyDown,     // a press, auto-repeated ones included
        keyUp,
        // The claim was renewed (the keyboard's layout changed): presses
        // already answered have no release to come.
        interrupted,
    };
    Type type = Type::keyDown;
    int code = 0; // a MediaKeyCode (not for interrupted)
    Qt::KeyboardModifiers modifiers;

    bool operator==(const MediaKeyEvent&) const = default;
};

class MediaKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Claims the keys. False when none could be claimed (no display, every
    // key held by another client). Installing installed keys answers true.
    virtual bool install() = 0;
    // Gives every key back. Safe when not installed.
    virtual void uninstall() = 0;
    virtual bool isInstalled() const = 0;

    // Decides about each event; none: every event goes on to the desktop.
    std::function<bool(const MediaKeyEvent&)> handler;

protected:
    bool decide(const MediaKeyEvent& event) const { return handler ? handler(event) : false; }
};

} // namespace pierlane
