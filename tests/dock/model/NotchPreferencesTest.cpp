/*
 * Exercises the preferences object against an in-memory store: loading, which clamps or replaces
 * bad values; setters, which keep the assigned value in memory and write a clamped or encoded
 * form; and rules that tie settings together, such as the home tab moving when its widget is
 * removed. Two parameterized suites take their rows from tables, and each row gets a new store, so
 * nothing leaks between rows. The remaining tests cover sequences that a single row cannot
 * express, and the choice of screen.
 */
#include "dock/model/NotchPreferences.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

using N = NotchActivity;
// These two show that loading tests for finiteness before it clamps: clamping alone would turn an
// infinite speed into the upper limit 1.8, but the expected result is the default 1.0.
constexpr double notchPrefsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double notchPrefsInf = std::numeric_limits<double>::infinity();

TEST(NotchPreferencesTest, AnEmptyStoreGivesEveryDefault)
{
    MemoryUserDefaults defaults;
    const NotchPreferences p(&defaults);
    EXPECT_FALSE(p.enabled());
    EXPECT_FALSE(p.pinned());
    EXPECT_EQ(p.displayID(), 0u);
    EXPECT_EQ(p.animationSpeed(), 1.0);
    EXPECT_EQ(p.widthAdjustment(), 0);
    EXPECT_EQ(p.heightAdjustment(), 0);
    EXPECT_TRUE(p.fileDropEnabled());
    EXPECT_TRUE(p.showsActionItems());
    EXPECT_TRUE(p.audioFeedbackEnabled());
    EXPECT_FALSE(p.hidesNavigation());
    EXPECT_EQ(p.widgets(), (QList<N>{N::music, N::usage, N::focus, N::files, N::agenda, N::camera, N::recording}));
    EXPECT_EQ(p.homeActivity(), N::home);
    // An empty map does not mean that items have no side: side() falls back per item, to the right
    // for focus and to the left for recording and files.
    EXPECT_TRUE(p.actionSides().isEmpty());
    EXPECT_EQ(p.side(NotchActionItem::focus), NotchActionSide::right);
    EXPECT_EQ(p.side(NotchActionItem::recording), NotchActionSide::left);
    EXPECT_EQ(p.side(NotchActionItem::files), NotchActionSide::left);
    // Writing the defaults back would freeze them, because a key that is present is read as a
    // stored choice from then on.
    EXPECT_TRUE(defaults.keys().isEmpty()) << "loading writes nothing";
}

// One stored value and what the loaded preferences make of it.
struct NotchStoredValueCase {
    // Has to stay unique within the table even after spaces and punctuation become underscores,
    // because gtest rejects duplicate parameter names.
    std::string name;
    QString key;
    // Rows vary the type as well as the value: the speed key is given a double, an integer and
    // text.
    QVariant stored;
    std::function<void(const NotchPreferences&)> check;
};

// The fixture holds no state and only carries the parameter type; the test body builds its own
// store.
class NotchPreferencesLoading : public ::testing::TestWithParam<NotchStoredValueCase> {};

TEST_P(NotchPreferencesLoading, TakesOrClampsTheStoredValue)
{
    MemoryUserDefaults defaults;
    // The store is filled before the object exists, so the check sees a loaded value and not one
    // that went through a setter.
    defaults.setValue(GetParam().key, GetParam().stored);
    const NotchPreferences p(&defaults);
    GetParam().check(p);
}

// Values are QVariants and not strings, so that a row can also hold an entry of the wrong type,
// such as the number 1 for focus. A key given twice keeps its last value, as QMap::insert
// replaces.
QVariantMap notchSidesMap(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(key, value);
    return map;
}

