// The rules of the morph into the system-Dock preview: the configuration the
// preview draws, the running order, the icon morph context and how a layer
// of the strip shows the phase.
#include "dock/view/DockPreviewMorph.h"

#include "dock/apps/NativeDockPreviewContent.h"
#include "dock/model/NativeDockPreviewLayout.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QGraphicsBlurEffect>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The height is the only field set here, so it works as a tag: comparing heights tells which of
// several configurations was picked.
DockConfiguration marked(double height)
{
    DockConfiguration configuration;
    configuration.height = height;
    return configuration;
}

// The path is built from the name, so app("Run1") stands at /apps/Run1.desktop. The tests expect
// running applications by that path, and the morph keys its icon frames by it.
RunningDockApp app(const QString& name, bool active = false)
{
    RunningDockApp result;
    result.name = name;
    result.path = QStringLiteral("/apps/%1.desktop").arg(name);
    result.active = active;
    result.running = true;
    return result;
}

} // namespace

// While the preview is on, the order of choice is the standard configuration, then the store's,
// then the panel's; a retained one is passed over, which is why the third row expects 64 and not
// 63. Once it is off, the retained one comes first, then the standard one, then the panel's.
TEST(DockPreviewMorph, ChoosesWhatThePreviewDraws)
{
    const DockConfiguration standard = marked(61);
    const DockConfiguration store = marked(62);
    const DockConfiguration retained = marked(63);
    const DockConfiguration panel = marked(64);
    using Optional = std::optional<DockConfiguration>;
    struct Case {
        bool active;
        Optional standard;
        Optional store;
        Optional retained;
        double expected;
    };
    const std::vector<Case> cases{
        {true, standard, store, retained, 61},
        {true, std::nullopt, store, retained, 62},
        {true, std::nullopt, std::nullopt, retained, 64},
        {false, standard, store, retained, 63}, // fading out: what it showed
        {false, standard, std::nullopt, std::nullopt, 61},
        {false, std::nullopt, store, std::nullopt, 64}, // the store's preview counts only while on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DockPreviewMorph::previewContent(c.active, c.standard, c.store, c.retained, panel).height,
                  c.expected)
            << c.active << " " << c.standard.has_value() << c.store.has_value() << c.retained.has_value();
    }
}

// Only two icons change places, and the rest keep their order.
TEST(DockPreviewMorph, RunningPathsTradeTheFrontmostAppIntoTheLastVisibleSlot)
{
    const QList<RunningDockApp> apps{app("A"), app("B"), app("C"), app("D", true)};
    struct Case {
        int visible;
        QStringList expected;
    };
    // With two visible slots the last one is index 1, held by B. The active D stands at index 3,
    // outside them, so B and D swap and the result is A, D, C, B. With four slots D is visible
    // already, and with none there is no slot to trade into, so both rows keep the given order.
    const std::vector<Case> cases{
        {2, {"/apps/A.desktop", "/apps/D.desktop", "/apps/C.desktop", "/apps/B.desktop"}},
        {4, {"/apps/A.desktop", "/apps/B.desktop", "/apps/C.desktop", "/apps/D.desktop"}},
        {0, {"/apps/A.desktop", "/apps/B.desktop", "/apps/C.desktop", "/apps/D.desktop"}},
    };
    for (const Case& c : cases) {
        DockComposition composition;
        composition.runningVisible = c.visible;
        EXPECT_EQ(DockPreviewMorph::runningPaths(apps, composition), c.expected) << c.visible;
    }
}

namespace {

// Starts from the standard configuration and replaces just the pins and the widgets, so a test
// knows both counts exactly. Pins are numbered from 0, which gives the same index the same path in
// two strips: that is how an icon counts as standing in both layouts.
DockConfiguration previewStrip(int shortcuts, int widgets)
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

} // namespace

