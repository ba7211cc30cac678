#pragma once

// The window state of one screen: whether something full screen takes it,
// whether a window overlaps the dock there, and the Space it shows. Read in
// one go, off the main thread when the caller likes; it never fails: facts it
// cannot read come back false or none.

#include "platform/DesktopState.h"

#include <QRect>

#include <functional>
#include <optional>

namespace pierlane {

struct WindowStateSnapshot {
    // The screen is taken by a full-screen Space or a full-screen window.
    bool fullscreen = false;
    bool overlap = false;
    std::optional<quint64> spaceID;
    // The Space was read from the window manager.
    bool spaceVerified = false;

    bool operator==(const WindowStateSnapshot&) const = default;

    // `screen` and `dock` are in the window manager's global coordinates;
    // `frontPID` is the frontmost application's process; `display` names the
    // display for the Space probe (DesktopSpaceState::displayFrame), none when
    // unknown. With a known Space its full-screen answer holds; otherwise the
    // window list decides: a window that matches the screen within
    // WindowAccess::frameTolerance counts as full screen unless its own state
    // says it is not. Only a window of `frontPID` overlaps the dock. Windows
    // without an owner, of `ownPID` (this process unless told), minimised or
    // on another desktop never count. `fullscreenOf` answers whether a
    // process's window with a given frame is full screen (none: cannot be
    // told); unset, WindowAccess::fullscreen over `desktop` answers.
    using FullscreenQuery = std::function<std::optional<bool>(qint64 pid, const QRect& target)>;
    static WindowStateSnapshot read(const QRect& screen, const QRect& dock, std::optional<qint64> frontPID,
                                    const std::optional<QRect>& display, bool detectOverlap,
                                    const DesktopState& desktop, std::optional<qint64> ownPID = std::nullopt,
                                    const FullscreenQuery& fullscreenOf = {});
};

} // namespace pierlane