// Numbers out of range go to the nearest limit (speed 0.2 to 0.6, width 500.5 to 120), while
// values that are not finite or cannot be read give the default (speed "fast" to 1.0). Text that
// parses counts as its value, so "42" is display 42. Display ids saturate at the unsigned 32-bit
// limit: 5000000000 gives 4294967295, where plain truncation would give 705032704.
const NotchStoredValueCase notchStoredValueCases[] = {
    {"display below one", NotchPreferences::displayKey, qint64(-5),
     [](const NotchPreferences& p) { EXPECT_EQ(p.displayID(), 0u); }},
    {"display beyond 32 bits", NotchPreferences::displayKey, qint64(5000000000),
     [](const NotchPreferences& p) { EXPECT_EQ(p.displayID(), 4294967295u); }},
    {"display as text", NotchPreferences::displayKey, QStringLiteral("42"),
     [](const NotchPreferences& p) { EXPECT_EQ(p.displayID(), 42u); }},
    {"speed too slow", NotchPreferences::animationSpeedKey, 0.2,
     [](const NotchPreferences& p) { EXPECT_EQ(p.animationSpeed(), 0.6); }},
    {"speed too fast", NotchPreferences::animationSpeedKey, 3,
     [](const NotchPreferences& p) { EXPECT_EQ(p.animationSpeed(), 1.8); }},
    {"speed in range", NotchPreferences::animationSpeedKey, QStringLiteral("1.3"),
     [](const NotchPreferences& p) { EXPECT_EQ(p.animationSpeed(), 1.3); }},
    {"speed not a number", NotchPreferences::animationSpeedKey, notchPrefsNaN,
     [](const NotchPreferences& p) { EXPECT_EQ(p.animationSpeed(), 1.0); }},
    {"speed infinite", NotchPreferences::animationSpeedKey, notchPrefsInf,
     [](const NotchPreferences& p) { EXPECT_EQ(p.animationSpeed(), 1.0); }},
    {"speed a word", NotchPreferences::animationSpeedKey, QStringLiteral("fast"),
     [](const NotchPreferences& p) { EXPECT_EQ(p.animationSpeed(), 1.0); }},
    {"width too narrow", NotchPreferences::widthAdjustmentKey, -100,
     [](const NotchPreferences& p) { EXPECT_EQ(p.widthAdjustment(), -40); }},
    {"width too wide", NotchPreferences::widthAdjustmentKey, 500.5,
     [](const NotchPreferences& p) { EXPECT_EQ(p.widthAdjustment(), 120); }},
    {"width not finite", NotchPreferences::widthAdjustmentKey, -notchPrefsInf,
     [](const NotchPreferences& p) { EXPECT_EQ(p.widthAdjustment(), 0); }},
    {"height negative", NotchPreferences::heightAdjustmentKey, -3,
     [](const NotchPreferences& p) { EXPECT_EQ(p.heightAdjustment(), 0); }},
    {"height too tall", NotchPreferences::heightAdjustmentKey, 121,
     [](const NotchPreferences& p) { EXPECT_EQ(p.heightAdjustment(), 120); }},
    {"height in range", NotchPreferences::heightAdjustmentKey, 36,
     [](const NotchPreferences& p) { EXPECT_EQ(p.heightAdjustment(), 36); }},
    {"switches read as text", NotchPreferences::fileDropEnabledKey, QStringLiteral("false"),
     [](const NotchPreferences& p) { EXPECT_FALSE(p.fileDropEnabled()); }},
    {"switch not a boolean", NotchPreferences::actionItemsKey, QStringLiteral("maybe"),
     [](const NotchPreferences& p) { EXPECT_TRUE(p.showsActionItems()); }},
    {"enabled stored", NotchPreferences::enabledKey, true, [](const NotchPreferences& p) { EXPECT_TRUE(p.enabled()); }},
    {"pinned stored", NotchPreferences::pinnedKey, true, [](const NotchPreferences& p) { EXPECT_TRUE(p.pinned()); }},
    {"tab bar hidden", NotchPreferences::hidesNavigationKey, true,
     [](const NotchPreferences& p) { EXPECT_TRUE(p.hidesNavigation()); }},
    {"audio feedback off", NotchPreferences::audioFeedbackKey, false,
     [](const NotchPreferences& p) { EXPECT_FALSE(p.audioFeedbackEnabled()); }},
    {"no tabs at all", NotchPreferences::widgetsKey, QStringList{},
     [](const NotchPreferences& p) { EXPECT_TRUE(p.widgets().isEmpty()); }},
    {"tabs normalised", NotchPreferences::widgetsKey,
     QStringList{QStringLiteral("Home"), QStringLiteral("Music"), QStringLiteral("Music"), QStringLiteral("Routines"),
                 QStringLiteral("Weather"), QStringLiteral("Files")},
     [](const NotchPreferences& p) { EXPECT_EQ(p.widgets(), (QList<N>{N::music, N::files})); }},
    {"tabs as JSON text", NotchPreferences::widgetsKey, QStringLiteral(R"(["Clipboard","AI usage","music"])"),
     [](const NotchPreferences& p) { EXPECT_EQ(p.widgets(), (QList<N>{N::clipboard, N::usage})); }},
    {"tabs not a list", NotchPreferences::widgetsKey, 7,
     [](const NotchPreferences& p) { EXPECT_EQ(p.widgets(), NotchPreferences::defaultWidgets()); }},
    {"home tab routines", NotchPreferences::homeActivityKey, QStringLiteral("Routines"),
     [](const NotchPreferences& p) { EXPECT_EQ(p.homeActivity(), N::home); }},
    {"home tab buddy", NotchPreferences::homeActivityKey, QStringLiteral("Wendo"),
     [](const NotchPreferences& p) { EXPECT_EQ(p.homeActivity(), N::home); }},
    {"home tab a word", NotchPreferences::homeActivityKey, QStringLiteral("files"),
     [](const NotchPreferences& p) { EXPECT_EQ(p.homeActivity(), N::home); }},
    {"home tab files although not chosen", NotchPreferences::homeActivityKey, QStringLiteral("Clipboard"),
     [](const NotchPreferences& p) {
         // The home tab is loaded without a look at the chosen tabs: clipboard is accepted
         // although the default tabs loaded here leave it out. Routines and buddy are refused
         // above because they are not offered as tabs at all.
         EXPECT_EQ(p.homeActivity(), N::clipboard);
         EXPECT_FALSE(p.widgets().contains(N::clipboard));
     }},
    {"side in lower case is no side", NotchPreferences::actionSidesKey,
     notchSidesMap({{QStringLiteral("focus"), QStringLiteral("left")}}),
     [](const NotchPreferences& p) { EXPECT_EQ(p.side(NotchActionItem::focus), NotchActionSide::right); }},
    {"files on the right", NotchPreferences::actionSidesKey,
     notchSidesMap({{QStringLiteral("files"), QStringLiteral("Right")}}),
     [](const NotchPreferences& p) {
         // A stored entry overrides the default of its own item only, so recording stays on the
         // left. Unlike the tab list, where an unknown title drops just itself, the map is all or
         // nothing for types: in the later rows one number among the sides also discards the valid
         // "Right" for files.
         EXPECT_EQ(p.side(NotchActionItem::files), NotchActionSide::right);
         EXPECT_EQ(p.side(NotchActionItem::recording), NotchActionSide::left);
     }},
    {"sides as JSON text", NotchPreferences::actionSidesKey, QStringLiteral(R"({"focus":"Left"})"),
     [](const NotchPreferences& p) { EXPECT_EQ(p.side(NotchActionItem::focus), NotchActionSide::left); }},
    {"one side that is not a string", NotchPreferences::actionSidesKey,
     notchSidesMap({{QStringLiteral("files"), QStringLiteral("Right")}, {QStringLiteral("focus"), 1}}),
     [](const NotchPreferences& p) { EXPECT_TRUE(p.actionSides().isEmpty()); }},
    {"JSON sides with a number", NotchPreferences::actionSidesKey, QStringLiteral(R"({"files":"Right","focus":2})"),
     [](const NotchPreferences& p) { EXPECT_TRUE(p.actionSides().isEmpty()); }},
    {"sides not a dictionary", NotchPreferences::actionSidesKey, QStringLiteral("Left"),
     [](const NotchPreferences& p) { EXPECT_TRUE(p.actionSides().isEmpty()); }},
};