TEST(DockPreviewMorph, IconMorphHoldsBothLayoutsCentredOnOneAnother)
{
    // The live strip pins App0 and App1; the preview pins App1 to App3 and
    // shows more widgets. Run1 runs; the preview's running list differs.
    DockConfiguration panel = previewStrip(2, 1);
    DockConfiguration preview = previewStrip(4, 2);
    // Taking App0 away leaves three pins against the live strip's two. App1 is then the one pin
    // both strips share, and the callback below can tell the configurations apart by their pin
    // count.
    preview.shortcuts.removeFirst();
    const DockLayoutContext context;
    const double width = 1400;
    const QList<RunningDockApp> running{app("Run1")};
    QList<DockConfiguration> asked;
    DockPreviewMorph::Inputs inputs;
    inputs.panelConfiguration = panel;
    inputs.previewContent = preview;
    inputs.layoutContext = context;
    // Notes every configuration it is asked about, then answers one running application for the
    // two-pin live strip and two for the preview. It refers to locals of this test, so the inputs
    // must not be used after the test ends.
    inputs.rightApps = [&](const DockConfiguration& configuration) {
        asked.append(configuration);
        return configuration.shortcuts.size() == 2 ? running : QList<RunningDockApp>{app("Run1"), app("Run2")};
    };
    inputs.phase = 0.4;

    // The 1 is the number of running applications and has to agree with the single Run1 the
    // callback returns for the live strip.
    const DockComposition own = DockComposition::resolve(panel, 1, width, context);
    const auto morph = DockPreviewMorph::iconMorph(own, panel.height, inputs);
    ASSERT_TRUE(morph.has_value());
    EXPECT_DOUBLE_EQ(morph->phase, 0.4);

    // The live layout from offset 0.
    EXPECT_EQ(morph->home, DockIconPositions::frames(panel, own, {"/apps/Run1.desktop"}, 0));
    EXPECT_TRUE(morph->home.contains(QStringLiteral("/apps/App0.desktop")));
    EXPECT_FALSE(morph->home.contains(QStringLiteral("/apps/App2.desktop")));

    // The preview's layout, laid out for its two running apps, centred on the
    // live content area.
    const NativeDockPreviewLayout layout(preview, 2, width, panel.height, context);
    // A scrolling preview gets no morph context at all, so the frames below could not be compared
    // if this layout scrolled.
    ASSERT_FALSE(layout.scrolls());
    // Half the difference of the two content widths, insets taken off. With a live content of 300
    // points and a preview content of 500 this is -100, so the wider preview starts 100 points
    // left of the live icons and reaches 100 points past them on the right.
    const double offset = ((own.width - 2 * DockLayout::contentInset(panel)) -
                           (layout.composition.width - 2 * DockLayout::contentInset(layout.configuration))) /
        2;
    EXPECT_DOUBLE_EQ(DockPreviewMorph::centringOffset(own, panel, layout.composition, layout.configuration), offset);
    EXPECT_EQ(morph->standard, DockIconPositions::frames(layout.configuration, layout.composition,
                                                         {"/apps/Run1.desktop", "/apps/Run2.desktop"}, offset));
    EXPECT_TRUE(morph->standard.contains(QStringLiteral("/apps/App2.desktop")));
    EXPECT_FALSE(morph->standard.contains(QStringLiteral("/apps/App0.desktop")));
    // The preview's first pinned icon stands where its layout puts it, moved
    // by the offset.
    const auto unshifted = DockIconPositions::frames(layout.configuration, layout.composition, {}, 0);
    EXPECT_DOUBLE_EQ(morph->standard.value(QStringLiteral("/apps/App1.desktop")).x(),
                     unshifted.value(QStringLiteral("/apps/App1.desktop")).x() + offset);

    // The running applications were read for both configurations.
    ASSERT_FALSE(asked.isEmpty());
    // Looks for membership only: how often and in what order the two configurations are asked for
    // is left open.
    EXPECT_TRUE(asked.contains(panel));
    EXPECT_TRUE(asked.contains(preview));
}

TEST(DockPreviewMorph, NoContextUnderReduceMotionOrForAScrollingPreview)
{
    const DockConfiguration panel = previewStrip(2, 1);
    const DockLayoutContext context;
    DockPreviewMorph::Inputs inputs;
    inputs.panelConfiguration = panel;
    inputs.previewContent = previewStrip(3, 1);
    inputs.layoutContext = context;
    inputs.rightApps = [](const DockConfiguration&) { return QList<RunningDockApp>(); };
    const DockComposition own = DockComposition::resolve(panel, 0, 1400, context);
    // The same inputs do give a context at first, so each refusal below comes from the one thing
    // changed before it.
    ASSERT_TRUE(DockPreviewMorph::iconMorph(own, panel.height, inputs).has_value());

    inputs.reduceMotion = true;
    EXPECT_FALSE(DockPreviewMorph::iconMorph(own, panel.height, inputs).has_value());

    // Twenty widgets do not fit into a 400-point strip: the preview scrolls.
    inputs.reduceMotion = false;
    // Reduce Motion is off again by now, which leaves the scrolling as the sole reason for a
    // refusal.
    inputs.previewContent = previewStrip(3, 20);
    const DockComposition narrow = DockComposition::resolve(panel, 0, 400, context);
    // The layout is built with the same width and height the morph gets, to prove that this
    // preview really scrolls before the missing context is put down to it.
    ASSERT_TRUE(NativeDockPreviewLayout(inputs.previewContent, 0, narrow.width, panel.height, context).scrolls());
    EXPECT_FALSE(DockPreviewMorph::iconMorph(narrow, panel.height, inputs).has_value());
}

