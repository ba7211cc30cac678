/*
 * Pins the text each notch activity converts to and from, its symbol name, and two orders: the
 * full case list and the tabs on offer. One table drives both conversions, and its row order
 * doubles as the expected case order, so an added, renamed or moved case has to be reflected
 * there.
 */
#include "dock/model/NotchActivity.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

struct NotchActivityRow {
    NotchActivity activity;
    const char* title;
    const char* symbol;
};

const NotchActivityRow notchActivityRows[] = {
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
};

TEST(NotchActivityTest, TitlesSymbolsAndOrderOfEveryCase)
{
    std::vector<NotchActivity> expectedOrder;
    for (const NotchActivityRow& row : notchActivityRows) {
        SCOPED_TRACE(row.title);
        expectedOrder.push_back(row.activity);
        EXPECT_EQ(rawValue(row.activity), QString::fromUtf8(row.title));
        EXPECT_EQ(symbol(row.activity), QString::fromUtf8(row.symbol));
        EXPECT_EQ(fromRawValue<NotchActivity>(QString::fromUtf8(row.title)), row.activity);
    }
    // Comparing the whole list also catches a case that has no row, which the loop alone would
    // miss.
    EXPECT_EQ(allCases<NotchActivity>(), expectedOrder);
}

TEST(NotchActivityTest, ConstructionFromATitleIsExact)
{
    // Lookup neither folds case nor trims. "usage" is the enumerator's name, not its title "AI
    // usage", and "AI Usage" differs by one capital.
    for (const char* raw : {"music", "MUSIC", " Music", "Music ", "AI Usage", "usage", "", "Agents"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(fromRawValue<NotchActivity>(QString::fromUtf8(raw)).has_value());
    }
    // The two hidden cases still convert both ways.
    EXPECT_EQ(fromRawValue<NotchActivity>(QStringLiteral("Wendo")), NotchActivity::buddy);
    EXPECT_EQ(fromRawValue<NotchActivity>(QStringLiteral("Routines")), NotchActivity::routines);
}

TEST(NotchActivityTest, AvailableTabsLeaveOutBuddyAndRoutines)
{
    using N = NotchActivity;
    // The tabs keep the case order: twelve cases minus the two hidden ones leave ten, with home
    // still among them.
    EXPECT_EQ(availableNotchActivities(), (std::vector<N>{N::music, N::agenda, N::camera, N::recording, N::usage,
                                                           N::script, N::focus, N::home, N::files, N::clipboard}));
}

} // namespace
