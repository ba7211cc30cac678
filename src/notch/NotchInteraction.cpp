/*
 * Chooses the tab the notch shows through two rules that keep no state and fall back to home.
 */
#include "notch/NotchInteraction.h"

#include <algorithm>

namespace pierlane {

NotchActivity NotchInteraction::availableActivity(NotchActivity activity, const QList<NotchActivity>& widgets)
{
    switch (activity) {
    case NotchActivity::script:
    case NotchActivity::home:
    case NotchActivity::clipboard:
        return activity;
    default:
        break;
    }
    // The user's list may name a tab that is not offered, so both tests must pass.
    const std::vector<NotchActivity> offered = availableNotchActivities();
    const bool isOffered = std::find(offered.begin(), offered.end(), activity) != offered.end();
    if (isOffered && widgets.contains(activity))
        return activity;
    return NotchActivity::home;
}

NotchActivity NotchInteraction::initialActivity(bool recording, const std::optional<PlayingItem>& item)
{
    if (recording)
        return NotchActivity::recording;
    // An item whose playing flag is unset opens home, as does one with a title of spaces alone.
    if (!item || item->playing != std::optional<bool>(true) || !item->title)
        return NotchActivity::home;
    return item->title->trimmed().isEmpty() ? NotchActivity::home : NotchActivity::music;
}

} // namespace pierlane
