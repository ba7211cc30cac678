#pragma once

// The dock's dark or light theme, from the configuration's appearance and the
// system's dark flag, and the configuration the dock's backing surface is
// drawn with under that theme. Pure value, made on demand.

#include "dock/model/DockConfiguration.h"

namespace pierlane {

class DockTheme {
public:
    // Dark for the dark appearance, or the system appearance while the
    // system is dark; light for the light appearance whatever the system does.
    DockTheme(DockAppearance appearance, bool systemIsDark);

    bool isDark() const { return m_isDark; }

    // A copy that always carries glass settings (the effective ones). Dark:
    // the solid material at full opacity with a shadow. Light: the glass look
    // (frosted for the frosted materials) without tint, opacity and shadow as
    // configured.
    DockConfiguration surfaceConfiguration(const DockConfiguration& configuration) const;

    friend bool operator==(const DockTheme&, const DockTheme&) = default;

private:
    bool m_isDark = false;
};

} // namespace pierlane
