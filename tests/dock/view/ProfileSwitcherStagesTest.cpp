/*
 * Pins the geometry, timing and colours of the profile switcher above a dock by calling its
 * functions with plain values, with no window on screen. The dock's frame gives the switcher's
 * frame, and both give the inside and near answers for a pointer. Those answers and a clock time
 * go into decide, whose result must be passed back in on the next call because it carries the
 * grace deadline. The resulting stage sets the row's offset and opacity. Whether the parent window
 * allows a switcher at all is a separate test, as are the pill, wash and glass looks.
 */
#include "dock/view/ProfileStripMaterial.h"
#include "dock/view/ProfileSwitcherStages.h"
#include "dock/view/ProfileSwitcherView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

// Non-finite inputs must be refused or fall back to zero in the tables below, since sizes and
// opacities made from them could not be drawn.
constexpr double stagesNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A dock 800 × 64 whose top edge is at y = 700: the switcher sits 1 pt above
// it, centred: x 386...614, y 669...699.
const QRectF dock(100, 700, 800, 64);

} // namespace

TEST(ProfileSwitcherStages, SwitcherFrameSitsOnePointAboveTheDockCentred)
{
    struct Case {
        QRectF dock;
        QRectF expected;
    };
    // The first dock has its centre at x 500, so the 228 wide switcher starts at 500 - 114 = 386,
    // and its top is 700 - 1 - 30 = 669. The last one shows that the result is neither rounded nor
    // kept on positive coordinates: -449.5 - 114 = -563.5.
    const std::vector<Case> cases{
        {dock, QRectF(386, 669, 228, 30)},
        {QRectF(0, 1016, 228, 64), QRectF(0, 985, 228, 30)},
        {QRectF(-500, 40, 101, 50), QRectF(-563.5, 9, 228, 30)},
    };
    for (const Case& c : cases) {
        const QRectF frame = ProfileSwitcherStages::switcherFrame(c.dock);
        EXPECT_EQ(frame, c.expected) << c.dock.x() << "," << c.dock.y();
        // The 1 pt gap between the switcher's bottom and the dock's top.
        EXPECT_DOUBLE_EQ(c.dock.top() - frame.bottom(), 1);
        EXPECT_DOUBLE_EQ(frame.center().x(), c.dock.center().x());
    }
}