INSTANTIATE_TEST_SUITE_P(StoredValues, NotchPreferencesLoading, ::testing::ValuesIn(notchStoredValueCases),
                         [](const ::testing::TestParamInfo<NotchStoredValueCase>& info) {
                             // gtest allows only letters, digits and underscores in a parameter
                             // name, so "speed too slow" becomes speed_too_slow.
                             std::string name;
                             // The cast below is needed because std::isalnum is undefined for a
                             // negative char, which a non-ASCII letter in a name can produce.
                             for (char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// One change through a setter: the key it writes, what it writes, what the
// object publishes and what a fresh object loads from the same store.
struct NotchSetterCase {
    std::string name;
    // Must cause exactly one write, as the test stops when it counts any other number.
    std::function<void(NotchPreferences&)> change;
    QString key;
    // What the store holds afterwards, which can differ from the argument: numbers are clamped,
    // and tab lists and sides become compact JSON text.
    QVariant stored;
    // Gets both objects because they can disagree: the changed one keeps the value as assigned,
    // the reloaded one shows what loading makes of the stored form.
    std::function<void(const NotchPreferences& changed, const NotchPreferences& reloaded)> check;
};

class NotchPreferencesWriting : public ::testing::TestWithParam<NotchSetterCase> {};

TEST_P(NotchPreferencesWriting, WritesOneKeyAtOnceAndLoadsBack)
{
    const NotchSetterCase& row = GetParam();
    MemoryUserDefaults defaults;
    NotchPreferences p(&defaults);
    // Attached before the change and after construction, so the count covers the setter alone.
    QSignalSpy written(&defaults, &UserDefaults::changed);
    row.change(p);
    // Fatal on purpose: the next line indexes the first recorded signal, which does not exist if
    // nothing was written.
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0).toString(), row.key);
    EXPECT_EQ(defaults.value(row.key), row.stored);
    // Built while the first object is still alive, so a write delayed until destruction would be
    // missed here and fail the row.
    const NotchPreferences reloaded(&defaults);
    row.check(p, reloaded);
}

// Clamping happens on the way into the store, so width 500 is written as 120 and height -8 as 0. A
// speed that is not a number takes a detour: it is stored as 0, and loading lifts that to the
// lower limit 0.6. That differs from a NaN found in the store, which loads as the default 1.0.
const NotchSetterCase notchSetterCases[] = {
    {"enabled", [](NotchPreferences& p) { p.setEnabled(true); }, NotchPreferences::enabledKey, true,
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_TRUE(r.enabled()); }},
    {"pinned", [](NotchPreferences& p) { p.setPinned(true); }, NotchPreferences::pinnedKey, true,
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_TRUE(r.pinned()); }},
    {"display", [](NotchPreferences& p) { p.setDisplayID(4294967295u); }, NotchPreferences::displayKey,
     qint64(4294967295),
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_EQ(r.displayID(), 4294967295u); }},
    {"width beyond the range", [](NotchPreferences& p) { p.setWidthAdjustment(500); },
     NotchPreferences::widthAdjustmentKey, 120.0,
     [](const NotchPreferences& c, const NotchPreferences& r) {
         // Readers of this object see 500 until a new one is loaded, so code using the adjustment
         // cannot rely on the range of -40 to 120.
         EXPECT_EQ(c.widthAdjustment(), 500) << "published as assigned";
         EXPECT_EQ(r.widthAdjustment(), 120);
     }},
    {"width below the range", [](NotchPreferences& p) { p.setWidthAdjustment(-41); },
     NotchPreferences::widthAdjustmentKey, -40.0,
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_EQ(r.widthAdjustment(), -40); }},
    {"height below the range", [](NotchPreferences& p) { p.setHeightAdjustment(-8); },
     NotchPreferences::heightAdjustmentKey, 0.0,
     [](const NotchPreferences& c, const NotchPreferences& r) {
         EXPECT_EQ(c.heightAdjustment(), -8);
         EXPECT_EQ(r.heightAdjustment(), 0);
     }},
    {"height in range", [](NotchPreferences& p) { p.setHeightAdjustment(24); },
     NotchPreferences::heightAdjustmentKey, 24.0,
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_EQ(r.heightAdjustment(), 24); }},
    {"speed beyond the range", [](NotchPreferences& p) { p.setAnimationSpeed(2.5); },
     NotchPreferences::animationSpeedKey, 1.8,
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_EQ(r.animationSpeed(), 1.8); }},
    {"speed not finite is stored as the integer 0", [](NotchPreferences& p) { p.setAnimationSpeed(notchPrefsNaN); },
     NotchPreferences::animationSpeedKey, 0,
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_EQ(r.animationSpeed(), 0.6); }},
    {"file drop", [](NotchPreferences& p) { p.setFileDropEnabled(false); }, NotchPreferences::fileDropEnabledKey,
     false, [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_FALSE(r.fileDropEnabled()); }},
    {"action items", [](NotchPreferences& p) { p.setShowsActionItems(false); }, NotchPreferences::actionItemsKey,
     false, [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_FALSE(r.showsActionItems()); }},
    {"audio feedback", [](NotchPreferences& p) { p.setAudioFeedbackEnabled(false); },
     NotchPreferences::audioFeedbackKey, false,
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_FALSE(r.audioFeedbackEnabled()); }},
    {"hidden tab bar", [](NotchPreferences& p) { p.setHidesNavigation(true); }, NotchPreferences::hidesNavigationKey,
     true, [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_TRUE(r.hidesNavigation()); }},
    {"tabs assigned as they are", [](NotchPreferences& p) { p.setWidgets({N::home, N::files, N::files}); },
     NotchPreferences::widgetsKey, QStringLiteral(R"(["Home","Files","Files"])"),
     [](const NotchPreferences& c, const NotchPreferences& r) {
         // setWidgets keeps and stores the list verbatim, with home and the repeat. Only the next
         // load cleans it, dropping home and the second files.
         EXPECT_EQ(c.widgets(), (QList<N>{N::home, N::files, N::files}));
         EXPECT_EQ(r.widgets(), (QList<N>{N::files}));
     }},
    {"home tab", [](NotchPreferences& p) { p.setHomeActivity(N::agenda); }, NotchPreferences::homeActivityKey,
     QStringLiteral("Events"),
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_EQ(r.homeActivity(), N::agenda); }},
    {"a side", [](NotchPreferences& p) { p.setSide(NotchActionSide::left, NotchActionItem::focus); },
     NotchPreferences::actionSidesKey, QStringLiteral(R"({"focus":"Left"})"),
     [](const NotchPreferences& c, const NotchPreferences& r) {
         EXPECT_EQ(c.side(NotchActionItem::focus), NotchActionSide::left);
         EXPECT_EQ(r.side(NotchActionItem::focus), NotchActionSide::left);
         // The stored map names only focus, so files takes its default side after the reload.
         EXPECT_EQ(r.side(NotchActionItem::files), NotchActionSide::left);
     }},
    {"a tab switched off", [](NotchPreferences& p) { p.setWidget(N::focus, false); }, NotchPreferences::widgetsKey,
     QStringLiteral(R"(["Music","AI usage","Files","Events","Mirror","Recording"])"),
     [](const NotchPreferences&, const NotchPreferences& r) { EXPECT_FALSE(r.widgets().contains(N::focus)); }},
};

