/*
 * Table-driven checks of two static choices: which tab may be shown for a requested one, and which
 * tab to open on. Each table row becomes its own named test, and its fixture hands the row to one
 * test body, which makes a single call and compares the result. No state passes between rows, so
 * they can run in any order.
 */
#include "notch/NotchInteraction.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// `widgets` is the list of tabs the user has chosen, and `activity` is the tab being asked for.
// `name` points at a string literal, so copying a row is harmless.
struct AvailableActivityCase {
    const char* name;
    NotchActivity activity;
    QList<NotchActivity> widgets;
    NotchActivity expected;
};

class NotchInteractionAvailableActivity : public ::testing::TestWithParam<AvailableActivityCase> {};

TEST_P(NotchInteractionAvailableActivity, PicksTheTabThePanelMayShow)
{
    const AvailableActivityCase& c = GetParam();
    EXPECT_EQ(NotchInteraction::availableActivity(c.activity, c.widgets), c.expected);
}

// The rows fall into three groups. Home, clipboard and script come back unchanged without being in
// the list. Music, files and usage need to be listed: music with {agenda, music} stays music, with
// {agenda} it falls back to home. Routines and buddy give home even when they are listed.
// GoogleTest accepts only letters, digits and underscores in the generated names, and they must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Table, NotchInteractionAvailableActivity,
    ::testing::Values(
        AvailableActivityCase{"focusNotChosen", NotchActivity::focus, {}, NotchActivity::home},
        AvailableActivityCase{"clipboardAlways", NotchActivity::clipboard, {}, NotchActivity::clipboard},
        AvailableActivityCase{"scriptAlways", NotchActivity::script, {}, NotchActivity::script},
        AvailableActivityCase{"homeAlways", NotchActivity::home, {NotchActivity::music}, NotchActivity::home},
        AvailableActivityCase{"routinesNeverOffered", NotchActivity::routines, {NotchActivity::routines},
                              NotchActivity::home},
        AvailableActivityCase{"buddyNeverOffered", NotchActivity::buddy, {NotchActivity::buddy},
                              NotchActivity::home},
        AvailableActivityCase{"chosenMusic", NotchActivity::music, {NotchActivity::agenda, NotchActivity::music},
                              NotchActivity::music},
        AvailableActivityCase{"otherTabChosen", NotchActivity::music, {NotchActivity::agenda},
                              NotchActivity::home},
        AvailableActivityCase{"chosenFiles", NotchActivity::files, {NotchActivity::files}, NotchActivity::files},
        AvailableActivityCase{"filesNotChosen", NotchActivity::files, {NotchActivity::usage},
                              NotchActivity::home},
        AvailableActivityCase{"chosenUsage", NotchActivity::usage, {NotchActivity::usage}, NotchActivity::usage}),
    [](const ::testing::TestParamInfo<AvailableActivityCase>& info) { return std::string(info.param.name); });

// An `item` of nullopt means there is no playing item at all, which is a different input from an
// item that lacks a title or a playing state.
struct InitialActivityCase {
    const char* name;
    bool recording;
    std::optional<PlayingItem> item;
    NotchActivity expected;
};

class NotchInteractionInitialActivity : public ::testing::TestWithParam<InitialActivityCase> {};

TEST_P(NotchInteractionInitialActivity, PicksTheTabToOpenOn)
{
    const InitialActivityCase& c = GetParam();
    EXPECT_EQ(NotchInteraction::initialActivity(c.recording, c.item), c.expected);
}

// Sets just the title and the playing state; the other fields keep their defaults. A `playing` of
// nullopt stands for an unknown state, not for paused.
PlayingItem notchTestItem(std::optional<QString> title, std::optional<bool> playing)
{
    PlayingItem item;
    item.title = std::move(title);
    item.playing = playing;
    return item;
}

// Recording wins over music. Otherwise music needs a playing state of exactly true and a title
// with something besides white space: " \t\n " gives home, while "\r\n Song \n" still gives music.
// An unknown playing state counts as not playing.
INSTANTIATE_TEST_SUITE_P(
    Table, NotchInteractionInitialActivity,
    ::testing::Values(
        InitialActivityCase{"nothingPlaying", false, std::nullopt, NotchActivity::home},
        InitialActivityCase{"playingTitled", false, notchTestItem(QStringLiteral("Song"), true), NotchActivity::music},
        InitialActivityCase{"playingBlankTitle", false, notchTestItem(QStringLiteral(" \t\n "), true),
                            NotchActivity::home},
        InitialActivityCase{"playingWithoutTitle", false, notchTestItem(std::nullopt, true), NotchActivity::home},
        InitialActivityCase{"paused", false, notchTestItem(QStringLiteral("Song"), false), NotchActivity::home},
        InitialActivityCase{"playingUnknown", false, notchTestItem(QStringLiteral("Song"), std::nullopt),
                            NotchActivity::home},
        InitialActivityCase{"recordingWithMusic", true, notchTestItem(QStringLiteral("Song"), true),
                            NotchActivity::recording},
        InitialActivityCase{"recordingAlone", true, std::nullopt, NotchActivity::recording},
        InitialActivityCase{"titleWithLineBreaksAround", false,
                            notchTestItem(QStringLiteral("\r\n Song \n"), true), NotchActivity::music}),
    [](const ::testing::TestParamInfo<InitialActivityCase>& info) { return std::string(info.param.name); });

} // namespace