TEST(ProfileSwitcherStages, ContainmentIsHalfOpen)
{
    // The rectangle spans x 10 to 40 and y 20 to 60. Its left and top edges belong to it, its
    // right and bottom edges do not, so (10, 20) is inside and (40, 30) is outside.
    // QRectF::contains cannot replace this, as it counts all four edges as inside.
    const QRectF rect(10, 20, 30, 40);
    struct Case {
        QPointF point;
        bool inside;
    };
    const std::vector<Case> cases{
        {{10, 20}, true}, {{39.9, 59.9}, true}, {{40, 30}, false}, {{20, 60}, false},
        {{9.9, 30}, false}, {{20, 19.9}, false}, {{25, 40}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileSwitcherStages::contains(rect, c.point), c.inside) << c.point.x() << "," << c.point.y();
}

TEST(ProfileSwitcherStages, InsideAndNearAreas)
{
    const QRectF switcher = ProfileSwitcherStages::switcherFrame(dock);
    struct Case {
        const char* name;
        QPointF pointer;
        bool inside;
        bool near;
    };
    // Inside reaches 4 pt past the switcher: 386 - 4 = 382 still counts, 381.5 does not. The gap
    // counts too, so moving from the dock to the switcher is not taken for leaving. Near reaches
    // 32 pt sideways and 24 pt up and down: x 100 - 32 = 68, y 669 - 24 = 645, and below the dock
    // 764 + 24 = 788, which is itself already outside.
    const std::vector<Case> cases{
        {"over the dock", {500, 730}, true, true},
        {"dock's first row", {100, 700}, true, true},
        {"dock's right edge is outside", {900, 730}, false, true},
        {"over the switcher", {500, 680}, true, true},
        {"in the 1 pt gap", {500, 699.5}, true, true},
        {"4 pt left of the switcher", {382, 680}, true, true},
        {"4.5 pt left of the switcher", {381.5, 680}, false, true},
        {"4 pt above the switcher", {500, 665}, true, true},
        {"5 pt above the switcher", {500, 664}, false, true},
        {"32 pt left of the dock", {68, 730}, false, true},
        {"33 pt left of the dock", {67, 730}, false, false},
        {"24 pt above the switcher", {500, 645}, false, true},
        {"25 pt above the switcher", {500, 644}, false, false},
        {"24 pt below the dock", {500, 787.5}, false, true},
        {"just past the near margin below", {500, 788}, false, false},
        {"beside the switcher, above the dock's left end", {90, 680}, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileSwitcherStages::pointerInside(dock, switcher, c.pointer), c.inside) << c.name;
        EXPECT_EQ(ProfileSwitcherStages::pointerNear(dock, switcher, c.pointer), c.near) << c.name;
    }
}

TEST(ProfileSwitcherStages, DecisionWithGracePeriod)
{
    using S = ProfileSwitcherStage;
    struct Step {
        bool inside;
        bool near;
        double now;
        S stage;
        std::optional<double> lingerUntil;
        bool wasInside;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Leaving at 10 sets the deadline to 10.8. The call at 10.5 keeps that deadline instead of
    // pushing it back, and at 10.8 the grace is over, since reaching the deadline ends it. Only
    // then does near choose between peek and tucked. Coming back at 2.4 clears the deadline, so
    // leaving again at 2.5 starts a full new one, to 3.3.
    const std::vector<Case> cases{
        {"far stays tucked, near peeks",
         {{false, false, 1, S::tucked, std::nullopt, false}, {false, true, 2, S::peek, std::nullopt, false}}},
        {"inside expands",
         {{true, false, 1, S::expanded, std::nullopt, true}}},
        {"leaving starts 0.8 s of grace, then peek",
         {{true, true, 1, S::expanded, std::nullopt, true},
          {false, true, 10, S::expanded, 10.8, false},
          {false, true, 10.5, S::expanded, 10.8, false},
          {false, true, 10.8, S::peek, std::nullopt, false}}},
        {"grace over far away tucks",
         {{true, true, 1, S::expanded, std::nullopt, true},
          {false, false, 2, S::expanded, 2.8, false},
          {false, false, 3, S::tucked, std::nullopt, false}}},
        {"coming back within the grace ends it",
         {{true, true, 1, S::expanded, std::nullopt, true},
          {false, true, 2, S::expanded, 2.8, false},
          {true, true, 2.4, S::expanded, std::nullopt, true},
          {false, false, 2.5, S::expanded, 3.3, false}}},
    };
    for (const Case& c : cases) {
        ProfileSwitcherPresence presence;
        for (const Step& step : c.steps) {
            presence = ProfileSwitcherStages::decide(presence, step.inside, step.near, step.now);
            EXPECT_EQ(presence.stage, step.stage) << c.name << " at " << step.now;
            // An ASSERT, because the comparison below dereferences both deadlines.
            ASSERT_EQ(presence.lingerUntil.has_value(), step.lingerUntil.has_value()) << c.name << " at " << step.now;
            if (step.lingerUntil) {
                EXPECT_NEAR(*presence.lingerUntil, *step.lingerUntil, 1e-9) << c.name;
            }
            EXPECT_EQ(presence.wasInside, step.wasInside) << c.name << " at " << step.now;
        }
    }
}

TEST(ProfileSwitcherStages, ParentVisibilityAllowsTheSwitcher)
{
    ProfileSwitcherParentVisibility base;
    base.ordered = true;
    base.activeSpace = true;
    base.contentVisible = true;
    base.alpha = 1;
    base.contentFrame = QRectF(100, 1016, 800, 64);
    base.screenFrames = {QRectF(0, 0, 1920, 1080)};
    // The unchanged base has to pass first; otherwise a refusal below could not be put down to the
    // field that the case changes.
    ASSERT_TRUE(base.allowsSwitcher());

    struct Case {
        const char* name;
        std::function<void(ProfileSwitcherParentVisibility&)> change;
        bool allows;
    };
    // Alpha must be above 0.01, so 0.01 itself is refused. The content must overlap a screen by at
    // least 1 pt in both directions: at (1919, 1079) exactly 1 by 1 pt lies on the 1920 by 1080
    // screen and passes, while at x 1919.5 only half a point is left.
    const std::vector<Case> cases{
        {"not ordered", [](auto& v) { v.ordered = false; }, false},
        {"other desktop", [](auto& v) { v.activeSpace = false; }, false},
        {"occluded", [](auto& v) { v.occluded = true; }, false},
        {"minimised", [](auto& v) { v.miniaturized = true; }, false},
        {"ignores the mouse", [](auto& v) { v.ignoresMouseEvents = true; }, false},
        {"content hidden", [](auto& v) { v.contentVisible = false; }, false},
        {"alpha 0.01", [](auto& v) { v.alpha = 0.01; }, false},
        {"alpha 0.011", [](auto& v) { v.alpha = 0.011; }, true},
        {"alpha NaN", [](auto& v) { v.alpha = stagesNaN; }, false},
        {"alpha infinite", [](auto& v) { v.alpha = infinity; }, false},
        {"empty content", [](auto& v) { v.contentFrame = QRectF(100, 100, 0, 64); }, false},
        {"infinite content", [](auto& v) { v.contentFrame = QRectF(100, 100, infinity, 64); }, false},
        {"NaN content", [](auto& v) { v.contentFrame = QRectF(stagesNaN, 100, 10, 64); }, false},
        {"no screen", [](auto& v) { v.screenFrames.clear(); }, false},
        {"off every screen", [](auto& v) { v.contentFrame = QRectF(3000, 100, 800, 64); }, false},
        {"overlap 0.5 pt wide", [](auto& v) { v.contentFrame = QRectF(1919.5, 100, 800, 64); }, false},
        {"overlap exactly 1 pt", [](auto& v) { v.contentFrame = QRectF(1919, 1079, 800, 64); }, true},
        {"on the second screen", [](auto& v) {
             v.contentFrame = QRectF(2000, 100, 800, 64);
             v.screenFrames.append(QRectF(1920, 0, 1280, 1024));
         }, true},
        {"only an invalid screen overlaps", [](auto& v) {
             // The added screen would cover this frame if its infinite width were accepted. It
             // must be skipped, which leaves the frame off the one valid screen.
             v.contentFrame = QRectF(2000, 100, 800, 64);
             v.screenFrames.append(QRectF(1920, 0, infinity, 1024));
         }, false},
    };
    for (const Case& c : cases) {
        ProfileSwitcherParentVisibility visibility = base;
        c.change(visibility);
        EXPECT_EQ(visibility.allowsSwitcher(), c.allows) << c.name;
    }
}

TEST(ProfileSwitcherStages, RowOffsetAndOpacityByStage)
{
    struct Case {
        ProfileSwitcherStage stage;
        QString raw;
        double offset;
        double opacity;
        double visibleHeight; // of the 30 pt row inside the 30 pt switcher
    };
    // The visible height is 30 minus the offset, and not below 0: peek shows 30 - 19 = 11 pt.
    // Tucked moves the row 31 pt, one more than its height, so nothing of it remains in view.
    const std::vector<Case> cases{
        {ProfileSwitcherStage::tucked, QStringLiteral("tucked"), 31, 0, 0},
        {ProfileSwitcherStage::peek, QStringLiteral("peek"), 19, 0.6, 11},
        {ProfileSwitcherStage::expanded, QStringLiteral("expanded"), 0, 1, 30},
    };
    // Makes a newly added stage fail here until it gets a row in the table, and keeps the indexing
    // below within bounds. The rows must follow the order of allCases.
    ASSERT_EQ(allCases<ProfileSwitcherStage>().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allCases<ProfileSwitcherStage>()[i], c.stage);
        EXPECT_EQ(rawValue(c.stage), c.raw);
        EXPECT_EQ(fromRawValue<ProfileSwitcherStage>(c.raw), c.stage);
        EXPECT_DOUBLE_EQ(ProfileSwitcherStages::rowOffset(c.stage), c.offset);
        EXPECT_DOUBLE_EQ(ProfileSwitcherStages::rowOpacity(c.stage), c.opacity);
        EXPECT_DOUBLE_EQ(std::max(0.0, ProfileSwitcherStages::height - ProfileSwitcherStages::rowOffset(c.stage)),
                         c.visibleHeight);
    }
    EXPECT_FALSE(fromRawValue<ProfileSwitcherStage>(QStringLiteral("Peek")).has_value());
}

TEST(ProfileSwitcherLook, PillsFillTheRow)
{
    struct Case {
        int count;
        std::vector<double> lefts;
    };
    // Pills are 72 wide with 3 between them, and the group is centred in 228. Two pills take 72 +
    // 3 + 72 = 147, so the first starts at (228 - 147) / 2 = 40.5 and the second 75 further on, at
    // 115.5.
    const std::vector<Case> cases{
        {3, {3, 78, 153}},
        {2, {40.5, 115.5}},
        {1, {78}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.count; ++i) {
            const QRectF rect = ProfileSwitcherLook::pillRect(i, c.count);
            EXPECT_DOUBLE_EQ(rect.left(), c.lefts[size_t(i)]) << c.count << " pills, pill " << i;
            EXPECT_EQ(rect.size(), QSizeF(72, 24));
            EXPECT_DOUBLE_EQ(rect.top(), 3);
        }
    }
    // Three pills exactly fill 228 pt: 3 × 72 + 2 × 3 + 2 × 3.
    EXPECT_DOUBLE_EQ(ProfileSwitcherLook::pillRect(2, 3).right() + 3, 228);
    EXPECT_DOUBLE_EQ(ProfileSwitcherLook::textOpacity(true), 1);
    EXPECT_DOUBLE_EQ(ProfileSwitcherLook::textOpacity(false), 0.7);
    EXPECT_EQ(ProfileSwitcherLook::switchLabel(QStringLiteral("Home")), QStringLiteral("Switch to Home"));
}

TEST(ProfileSwitcherLook, PillFill)
{
    const auto glassWithTint = [](std::optional<double> tint) {
        DockGlassSettings glass;
        glass.whiteTint = tint;
        return std::optional<DockGlassSettings>(glass);
    };
    struct Case {
        const char* name;
        bool dark;
        std::optional<DockGlassSettings> glass;
        int grey;
        double alpha;
    };
    // The dark fill keeps its alpha of 0.8 whatever the tint of 0.05 says. The light fill uses the
    // tint as its alpha, held between 0 and 0.08. NaN needs its own handling, as std::clamp would
    // hand it back unchanged.
    const std::vector<Case> cases{
        {"dark", true, glassWithTint(0.05), 17, 0.8},
        {"light, tint 0.2 clamps to 0.08", false, glassWithTint(0.2), 218, 0.08},
        {"light, tint 0.05", false, glassWithTint(0.05), 218, 0.05},
        {"light, negative tint", false, glassWithTint(-0.3), 218, 0},
        {"light, NaN tint", false, glassWithTint(stagesNaN), 218, 0},
        {"light, no tint", false, glassWithTint(std::nullopt), 218, 0},
        {"light, no glass settings", false, std::nullopt, 218, 0},
    };
    for (const Case& c : cases) {
        const QColor fill = ProfileSwitcherLook::pillFill(c.dark, c.glass);
        EXPECT_EQ(fill.red(), c.grey) << c.name;
        EXPECT_EQ(fill.green(), c.grey) << c.name;
        EXPECT_EQ(fill.blue(), c.grey) << c.name;
        // The tolerance leaves room for an alpha rounded to 8 bits: 0.08 becomes 20 / 255, about
        // 0.0784.
        EXPECT_NEAR(fill.alphaF(), c.alpha, 0.003) << c.name;
    }
}

TEST(ProfileSwitcherLook, WashOpacity)
{
    struct Case {
        double strength;
        bool playing;
        double opacity;
    };
    // While playing, the opacity is 0.6 times the strength and at most 0.2: 0.22 gives 0.132, and
    // 0.34 would give 0.204 and is capped. Infinity gives 0 and not the cap, so it must be caught
    // before the minimum is taken.
    const std::vector<Case> cases{
        {0.5, true, 0.2},    {0.22, true, 0.132}, {0.22, false, 0}, {0.3, true, 0.18},
        {-1, true, 0},       {stagesNaN, true, 0},      {infinity, true, 0},   {0.34, true, 0.2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ProfileSwitcherLook::washOpacity(c.strength, c.playing), c.opacity, 1e-12)
            << c.strength << " playing " << c.playing;
    EXPECT_TRUE(ProfileSwitcherLook::washShown(true, true));
    EXPECT_FALSE(ProfileSwitcherLook::washShown(false, true));
    EXPECT_FALSE(ProfileSwitcherLook::washShown(true, false));
}

TEST(ProfileSwitcherLook, SwitcherGlassLook)
{
    using L = SwitcherGlassLook;
    struct Case {
        SwitcherGlass glass;
        bool glassAvailable;
        L look;
    };
    // The rows show which condition wins. Either of the two leading flags, or the solid material,
    // gives a solid surface even where glass is available. Desktop glass and frosted use the thin
    // material regardless of availability, and mooryGlass falls back to it when there is no system
    // glass. Only after that does clarity choose between regular and clear glass.
    const std::vector<Case> cases{
        {{true, false, DockMaterial::mooryGlass, GlassClarity::clear}, true, L::solidSurface},
        {{false, true, DockMaterial::glass, GlassClarity::soft}, true, L::solidSurface},
        {{false, false, DockMaterial::solid, GlassClarity::clear}, true, L::solidSurface},
        {{false, false, DockMaterial::desktopGlass, GlassClarity::clear}, true, L::ultraThinMaterial},
        {{false, false, DockMaterial::frosted, GlassClarity::soft}, true, L::ultraThinMaterial},
        {{false, false, DockMaterial::mooryGlass, GlassClarity::clear}, false, L::ultraThinMaterial},
        {{false, false, DockMaterial::mooryGlass, GlassClarity::soft}, true, L::regularGlass},
        {{false, false, DockMaterial::glass, GlassClarity::clear}, true, L::clearGlass},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].glass.look(cases[i].glassAvailable), cases[i].look) << "case " << i;
    // This desktop has no system glass.
    EXPECT_FALSE(ProfileStripMaterial::glassAvailable());
}
