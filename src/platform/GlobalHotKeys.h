#pragma once

// System-wide hot keys: a key combination is claimed for this application, so
// that pressing it anywhere on the desktop reaches us even while another
// application has the keyboard focus. Every press of a registered combination
// is announced through `activated` with the registration's id, on the main
// thread.
//
// A registration can fail: another client already holds the combination, the
// keyboard has no key for it, or there is no display to register with.

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

enum class GlobalHotKeyError {
    noDisplay,  // no X11 display to register with (offscreen, Wayland-only ...)
    keyInUse,   // another application holds the combination
    unknownKey, // the keyboard has no key for the combination, or it has no key at all
};

// One sentence per failure.
QString message(GlobalHotKeyError error);

struct GlobalHotKeyRegistration {
    std::optional<quint32> id;              // set on success
    std::optional<GlobalHotKeyError> error; // set on failure
    // The window system's own code for a failure, for the sentences that
    // report one: the X protocol error of a refused grab (BadAccess is 10),
    // xcb's error of a connection that cannot be used; 0 where it gave none.
    int status = 0;

    bool ok() const { return id.has_value(); }
    bool operator==(const GlobalHotKeyRegistration&) const = default;
};

class GlobalHotKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Claims `key` (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_1 ...)
    // regardless of the lock keys' state. A combination this object already
    // holds counts as in use.
    virtual GlobalHotKeyRegistration registerHotKey(QKeyCombination key) = 0;
    // Gives the combination back; unknown ids are ignored.
    virtual void unregisterHotKey(quint32 id) = 0;

signals:
    void activated(quint32 id);
};

} // namespace pierlane
