// The store's side of the system Dock preview: the configuration the preview
// shows, turning it on and off, and what the dock draws and sizes meanwhile.

#include "dock/model/ProfileTestSupport.h"

#include "dock/model/NativeDockPreviewLayout.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/StarterProfile.h"

#include <QSignalSpy>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A store whose Default profile is not active (Home is) and whose shared
// look (height 80, width 900) differs from Default's stored look.
struct PreviewHarness {
    StoreHarness harness;
    DockStore* store = nullptr;
    QUuid defaults;
    QUuid home;

    PreviewHarness()
    {
        store = &harness.make();
        defaults = harness.starter(StarterProfile::standard)->id;
        home = harness.starter(StarterProfile::home)->id;
        store->selectProfile(home);
        DockConfiguration live = store->configuration();
        live.height = 80;
        live.widthLimit = 900;
        store->setConfiguration(live); // the shared look follows the live edit
        store->updateContent(DockContentTarget::preset(defaults), [](DockConfiguration& c) {
            c.height = 120;
            c.widthLimit = 1500;
            c.radius = 12;
            c.opacity = 0.5;
            c.material = DockMaterial::solid;
            c.appearance = DockAppearance::light;
            c.spacing = 9;
            c.padding = 10;
            c.iconSize = 100;
            c.widgets = {DockWidget::create(WidgetKind::clock)};
        });
    }

    const DockConfiguration& storedDefault() const { return harness.preset(defaults)->configuration; }
};

} // namespace

TEST(NativeDockPreviewStore, ThePreviewShowsDefaultInThePanelsLook)
{
    PreviewHarness h;
    DockStore& store = *h.store;
    const DockConfiguration look = store.panelConfiguration();
    ASSERT_EQ(look.height, 80);
    ASSERT_EQ(look.widthLimit, 900);

    const std::optional<DockConfiguration> preview = store.defaultPreviewConfiguration();
    ASSERT_TRUE(preview.has_value());
    DockConfiguration expected = h.storedDefault();
    expected.height = look.height;
    expected.radius = look.radius;
    expected.opacity = look.opacity;
    expected.material = look.material;
    expected.glassSettings = look.glassSettings;
    expected.appearance = look.appearance;
    expected.widthLimit = look.widthLimit;
    // Default's rail icon is 100 (its own height 120 allows 110); the panel's
    // height of 80 allows 70.
    expected.iconSize = 70;
    EXPECT_EQ(*preview, expected);
    // What the preview shows stays Default's.
    EXPECT_EQ(preview->spacing, 9);
    EXPECT_EQ(preview->padding, 10);
    EXPECT_EQ(preview->widgets, h.storedDefault().widgets);
    EXPECT_EQ(preview->shortcuts, h.storedDefault().shortcuts);
}

TEST(NativeDockPreviewStore, ThePreviewIconIsCappedByTheLooksHeight)
{
    struct Case {
        const char* name;
        double lookHeight;
        double defaultIcon;
        double defaultHeight;
        double iconSize;
    };
    const std::vector<Case> cases{
        {"small icons stay", 80, 30, 120, 30},
        {"the look's height caps", 80, 100, 120, 70},
        {"Default's own height caps", 200, 100, 60, 50},
        {"a look below 44 allows 34", 40, 100, 120, 34},
        {"an icon below 16 counts as 16", 80, 8, 120, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewHarness h;
        DockConfiguration live = h.store->configuration();
        live.height = c.lookHeight;
        h.store->setConfiguration(live);
        ASSERT_EQ(h.store->panelConfiguration().height, c.lookHeight);
        h.store->updateContent(DockContentTarget::preset(h.defaults), [&](DockConfiguration& d) {
            d.iconSize = c.defaultIcon;
            d.height = c.defaultHeight;
        });
        ASSERT_TRUE(h.store->defaultPreviewConfiguration().has_value());
        EXPECT_EQ(h.store->defaultPreviewConfiguration()->iconSize, c.iconSize);
        EXPECT_EQ(h.store->defaultPreviewConfiguration()->height, c.lookHeight);
    }
}

TEST(NativeDockPreviewStore, AnActiveDefaultPreviewsTheLiveConfiguration)
{
    PreviewHarness h;
    DockStore& store = *h.store;
    store.selectProfile(h.defaults);
    DockConfiguration live = store.configuration();
    live.spacing = 7;
    live.widgets.append(DockWidget::create(WidgetKind::cpu));
    store.setConfiguration(live);
    ASSERT_NE(h.storedDefault(), store.configuration()); // the stored copy lags behind

    const std::optional<DockConfiguration> preview = store.defaultPreviewConfiguration();
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->spacing, 7);
    EXPECT_EQ(preview->widgets, live.widgets);
    EXPECT_LE(preview->iconSize, store.panelConfiguration().height - 10);
}

