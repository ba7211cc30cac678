// The system-Dock preview view: its layout for the space it has, what the
// views inside draw and edit, the customize button and the fade of the morph.
#include "dock/apps/AppRailView.h"
#include "dock/apps/NativeDockPreviewContent.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"
#include "widgets/kit/SettingsPage.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;

// The phase is clamped to 0..1, with a NaN counting as 0. The preview side fades in with the phase
// while its offset shrinks from the full distance to 0: at 0.25 of 10 it has opacity 0.25 and
// offset 7.5. The other side runs the opposite way: opacity 0.75 and offset -2.5.
TEST(DockPreviewTransition, FadesAndSlidesWithThePhase)
{
    struct Case {
        double phase;
        bool preview;
        DockPreviewTransition::Effect expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : std::vector<Case>{{0, true, {0, 10}},
                                           {0.25, true, {0.25, 7.5}},
                                           {1, true, {1, 0}},
                                           {-2, true, {0, 10}},
                                           {3, true, {1, 0}},
                                           {0.25, false, {0.75, -2.5}},
                                           {1.5, false, {0, -10}},
                                           {nan, true, {0, 10}}}) {
        EXPECT_EQ(DockPreviewTransition::effect(c.phase, c.preview, 10), c.expected) << c.phase << c.preview;
    }
}

namespace {

// Supplies a store and a started running-apps service on in-memory backends. The service's
// environment holds plain pointers to `workspace` and `runningDefaults`, so those are declared
// before it and destroyed after it.
class NativeDockPreviewContentTest : public DockStoreFixture {
protected:
    MemoryWorkspace workspace;
    MemoryUserDefaults runningDefaults;
    std::unique_ptr<DockStore> store;
    std::unique_ptr<RunningAppsService> service;

    void SetUp() override
    {
        store = makeStore();
        RunningAppsService::Environment environment;
        environment.workspace = &workspace;
        environment.defaults = &runningDefaults;
        service = std::make_unique<RunningAppsService>(environment, nullptr);
        service->start();
    }

    // Starts from the standard configuration but replaces its shortcuts and widgets, so the counts
    // are exactly those asked for. Each shortcut gets its own path, /apps/App0.desktop,
    // /apps/App1.desktop and so on.
    DockConfiguration preview(int shortcuts, int widgets) const
    {
        DockConfiguration configuration = DockConfiguration::standard();
        configuration.shortcuts.clear();
        for (int i = 0; i < shortcuts; ++i)
            configuration.shortcuts.append(AppShortcut::create(QStringLiteral("/apps/App%1.desktop").arg(i)));
        configuration.widgets.clear();
        for (int i = 0; i < widgets; ++i)
            configuration.widgets.append(DockWidget::create(WidgetKind::clock));
        return configuration;
    }
};

} // namespace

TEST_F(NativeDockPreviewContentTest, LaysTheStripOutForTheSpaceAndTheDefaultProfile)
{
    const DockConfiguration configuration = preview(3, 2);
    NativeDockPreviewContent content(*store, *service, configuration, 900, std::nullopt, 0.5);
    // The expected layout is computed separately from the same inputs, with a running count of 0
    // because the service has no apps. Later checks take their slot and widget counts from it
    // instead of fixed numbers.
    const NativeDockPreviewLayout expected(configuration, 0, 900, std::nullopt, store->layoutContext());
    EXPECT_EQ(content.layout(), expected);
    EXPECT_EQ(content.objectName(), QStringLiteral("dock-held-preview"));
    EXPECT_DOUBLE_EQ(content.opacity(), 0.5);
    ASSERT_TRUE(content.contentEnvironment().configuration);
    EXPECT_EQ(*content.contentEnvironment().configuration, expected.configuration);

    std::optional<QUuid> standard;
    // The first preset made from the standard starter is the one the content should target. When
    // the store has none, the content has no target at all.
    for (const SavedPreset& preset : store->presets()) {
        if (preset.starter == StarterProfile::standard && !standard)
            standard = preset.id;
    }
    if (standard)
        EXPECT_EQ(content.contentEnvironment().target, DockContentTarget::preset(*standard));
    else
        EXPECT_FALSE(content.contentEnvironment().target);

    ASSERT_NE(content.pinnedRail(), nullptr);
    EXPECT_EQ(content.pinnedRail()->slotWidgets().size(), expected.composition.pinnedVisible);
    EXPECT_EQ(content.runningRail(), nullptr) << "nothing runs";
    EXPECT_EQ(content.widgetViews().size(), expected.composition.widgets.visible.size());
    EXPECT_FALSE(content.widgetsLive()) << "no preview in the store's slot";
    EXPECT_FALSE(content.scrolling());

    // A room too narrow for the strip scrolls.
    content.setAvailableSize(120, std::nullopt);
    // The same view did not scroll at 900, so setAvailableSize must have laid it out again instead
    // of keeping the constructor's result.
    EXPECT_TRUE(content.scrolling());
}

TEST_F(NativeDockPreviewContentTest, CustomizeOpensTheEditorWhenTheShellInstalledIt)
{
    NativeDockPreviewContent content(*store, *service, preview(1, 0), 900, std::nullopt, 1);
    ASSERT_NE(content.customizeButton(), nullptr);
    EXPECT_EQ(content.customizeButton()->toolTip(), QStringLiteral("Customize PierLane"));
    // showContentEditor is still empty here, and calling an empty std::function throws, so the
    // button has to check it first.
    content.customizeButton()->click(); // nothing installed: nothing happens

    std::optional<std::pair<DockContentTarget, SettingsPage>> opened;
    // The handler is installed after the view was built and the next click still reaches it, so
    // the button looks it up in the store on each click. The optional stays empty unless the
    // handler runs.
    store->showContentEditor = [&](const DockContentTarget& target, SettingsPage page) { opened = {target, page}; };
    content.customizeButton()->click();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->first, store->displayedContentTarget());
    EXPECT_EQ(opened->second, SettingsPage::widgets);
}

TEST_F(NativeDockPreviewContentTest, RunningAppsJoinTheRunningRail)
{
    for (int i = 0; i < 2; ++i) {
        auto application = MemoryWorkspaceApplication::make(40 + i, QStringLiteral("Run%1").arg(i),
                                                            QStringLiteral("/apps/Run%1.desktop").arg(i));
        workspace.applications.append(application);
    }
    // The snapshot lists the same two apps as the workspace, with matching ids 40 and 41, names
    // and paths. It is set before the content is built, so the first layout already counts them.
    RunningAppsSnapshot snapshot;
    for (int i = 0; i < 2; ++i)
        snapshot.apps.append({40 + i, QStringLiteral("Run%1").arg(i), QStringLiteral("/apps/Run%1.desktop").arg(i), false, true});
    service->setSnapshot(snapshot);
    const DockConfiguration configuration = preview(1, 1);
    NativeDockPreviewContent content(*store, *service, configuration, 900, 80, 1);
    // The layout gets the running count of 2 and an available height of 80, which becomes the
    // height of the configuration.
    const NativeDockPreviewLayout expected(configuration, 2, 900, 80, store->layoutContext());
    EXPECT_EQ(content.layout(), expected);
    EXPECT_DOUBLE_EQ(content.layout().configuration.height, 80);
    ASSERT_NE(content.runningRail(), nullptr);
    // The rail is compared with the number of running slots the composition shows, not with the 2
    // apps, since a layout may show fewer than are running.
    EXPECT_EQ(content.runningRail()->slotWidgets().size(), expected.composition.runningVisible);
}
