#pragma once

// Tells when the desktop's system tray may have come or gone (a tray program
// started, or the one there ended), so that the status item can move between
// the tray and a window of its own. Whether a tray is there now is asked of
// the toolkit that shows tray icons; this only says when to ask again.

#include <QObject>

namespace pierlane {

class SystemTrayWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A system tray appeared or went away.
    void trayChanged();
};

} // namespace pierlane