TEST(NativeDockPreviewStore, TurningThePreviewOnAndOff)
{
    PreviewHarness h;
    DockStore& store = *h.store;
    QSignalSpy changed(&store, &DockStore::nativeDockPreviewChanged);

    // Off while off: nothing happens.
    store.previewNativeDock(false);
    EXPECT_EQ(changed.count(), 0);

    // The snapshot and the width are not consulted.
    const NativeDockSnapshot snapshot{QStringList{QStringLiteral("/apps/other.desktop")}, 20.0};
    store.previewNativeDock(true, snapshot, 10);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(store.nativeDockPreview(), store.defaultPreviewConfiguration());
    const DockConfiguration shown = *store.nativeDockPreview();

    // On while on changes nothing, even when Default changed meanwhile
    // without an edit that refreshes the preview.
    QList<SavedPreset> presets = store.presets();
    for (SavedPreset& preset : presets) {
        if (preset.id == h.defaults)
            preset.configuration.spacing = 5;
    }
    store.setPresets(presets);
    store.previewNativeDock(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.nativeDockPreview(), shown);
    // A refresh brings it up to date.
    store.refreshNativeDockPreview();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(store.nativeDockPreview()->spacing, 5);

    // An edit of Default shows at once; an edit of another profile does not
    // change the preview.
    store.updateContent(DockContentTarget::preset(h.defaults), [](DockConfiguration& c) { c.spacing = 6; });
    EXPECT_EQ(store.nativeDockPreview()->spacing, 6);
    const int afterDefaultEdit = changed.count();
    store.updateContent(DockContentTarget::preset(h.home), [](DockConfiguration& c) { c.segmented = !c.segmented; });
    EXPECT_EQ(changed.count(), afterDefaultEdit);

    store.previewNativeDock(false);
    EXPECT_FALSE(store.nativeDockPreview().has_value());
    EXPECT_EQ(changed.count(), afterDefaultEdit + 1);
    // A refresh while off does nothing.
    store.refreshNativeDockPreview();
    EXPECT_FALSE(store.nativeDockPreview().has_value());
}

TEST(NativeDockPreviewStore, WithoutADefaultProfileThereIsNoPreview)
{
    PreviewHarness h;
    DockStore& store = *h.store;
    store.previewNativeDock(true);
    ASSERT_TRUE(store.nativeDockPreview().has_value());

    QList<SavedPreset> presets = store.presets();
    presets.removeIf([](const SavedPreset& preset) { return preset.starter == StarterProfile::standard; });
    store.setPresets(presets);
    EXPECT_FALSE(store.defaultPreviewConfiguration().has_value());
    // A preview on screen ends at the next refresh ...
    store.refreshNativeDockPreview();
    EXPECT_FALSE(store.nativeDockPreview().has_value());
    // ... and cannot be turned on again.
    store.previewNativeDock(true);
    EXPECT_FALSE(store.nativeDockPreview().has_value());
}

TEST(NativeDockPreviewStore, TurningThePreviewOnEndsTheSmartOrder)
{
    PreviewHarness h;
    DockStore& store = *h.store;
    QSignalSpy smart(&store, &DockStore::defaultSmartOrderChanged);
    QSignalSpy order(&store, &DockStore::defaultAppOrderChanged);
    store.previewNativeDock(true);
    EXPECT_FALSE(store.defaultSmartOrder());
    EXPECT_EQ(store.defaultAppOrder(), DefaultAppUsageProjection{});
    // Nothing to publish: the order was already off.
    EXPECT_EQ(smart.count(), 0);
    EXPECT_EQ(order.count(), 0);
}

