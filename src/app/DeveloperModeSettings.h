#pragma once

// The settings a developer mode runs on: a private set of the per-user
// folders (configuration, data, cache and state), made fresh for the run and
// removed when it ends. A harness fixture may change the notch preferences,
// the standard defaults or a store's document; under these folders none of
// that reaches the user's defaults.ini or configuration.json. Make it before
// anything opens a store or reads a location, and keep it for the whole run.

#include "app/PierLaneApp.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace pierlane {

class DeveloperModeSettings {
public:
    // Whether a mode runs on private settings: the harness's probes, renders,
    // previews and glass modes. The normal launch (and its live exercise)
    // runs on the user's own, as do the helper children and the modes that
    // report on or picture the user's real dock.
    static bool keepsApart(LaunchMode mode);
    // The variables pointed at the private folders, in this order.
    static const std::vector<QByteArray>& variables();

    // Makes the folders and points the variables at them.
    DeveloperModeSettings();
    // Puts the variables back as they were and removes the folders.
    ~DeveloperModeSettings();
    DeveloperModeSettings(const DeveloperModeSettings&) = delete;
    DeveloperModeSettings& operator=(const DeveloperModeSettings&) = delete;

    // The folders exist and the variables name them; when not, the mode must
    // not run (it would reach the user's settings).
    bool isReady() const { return m_ready; }
    // The folder holding the private ones (empty when not ready).
    QString root() const;

private:
    QTemporaryDir m_folder;
    bool m_ready = false;
    // The variables' earlier values; none where a variable was unset.
    std::vector<std::optional<QByteArray>> m_previous;
};

} // namespace pierlane
