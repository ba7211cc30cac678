#pragma once

// Media keys in memory: a test presses keys and learns whether the handler
// took them; `claimable` decides whether installing succeeds.

#include "platform/MediaKeys.h"

namespace pierlane {

class MemoryMediaKeys final : public MediaKeys {
    Q_OBJECT
public:
    using MediaKeys::MediaKeys;

    bool install() override
    {
        ++installAttempts;
        m_installed = claimable;
        return m_installed;
    }
    void uninstall() override { m_installed = false; }
    bool isInstalled() const override { return m_installed; }

    // Delivers the event while installed; answers whether it was taken.
    // Events while not installed go to the desktop.
    bool deliver(const MediaKeyEvent& event) const { return m_installed && decide(event); }

    bool claimable = true;
    int installAttempts = 0;

private:
    bool m_installed = false;
};

} // namespace pierlane
