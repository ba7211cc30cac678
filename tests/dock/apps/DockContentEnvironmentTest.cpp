/*
 * Checks how a dock view settles what it draws and what it edits: a value given to the view wins,
 * then the one in its DockContentEnvironment, then the store's. The first two tests run tables of
 * cases against a real store, with expected store values read after its preview state is set, so
 * that order matters. The last test compares environments by value, with either field present or
 * absent.
 */
#include "dock/apps/DockContentEnvironment.h"

#include "dock/model/ProfileTestSupport.h"
#include "dock/model/StarterProfile.h"

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Two results differ only if their spacing differs, since the other fields keep their defaults.
DockConfiguration configurationWithSpacing(double spacing)
{
    DockConfiguration configuration;
    configuration.spacing = spacing;
    return configuration;
}

} // namespace

TEST(DockContentEnvironment, ADrawingViewTakesTheNearestConfiguration)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const DockConfiguration given = configurationWithSpacing(1);
    const DockConfiguration environment = configurationWithSpacing(2);

    for (const bool previewing : {false, true}) {
        SCOPED_TRACE(previewing ? "while a preview is on" : "without a preview");
        store.previewNativeDock(previewing);
        ASSERT_EQ(store.nativeDockPreview().has_value(), previewing);
        // If these were equal, the environment row would pass even when the code read the store
        // instead.
        ASSERT_NE(store.displayedConfiguration(), environment);

        struct Case {
            const char* name;
            DockContentEnvironment environment;
            std::optional<DockConfiguration> given;
            DockConfiguration drawn;
        };
        // Built anew in each round, after previewNativeDock, because the first row takes its
        // expected value from the store at this moment.
        const std::vector<Case> cases{
            {"nothing set: the store's displayed configuration", {}, std::nullopt, store.displayedConfiguration()},
            {"the environment's", {environment, std::nullopt}, std::nullopt, environment},
            {"a given configuration before the environment's", {environment, std::nullopt}, given, given},
            {"a given configuration without an environment", {}, given, given},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.environment.drawnConfiguration(store, c.given), c.drawn);
        }
    }
    // The displayed configuration is the preview while one is on.
    EXPECT_EQ(DockContentEnvironment{}.drawnConfiguration(store), *store.nativeDockPreview());
}

TEST(DockContentEnvironment, AnEditingViewTakesTheNearestTarget)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid defaults = harness.starter(StarterProfile::standard)->id;
    const QUuid work = harness.starter(StarterProfile::work)->id;
    const QUuid home = harness.starter(StarterProfile::home)->id;
    // Selecting home before the preview starts is what separates the two targets: home stays
    // active while the standard starter is displayed.
    store.selectProfile(home);
    store.previewNativeDock(true);
    // While previewing, the store's displayed and active targets differ.
    ASSERT_EQ(store.displayedContentTarget(), DockContentTarget::preset(defaults));
    ASSERT_EQ(store.activeContentTarget(), DockContentTarget::preset(home));

    const DockContentTarget given = DockContentTarget::unsaved();
    const DockContentTarget environment = DockContentTarget::preset(work);
    struct Case {
        const char* name;
        DockContentEnvironment environment;
        std::optional<DockContentTarget> given;
        // The fallback is passed in, not looked up: editTarget gets no store, so the caller
        // decides whether the displayed or the active target is the last resort.
        DockContentTarget storeTarget;
        DockContentTarget target;
    };
    const std::vector<Case> cases{
        {"nothing set: the store's displayed target", {}, std::nullopt, store.displayedContentTarget(),
         DockContentTarget::preset(defaults)},
        {"nothing set: the store's active target", {}, std::nullopt, store.activeContentTarget(),
         DockContentTarget::preset(home)},
        {"the environment's", {std::nullopt, environment}, std::nullopt, store.displayedContentTarget(), environment},
        {"a given target first", {std::nullopt, environment}, given, store.displayedContentTarget(), given},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.environment.editTarget(c.storeTarget, c.given), c.target);
    }
}

TEST(DockContentEnvironment, AbsentValuesAreEqual)
{
    const DockConfiguration configuration = configurationWithSpacing(3);
    // A random id will do, since equality needs no store that knows the preset.
    const DockContentTarget target = DockContentTarget::preset(QUuid::createUuid());
    EXPECT_EQ(DockContentEnvironment{}, DockContentEnvironment{});
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((DockContentEnvironment{configuration, target}), (DockContentEnvironment{configuration, target}));
    EXPECT_NE((DockContentEnvironment{configuration, std::nullopt}), DockContentEnvironment{});
    EXPECT_NE((DockContentEnvironment{std::nullopt, target}), DockContentEnvironment{});
    // Both sides have both fields set and differ just in spacing, 4 against 3, so comparing mere
    // presence would not be enough.
    EXPECT_NE((DockContentEnvironment{configurationWithSpacing(4), target}),
              (DockContentEnvironment{configuration, target}));
}
