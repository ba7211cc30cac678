#pragma once

// A system tray that tests make come and go: the test says whether a tray is
// there, and each change is reported as the real watch reports it.

#include "platform/SystemTrayWatch.h"

namespace pierlane {

class MemorySystemTrayWatch : public SystemTrayWatch {
    Q_OBJECT
public:
    using SystemTrayWatch::SystemTrayWatch;

    bool trayAvailable() const { return m_trayAvailable; }

    // Reports a change only when the tray really came or went.
    void setTrayAvailable(bool available)
    {
        if (m_trayAvailable == available)
            return;
        m_trayAvailable = available;
        emit trayChanged();
    }

private:
    bool m_trayAvailable = false;
};

} // namespace pierlane
