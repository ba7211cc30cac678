#pragma once

#include "platform/WindowOcclusion.h"

#include <QHash>

namespace pierlane {

// Coverings that tests set: `setFullyObscured` plays the window system's
// notice, heard only for a watched window.
class MemoryWindowOcclusion final : public WindowOcclusion {
    Q_OBJECT

public:
    using WindowOcclusion::WindowOcclusion;

    void watch(WId window) override { ++m_watches[window]; }
    void unwatch(WId window) override
    {
        if (m_watches.value(window) > 1) {
            --m_watches[window];
            return;
        }
        m_watches.remove(window);
        m_obscured.remove(window);
    }
    bool fullyObscured(WId window) const override { return m_obscured.value(window); }

    // How many watches `window` has.
    int watches(WId window) const { return m_watches.value(window); }
    void setFullyObscured(WId window, bool obscured)
    {
        if (!m_watches.contains(window) || m_obscured.value(window) == obscured)
            return;
        m_obscured.insert(window, obscured);
        emit obscuredChanged(window, obscured);
    }

private:
    QHash<WId, int> m_watches;
    QHash<WId, bool> m_obscured;
};

} // namespace pierlane
