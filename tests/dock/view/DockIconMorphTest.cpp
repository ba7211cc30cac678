// The icon morph between the live strip and the system-Dock preview: where
// each icon stands in a laid-out strip, and how an icon is scaled and moved
// at a phase of the morph.
#include "dock/apps/DockIconMorph.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

const double morphNaN = std::numeric_limits<double>::quiet_NaN();

QString describe(const QRectF& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

TEST(DockIconMorphTransform, ScalesAndMovesEachCopyAlongTheSamePath)
{
    // Own slot 40 wide for a 30-point icon at x 0; preview slot for a
    // 24-point icon at x 100.
    const QRectF start(0, -18, 40, 36);
    const QRectF end(100, -15, 40, 30);
    struct Case {
        bool previewLayer;
        double phase;
        DockIconMorph::Transform expected;
    };
    const std::vector<Case> cases{
        {false, 0, {1, 0}},
        {false, 0.5, {0.9, 50}},
        {false, 1, {0.8, 100}},
        {false, 1.3, {0.8, 100}},   // clamped to 1
        {false, -0.2, {1, 0}},      // clamped to 0
        {false, morphNaN, {1, 0}},       // not a number counts as 0
        {true, 0, {1.25, -100}},    // the preview's copy starts over the own slot at the own size
        {true, 0.5, {27.0 / 24, -50}},
        {true, 1, {1, 0}},
        {true, morphNaN, {1.25, -100}},
    };
    for (const Case& c : cases) {
        const auto result = DockIconMorph::transform(start, end, c.previewLayer, c.phase);
        ASSERT_TRUE(result.has_value());
        EXPECT_DOUBLE_EQ(result->scale, c.expected.scale) << c.previewLayer << " " << c.phase;
        EXPECT_DOUBLE_EQ(result->dx, c.expected.dx) << c.previewLayer << " " << c.phase;
    }
}

TEST(DockIconMorphTransform, ABaseOfSevenPointsOrLessDividesByOne)
{
    struct Case {
        QRectF start;
        QRectF end;
        bool previewLayer;
        double phase;
        double scale;
    };
    const std::vector<Case> cases{
        {QRectF(0, 0, 40, 4), QRectF(0, 0, 40, 46), false, 0.5, 19},  // (-2 + 42 x 0.5) / 1
        {QRectF(0, 0, 40, 7), QRectF(0, 0, 40, 36), false, 0, 1},     // 1 / 1
        {QRectF(0, 0, 40, 36), QRectF(0, 0, 40, 6), true, 1, 0},      // 0 / 1
        {QRectF(0, 0, 40, 36), QRectF(0, 0, 40, 2), true, 0, 30},     // 30 / 1
    };
    for (const Case& c : cases) {
        const auto result = DockIconMorph::transform(c.start, c.end, c.previewLayer, c.phase);
        ASSERT_TRUE(result.has_value());
        EXPECT_DOUBLE_EQ(result->scale, c.scale) << c.start.height() << " " << c.end.height();
        EXPECT_TRUE(std::isfinite(result->scale));
    }
}

TEST(DockIconMorphTransform, AnIconInOneLayoutOnlyStaysInPlace)
{
    const QRectF slot(0, -18, 40, 36);
    EXPECT_FALSE(DockIconMorph::transform(slot, std::nullopt, false, 0.5));
    EXPECT_FALSE(DockIconMorph::transform(std::nullopt, slot, true, 0.5));
    EXPECT_FALSE(DockIconMorph::transform(std::nullopt, std::nullopt, false, 1));
}

namespace {

// A strip 600 wide with padding 8 and height 60 (content inset 8, inner
// width 584): two pinned and two running slots of 40 for 30-point icons,
// gap 14, one widget laid out 120 wide with spacing 4.
struct MorphStrip {
    DockConfiguration configuration;
    DockComposition composition;
};

MorphStrip morphStrip(bool autoWidth)
{
    MorphStrip s;
    s.configuration.height = 60;
    s.configuration.padding = 8;
    s.configuration.spacing = 4;
    s.configuration.autoWidth = autoWidth;
    s.configuration.shortcuts = {AppShortcut::create(QStringLiteral("/apps/A.desktop")),
                                 AppShortcut::create(QStringLiteral("/apps/B.desktop")),
                                 AppShortcut::create(QStringLiteral("/apps/C.desktop"))};
    DockWidget widget = DockWidget::create(WidgetKind::clock);
    widget.width = 100;
    s.composition.widgets.visible = {widget};
    s.composition.widgets.widths.insert(widget.id, 120);
    s.composition.pinnedVisible = 2;
    s.composition.runningVisible = 2;
    s.composition.pinnedWidth = 80;
    s.composition.runningWidth = 80;
    s.composition.gap = 14;
    s.composition.width = 600;
    s.composition.iconSize = 30;
    s.composition.slotWidth = 40;
    return s;
}

QRectF slotAt(double x) { return QRectF(x, -18, 40, 36); }

} // namespace

TEST(DockIconPositions, PlacesPinnedAndRunningSlots)
{
    const QStringList running{QStringLiteral("/apps/R1.desktop"), QStringLiteral("/apps/R2.desktop"),
                              QStringLiteral("/apps/R3.desktop")};
    struct Case {
        const char* name;
        MorphStrip strip;
        double offset;
        QHash<QString, QRectF> expected;
    };
    std::vector<Case> cases;
    // Fixed width: pinned from the leading edge; the running rail ends before
    // the customize button (26), a gap and the trash slot: 584 - 80 - 94.
    cases.push_back({"fixed", morphStrip(false), 5,
                     {{"/apps/A.desktop", slotAt(5)}, {"/apps/B.desktop", slotAt(45)},
                      {"/apps/R1.desktop", slotAt(415)}, {"/apps/R2.desktop", slotAt(455)}}});
    // Auto width: content 124 + 94 + 94 + 80 = 392 centred in 584, lead 96;
    // running after the pinned part and the widgets: 96 + 94 + 124.
    cases.push_back({"centred", morphStrip(true), 0,
                     {{"/apps/A.desktop", slotAt(96)}, {"/apps/B.desktop", slotAt(136)},
                      {"/apps/R1.desktop", slotAt(314)}, {"/apps/R2.desktop", slotAt(354)}}});
    cases.push_back({"centred with offset", morphStrip(true), -10,
                     {{"/apps/A.desktop", slotAt(86)}, {"/apps/B.desktop", slotAt(126)},
                      {"/apps/R1.desktop", slotAt(304)}, {"/apps/R2.desktop", slotAt(344)}}});
    // Content wider than the inner width: lead 0.
    MorphStrip wide = morphStrip(true);
    wide.composition.widgets.widths[wide.composition.widgets.visible[0].id] = 400;
    cases.push_back({"too wide to centre", wide, 3,
                     {{"/apps/A.desktop", slotAt(3)}, {"/apps/B.desktop", slotAt(43)},
                      {"/apps/R1.desktop", slotAt(501)}, {"/apps/R2.desktop", slotAt(541)}}});
    // A widget the layout has no width for counts with its own width (100).
    MorphStrip ownWidth = morphStrip(true);
    ownWidth.composition.widgets.widths.clear();
    cases.push_back({"widget's own width", ownWidth, 0,
                     {{"/apps/A.desktop", slotAt(106)}, {"/apps/B.desktop", slotAt(146)},
                      {"/apps/R1.desktop", slotAt(304)}, {"/apps/R2.desktop", slotAt(344)}}});
    // No pinned rail (a width that is not a number takes no room): content
    // 124 + 94 + 80, lead 143.
    MorphStrip noPinned = morphStrip(true);
    noPinned.composition.pinnedVisible = 0;
    noPinned.composition.pinnedWidth = morphNaN;
    cases.push_back({"no pinned rail", noPinned, 0,
                     {{"/apps/R1.desktop", slotAt(267)}, {"/apps/R2.desktop", slotAt(307)}}});
    // A negative running width takes no room: the rail starts at 584 - 80.
    MorphStrip negative = morphStrip(false);
    negative.composition.runningWidth = -5;
    cases.push_back({"negative running width", negative, 0,
                     {{"/apps/A.desktop", slotAt(0)}, {"/apps/B.desktop", slotAt(40)},
                      {"/apps/R1.desktop", slotAt(504)}, {"/apps/R2.desktop", slotAt(544)}}});
    // Counts beyond the lists are cut to the lists.
    MorphStrip counts = morphStrip(false);
    counts.composition.pinnedVisible = 9;
    counts.composition.runningVisible = -1;
    cases.push_back({"counts cut to the lists", counts, 0,
                     {{"/apps/A.desktop", slotAt(0)}, {"/apps/B.desktop", slotAt(40)},
                      {"/apps/C.desktop", slotAt(80)}}});

    for (const Case& c : cases) {
        const auto frames = DockIconPositions::frames(c.strip.configuration, c.strip.composition, running, c.offset);
        EXPECT_EQ(frames.size(), c.expected.size()) << c.name;
        for (auto it = c.expected.constBegin(); it != c.expected.constEnd(); ++it) {
            ASSERT_TRUE(frames.contains(it.key())) << c.name << " " << it.key().toStdString();
            EXPECT_EQ(frames.value(it.key()), it.value())
                << c.name << " " << it.key().toStdString() << " " << describe(frames.value(it.key())).toStdString();
        }
    }
}

TEST(DockIconPositions, APinnedApplicationKeepsItsSlotAndRunningSlotsKeepTheirNumbers)
{
    const MorphStrip s = morphStrip(false);
    // B is pinned and runs second: its running slot stays empty, R3 keeps
    // the third running slot.
    MorphStrip three = s;
    three.composition.runningVisible = 3;
    const QStringList running{QStringLiteral("/apps/R1.desktop"), QStringLiteral("/apps/B.desktop"),
                              QStringLiteral("/apps/R3.desktop")};
    const auto frames = DockIconPositions::frames(three.configuration, three.composition, running, 0);
    EXPECT_EQ(frames.value(QStringLiteral("/apps/B.desktop")), slotAt(40));
    EXPECT_EQ(frames.value(QStringLiteral("/apps/R1.desktop")), slotAt(410));
    EXPECT_EQ(frames.value(QStringLiteral("/apps/R3.desktop")), slotAt(490));
    EXPECT_EQ(frames.size(), 4);
}

TEST(DockIconPositions, SpellingsOfOneApplicationGiveOneKey)
{
    QTemporaryDir dir(pierlane::testsupport::privateRoot() + QStringLiteral("/morph-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("real.desktop"));
    const QString link = dir.filePath(QStringLiteral("link.desktop"));
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(real, link));

    const QString key = DockIconPositions::applicationKey(real);
    EXPECT_EQ(DockIconPositions::applicationKey(link), key);
    EXPECT_EQ(DockIconPositions::applicationKey(dir.path() + QStringLiteral("/./sub/../real.desktop")), key);
    EXPECT_NE(DockIconPositions::applicationKey(dir.filePath(QStringLiteral("other.desktop"))), key);
    // A path of something absent keeps its written form.
    EXPECT_EQ(DockIconPositions::applicationKey(QStringLiteral("/no/such/App.desktop")),
              QStringLiteral("/no/such/App.desktop"));

    // Two shortcuts to one application through a link: one key, holding the
    // later shortcut's slot.
    MorphStrip s = morphStrip(false);
    s.configuration.shortcuts = {AppShortcut::create(real), AppShortcut::create(QStringLiteral("/apps/B.desktop")),
                                 AppShortcut::create(link)};
    s.composition.pinnedVisible = 3;
    const auto frames = DockIconPositions::frames(s.configuration, s.composition, {link}, 0);
    EXPECT_EQ(frames.value(key), slotAt(80));
    EXPECT_FALSE(frames.contains(link));
    EXPECT_EQ(frames.size(), 2); // the running copy of the pinned app adds nothing
}