TEST(NativeDockPreviewStore, DisplayedAndPanelConfigurations)
{
    PreviewHarness h;
    DockStore& store = *h.store;
    const DockConfiguration live = store.configuration();
    ASSERT_TRUE(store.sharedPresentation().has_value());
    EXPECT_EQ(store.panelConfiguration(), store.sharedPresentation()->applying(live));

    // No preview: the live configuration is drawn.
    EXPECT_EQ(store.displayedConfiguration(), live);

    // A preview is drawn while on; the panel keeps the live look.
    store.previewNativeDock(true);
    ASSERT_TRUE(store.nativeDockPreview().has_value());
    EXPECT_EQ(store.displayedConfiguration(), *store.nativeDockPreview());
    EXPECT_NE(store.displayedConfiguration(), live);
    EXPECT_EQ(store.panelConfiguration(), store.sharedPresentation()->applying(live));

    // Selecting a profile with its own look: the panel keeps the shared look.
    store.previewNativeDock(false);
    store.updateContent(DockContentTarget::preset(h.defaults), [](DockConfiguration& c) { c.height = 100; });
    store.selectProfile(h.defaults);
    ASSERT_EQ(store.configuration().height, 100);
    EXPECT_EQ(store.displayedConfiguration(), store.configuration());
    EXPECT_EQ(store.panelConfiguration().height, 80);
    EXPECT_EQ(store.panelConfiguration(), store.sharedPresentation()->applying(store.configuration()));
}

TEST(NativeDockPreviewStore, TheDisplayedTargetIsDefaultWhilePreviewing)
{
    PreviewHarness h;
    DockStore& store = *h.store;
    EXPECT_EQ(store.displayedContentTarget(), DockContentTarget::preset(h.home));
    store.previewNativeDock(true);
    EXPECT_EQ(store.displayedContentTarget(), DockContentTarget::preset(h.defaults));
    EXPECT_EQ(store.activeContentTarget(), DockContentTarget::preset(h.home));
    store.previewNativeDock(false);
    EXPECT_EQ(store.displayedContentTarget(), DockContentTarget::preset(h.home));
}

TEST(NativeDockPreviewStore, RenderedContentLaysThePreviewOutAsAPreviewStrip)
{
    PreviewHarness h;
    DockStore& store = *h.store;
    DockConfiguration live = store.configuration();
    live.appLayout = DockAppLayout::widgets;
    live.widgets = {DockWidget::create(WidgetKind::clock)};
    store.setConfiguration(live);
    const DockComposition underlying = DockComposition::resolve(live, 0, 4000, store.layoutContext());

    // Far more widgets than 600 points hold: the preview strip is laid out
    // wider than the room and scrolls.
    DockConfiguration preview = DockConfiguration::standard();
    preview.appLayout = DockAppLayout::widgets;
    preview.widgets.clear();
    for (int i = 0; i < 20; ++i)
        preview.widgets.append(DockWidget::create(WidgetKind::reminders));
    store.setNativeDockPreview(preview);

    const int running = static_cast<int>(store.runningApps()->rightApps(preview).size());
    for (const std::optional<double> width : {std::optional<double>(600.0), std::optional<double>()}) {
        for (const double height : {44.0, 64.0, 120.0}) {
            SCOPED_TRACE(::testing::Message() << "width " << width.value_or(-1) << " height " << height);
            const NativeDockPreviewLayout layout(preview, running, width.value_or(underlying.width), height,
                                                 store.layoutContext());
            QSet<QUuid> expected{live.widgets[0].id};
            for (const DockWidget& widget : layout.composition.widgets.visible)
                expected.insert(widget.id);
            ASSERT_TRUE(layout.scrolls());
            EXPECT_EQ(store.renderedContentIDs(underlying, height, width), expected);
        }
    }

    // A preview in the apps layout draws no widgets.
    preview.appLayout = DockAppLayout::apps;
    store.setNativeDockPreview(preview);
    EXPECT_EQ(store.renderedContentIDs(underlying, 64, 600.0), QSet<QUuid>{live.widgets[0].id});
}
