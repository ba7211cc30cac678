#pragma once

// The system tray on X11 is whoever owns the _NET_SYSTEM_TRAY_S<n> selection.
// Qt's xcb platform already follows that owner (a new tray announces itself
// with a MANAGER message on the root window, an old one is seen going by its
// window's destruction) and reports it as the native interface's
// systemTrayWindowChanged(QScreen*); this watch passes that on. Nothing is
// polled. The plugin starts following once the tray window is first asked
// for, which waits on the server: the watch asks when its signal gets its
// first receiver (the status item, built once the dock is on screen), not
// when it is made at launch; the status item asks the toolkit whether a tray
// is there when it is built. On any other platform it never reports.

#include "platform/SystemTrayWatch.h"

namespace pierlane {

class X11SystemTrayWatch : public SystemTrayWatch {
    Q_OBJECT
public:
    explicit X11SystemTrayWatch(QObject* parent = nullptr);

    // Whether the platform gives us the tray's comings and goings.
    bool following() const { return m_following; }

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    bool m_following = false;
    bool m_trayAsked = false;
};

} // namespace pierlane