// The live layer's opacity is 1 minus the phase and the preview layer's is the phase itself, held
// within 1: phase 1.4 still gives 1. Hits do not follow the opacity but the active flag, so at
// phase 0.6 of a fade back the live strip takes hits at opacity 0.4 while the clearer preview, at
// 0.6, takes none.
TEST(DockPreviewLayer, FadesTheLayersAndHandsOverHitsAndScreenReaders)
{
    struct Case {
        bool previewLayer;
        double phase;
        bool active;
        double opacity;
        bool takesHits;
    };
    const std::vector<Case> cases{
        {false, 0, false, 1, true},      {false, 0.25, true, 0.75, false}, {false, 1, true, 0, false},
        {false, 0.6, false, 0.4, true}, // fading back: the live strip takes hits again
        {true, 0, false, 0, false},      {true, 0.25, true, 0.25, true},   {true, 1.4, true, 1, true},
        {true, 0.6, false, 0.6, false},
    };
    for (const Case& c : cases) {
        // A new widget for each row, so no effect or attribute is left over from the row before.
        QWidget layer;
        ASSERT_TRUE(DockPreviewLayer::apply(layer, c.phase, c.previewLayer, c.active));
        EXPECT_DOUBLE_EQ(DockPreviewLayer::opacity(layer), c.opacity) << c.previewLayer << " " << c.phase;
        EXPECT_EQ(!layer.testAttribute(Qt::WA_TransparentForMouseEvents), c.takesHits)
            << c.previewLayer << " " << c.phase;
        // Screen readers must find exactly the layer that takes the mouse, otherwise they would
        // read a strip that cannot be used.
        EXPECT_EQ(!isHiddenFromAccessibility(&layer), c.takesHits) << c.previewLayer << " " << c.phase;
    }
}

// One widget goes through rest, peek and release in turn, to show that each call undoes what the
// call before it set.
TEST(DockPreviewLayer, FollowsOneLayerThroughAPeekAndLeavesAnotherEffectAlone)
{
    QWidget live;
    ASSERT_TRUE(DockPreviewLayer::apply(live, 0, false, false));
    // Kept to compare by address: a later call has to change this effect's opacity and not install
    // a new one.
    auto* effect = live.graphicsEffect();
    ASSERT_TRUE(DockPreviewLayer::apply(live, 0.5, false, true));
    EXPECT_EQ(live.graphicsEffect(), effect) << "the effect is installed once";
    EXPECT_TRUE(isHiddenFromAccessibility(&live));
    // Released at phase 0.2, the live strip is open to hits and screen readers again at once,
    // though its opacity is still 0.8.
    ASSERT_TRUE(DockPreviewLayer::apply(live, 0.2, false, false));
    EXPECT_FALSE(isHiddenFromAccessibility(&live));
    EXPECT_FALSE(live.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_DOUBLE_EQ(DockPreviewLayer::opacity(live), 0.8);

    QWidget blurred;
    // A widget holds one graphics effect at a time, and setting another deletes the first. A layer
    // that already has a foreign effect therefore cannot be faded without losing it.
    auto* blur = new QGraphicsBlurEffect(&blurred);
    blurred.setGraphicsEffect(blur);
    // The false result says that no fade was applied. The switch of hits is made all the same, and
    // the opacity reads as 1 because there is no opacity effect to ask.
    EXPECT_FALSE(DockPreviewLayer::apply(blurred, 1, false, true));
    EXPECT_EQ(blurred.graphicsEffect(), blur);
    EXPECT_TRUE(blurred.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_DOUBLE_EQ(DockPreviewLayer::opacity(blurred), 1);
}