INSTANTIATE_TEST_SUITE_P(Setters, NotchPreferencesWriting, ::testing::ValuesIn(notchSetterCases),
                         [](const ::testing::TestParamInfo<NotchSetterCase>& info) {
                             // The same naming rule as for the loading rows; "a tab switched off"
                             // becomes a_tab_switched_off.
                             std::string name;
                             for (char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(NotchPreferencesTest, SettingWidgetsKeepsThemNormalAndMendsTheHomeTab)
{
    MemoryUserDefaults defaults;
    NotchPreferences p(&defaults);
    // Files is among the default tabs, so it can serve as home tab here and be switched off
    // further down.
    p.setHomeActivity(N::files);
    // Four requests that must leave the list alone: home, buddy and routines are not accepted as
    // widgets, and adding music again must neither duplicate nor move it.
    for (N hidden : {N::home, N::buddy, N::routines, N::music}) { // music is present already
        p.setWidget(hidden, true);
        EXPECT_EQ(p.widgets(), NotchPreferences::defaultWidgets());
    }
    p.setWidget(N::clipboard, true);
    // A newly enabled tab joins at the end, and the home tab stays where it was.
    EXPECT_EQ(p.widgets().last(), N::clipboard);
    EXPECT_EQ(p.homeActivity(), N::files);
    p.setWidget(N::music, false);
    EXPECT_EQ(p.homeActivity(), N::files) << "only removing the home tab itself moves it";
    // Switching off the tab that is also the home tab sends the home tab back to home. The new
    // value has to be stored as well: loading does not compare the home tab with the chosen tabs,
    // so a leftover "Files" would return as home tab on the next start.
    p.setWidget(N::files, false);
    EXPECT_FALSE(p.widgets().contains(N::files));
    EXPECT_EQ(p.homeActivity(), N::home);
    EXPECT_EQ(defaults.value(NotchPreferences::homeActivityKey).toString(), QStringLiteral("Home"));

    // A repeated tab assigned directly goes away entirely when switched off.
    p.setWidgets({N::camera, N::camera, N::usage});
    // The repeat can exist because setWidgets does not clean its argument. Removing just the first
    // match would leave camera and usage, with the tab still showing after it was turned off.
    p.setWidget(N::camera, false);
    EXPECT_EQ(p.widgets(), (QList<N>{N::usage}));
}

TEST(NotchPreferencesTest, ResetPutsSizeThenSpeedBackAndStoresEach)
{
    MemoryUserDefaults defaults;
    NotchPreferences p(&defaults);
    // All three start away from their defaults, so the reset has something to change in each.
    p.setWidthAdjustment(30);
    p.setHeightAdjustment(12);
    p.setAnimationSpeed(1.4);
    // Attached only now, which keeps the three writes above out of the recorded list.
    QSignalSpy written(&defaults, &UserDefaults::changed);
    p.resetDimensions();
    QStringList keys;
    for (const QList<QVariant>& call : written)
        keys.append(call.at(0).toString());
    // Comparing the whole list fixes the order and also rules out a second write of a key or a
    // write of some other key.
    EXPECT_EQ(keys, (QStringList{NotchPreferences::widthAdjustmentKey, NotchPreferences::heightAdjustmentKey,
                                 NotchPreferences::animationSpeedKey}));
    EXPECT_EQ(p.widthAdjustment(), 0);
    EXPECT_EQ(p.heightAdjustment(), 0);
    EXPECT_EQ(p.animationSpeed(), 1.0);
    // The reset writes the default out as a value; it does not remove the key.
    EXPECT_EQ(defaults.value(NotchPreferences::animationSpeedKey).toDouble(), 1.0);
}

TEST(NotchPreferencesTest, ChangesArePublishedBeforeTheyAreStored)
{
    MemoryUserDefaults defaults;
    NotchPreferences p(&defaults);
    // Starts as true so that the test also fails if the signal never arrives.
    bool storedWhenPublished = true;
    QObject::connect(&p, &NotchPreferences::pinnedChanged, &p, [&] {
        // Runs inside setPinned, since both ends of the connection live on this thread. A listener
        // that reads the store at this moment still finds the old state, here no key at all.
        storedWhenPublished = defaults.contains(NotchPreferences::pinnedKey);
    });
    p.setPinned(true);
    EXPECT_FALSE(storedWhenPublished);
    EXPECT_TRUE(defaults.boolValue(NotchPreferences::pinnedKey).value_or(false));
}

TEST(NotchPreferencesTest, ActionItemsAndSidesHaveExactRawValues)
{
    EXPECT_EQ(allCases<NotchActionItem>(),
              (std::vector<NotchActionItem>{NotchActionItem::focus, NotchActionItem::recording, NotchActionItem::files}));
    // Item names are lower case and side names capitalised, as in {"focus":"Left"}. Both lookups
    // are exact, so a saved side with other capitals is not recognised and the item falls back to
    // its default.
    EXPECT_EQ(rawValue(NotchActionItem::recording), QStringLiteral("recording"));
    EXPECT_EQ(rawValue(NotchActionSide::left), QStringLiteral("Left"));
    EXPECT_EQ(fromRawValue<NotchActionSide>(QStringLiteral("Right")), NotchActionSide::right);
    EXPECT_FALSE(fromRawValue<NotchActionSide>(QStringLiteral("right")).has_value());
    EXPECT_FALSE(fromRawValue<NotchActionItem>(QStringLiteral("Focus")).has_value());
}

struct NotchScreenChoiceCase {
    std::string name;
    // In each screen's pair the first number is the display id, and a second number above zero
    // marks a screen with a housing.
    QList<NotchScreenFacts> screens;
    // 0 means that no display is chosen, which is also what an empty store loads.
    quint32 displayID;
    // A position in the screens list, not a display id; it has no value when the list is empty.
    std::optional<qsizetype> chosen;
};

TEST(NotchPreferencesTest, ScreenChoicePrefersTheChosenThenAHousingThenTheFirst)
{
    // The chosen display wins even over a housing: 5 is taken at index 1 although 9 has one. If 5
    // is gone, the housing at index 2 is used, and without a housing index 0. Among several
    // housings list order decides, not size: 24 at index 1 beats 32 at index 2.
    const NotchScreenChoiceCase cases[] = {
        {"no screens", {}, 5, std::nullopt},
        {"the chosen display", {{1, 0}, {5, 0}, {9, 32}}, 5, 1},
        {"chosen gone: the housing", {{1, 0}, {3, 0}, {9, 32}}, 5, 2},
        {"nothing chosen: the housing", {{1, 0}, {9, 32}}, 0, 1},
        {"no housing: the first", {{4, 0}, {7, 0}}, 5, 0},
        {"first of two housings", {{4, 0}, {7, 24}, {8, 32}}, 0, 1},
    };
    for (const NotchScreenChoiceCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NotchPreferences::chosenScreenIndex(row.screens, row.displayID), row.chosen);
    }
    // A null argument gives 0, the same value that stands for no chosen display, so it cannot be
    // mistaken for a real choice.
    EXPECT_EQ(NotchPreferences::id(nullptr), 0u);
}

TEST(NotchPreferencesTest, WithoutAStoreNothingIsWritten)
{
    // A null store is permitted: the setters still change the object, but the values last only as
    // long as it does.
    NotchPreferences p(nullptr);
    p.setWidthAdjustment(12);
    p.setWidget(N::clipboard, true);
    EXPECT_EQ(p.widthAdjustment(), 12);
    EXPECT_TRUE(p.widgets().contains(N::clipboard));
}

} // namespace
