/*
 * A single compile-time table holds the title and symbol of each activity, and the conversions in
 * both directions read it. Going from an activity to its row is an index by enum value, while
 * going from a title back is a scan. Row order therefore has to match the enum, which a
 * static_assert checks during the build.
 */
#include "dock/model/NotchActivity.h"

#include <array>

namespace pierlane {

namespace {

struct ActivityInfo {
    NotchActivity activity;
    const char* title;
    const char* symbol;
};

// The titles double as the stored form, so rewording one makes values saved under the old title
// unreadable.
constexpr std::array<ActivityInfo, 12> activities{{
    {NotchActivity::music, "Music", "music.note"},
    {NotchActivity::agenda, "Events", "calendar"},
    {NotchActivity::camera, "Mirror", "camera"},
    {NotchActivity::recording, "Recording", "record.circle"},
    {NotchActivity::usage, "AI usage", "person.2"},
    {NotchActivity::script, "Script", "text.alignleft"},
    {NotchActivity::buddy, "Wendo", "face.smiling"},
    {NotchActivity::routines, "Routines", "square.stack.3d.up"},
    {NotchActivity::focus, "Focus", "timer"},
    {NotchActivity::home, "Home", "house"},
    {NotchActivity::files, "Files", "tray"},
    {NotchActivity::clipboard, "Clipboard", "doc.on.clipboard"},
}};

// Swapping two rows fails the build. The loop walks only the rows, so an activity appended to the
// enum also needs a row here and a larger array size.
constexpr bool inDeclarationOrder()
{
    for (size_t i = 0; i < activities.size(); ++i) {
        if (static_cast<size_t>(activities[i].activity) != i)
            return false;
    }
    return true;
}
static_assert(inDeclarationOrder(), "one row per activity, in declaration order");

const ActivityInfo& activityInfo(NotchActivity activity)
{
    return activities[static_cast<size_t>(activity)];
}

} // namespace

QString rawValue(NotchActivity activity)
{
    return QString::fromUtf8(activityInfo(activity).title);
}

QString symbol(NotchActivity activity)
{
    return QString::fromUtf8(activityInfo(activity).symbol);
}

template <> std::optional<NotchActivity> fromRawValue<NotchActivity>(const QString& raw)
{
    for (const ActivityInfo& row : activities) {
        // The match is exact, including case: "files" does not find "Files".
        if (raw == QLatin1String(row.title))
            return row.activity;
    }
    return std::nullopt;
}

template <> const std::vector<NotchActivity>& allCases<NotchActivity>()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<NotchActivity> cases = [] {
        std::vector<NotchActivity> result;
        for (const ActivityInfo& row : activities)
            result.push_back(row.activity);
        return result;
    }();
    return cases;
}

std::vector<NotchActivity> availableNotchActivities()
{
    std::vector<NotchActivity> result;
    for (NotchActivity activity : allCases<NotchActivity>()) {
        // Both keep their rows in the table, so a stored title of theirs still parses although the
        // tab is not offered.
        if (activity != NotchActivity::buddy && activity != NotchActivity::routines)
            result.push_back(activity);
    }
    return result;
}

} // namespace pierlane
