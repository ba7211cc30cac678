#pragma once

// The notch controller's interaction state, and the two rules that choose
// the tab the notch opens on.

#include "dock/model/NotchActivity.h"
#include "music/PlayingItem.h"

#include <QList>

#include <optional>

namespace pierlane {

struct NotchInteraction {
    // The pointer must leave the notch area before hovering (or a click seen
    // by the pointer watch) may open the panel again: set when the panel
    // collapses or takes a drop while the pointer is still inside, cleared
    // once the pointer is found outside.
    bool waitsForExit = false;

    // The activity the panel may show for `activity`, given the user's tab
    // list: script, home and clipboard always; another offered tab when the
    // user chose it; home for anything else.
    static NotchActivity availableActivity(NotchActivity activity, const QList<NotchActivity>& widgets);

    // The activity to open on: recording while a recording runs, music while
    // a titled item plays, home otherwise.
    static NotchActivity initialActivity(bool recording, const std::optional<PlayingItem>& item);

    friend bool operator==(const NotchInteraction&, const NotchInteraction&) = default;
};

} // namespace pierlane
