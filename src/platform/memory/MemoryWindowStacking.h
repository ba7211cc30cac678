#pragma once

// The stacking of windows for tests: remembers, per window, the window it
// was last put beneath (none once it was raised).

#include "platform/WindowStacking.h"

#include <QHash>
#include <QPointer>
#include <QWindow>

namespace pierlane {

class MemoryWindowStacking : public WindowStacking {
public:
    void placeBeneath(QWindow& window, QWindow& above) override
    {
        m_beneath.insert(&window, &above);
        ++m_changes;
    }
    void raise(QWindow& window) override
    {
        m_beneath.remove(&window);
        ++m_changes;
    }

    // The window `window` stands beneath; null when it is on top.
    QWindow* beneath(const QWindow& window) const { return m_beneath.value(&window); }
    // How often the stacking was changed.
    int changes() const { return m_changes; }

private:
    QHash<const QWindow*, QPointer<QWindow>> m_beneath;
    int m_changes = 0;
};

} // namespace pierlane
