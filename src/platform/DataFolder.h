#pragma once

// The per-user data folder ($XDG_DATA_HOME/PierLane, by default
// ~/.local/share/PierLane) where the configuration, the shelf, the system
// Dock preferences and the other files of the program live.

#include <QString>

#include <optional>

namespace pierlane::DataFolder {

// The folder as an absolute, clean path, or nothing when there is no
// absolute per-user data location. A relative XDG_DATA_HOME is ignored (the
// XDG rule) in favour of $HOME/.local/share; without an absolute HOME there
// is no folder. Never a relative path. The folder is not created here.
std::optional<QString> applicationSupport();

// For tests: answers `folder` (possibly nothing) from now on; a relative
// folder counts as nothing.
void setOverride(std::optional<QString> folder);
// For tests: back to the environment.
void clearOverride();

} // namespace pierlane::DataFolder
