// The permission guide's preview card: which stage marks which pictogram,
// the pane symbol per permission, the switch, Reduce Motion (no enlarging,
// no glide) and the card's drawing following its stage.

#include "onboarding/OnboardingTestSupport.h"
#include "permissions/PermissionGuidePreview.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SymbolCatalog.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {
using Preview = PermissionGuidePreview;
using Cell = PermissionGuidePreview::Cell;
} // namespace

// The index is compared with the phase: a lower index is a reached cell, an equal one is current
// and enlarged to 1.08, a higher one is still ahead. At phase 1 that gives cell 0 reached, cell 1
// current, cell 2 ahead. Phase 3 equals no index, so nothing is current and the switch turns on
// instead.
TEST(PermissionGuidePreviewTest, StagesMarkThePictograms)
{
    struct Case {
        int phase;
        Cell cells[3];
        bool switchOn;
    };
    const Cell current{true, true, 1.08};
    const Cell reached{true, false, 1};
    const Cell ahead{false, false, 1};
    const std::vector<Case> cases{
        {0, {current, ahead, ahead}, false},
        {1, {reached, current, ahead}, false},
        {2, {reached, reached, current}, false},
        {3, {reached, reached, reached}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.phase);
        for (int index = 0; index < 3; ++index) {
            EXPECT_EQ(Preview::cell(index, test.phase, false), test.cells[index]) << index;
            // Under Reduce Motion the current cell is marked but not enlarged.
            Cell still = test.cells[index];
            // Overwriting the scale alone leaves both flags in the comparison, so a reduced cell
            // that lost its marking would still fail.
            still.scale = 1;
            EXPECT_EQ(Preview::cell(index, test.phase, true), still) << index;
        }
        EXPECT_EQ(Preview::switchOn(test.phase), test.switchOn);
    }
}

TEST(PermissionGuidePreviewTest, ThePanePictogramFollowsThePermission)
{
    const std::vector<std::pair<OnboardingPermission, QString>> cases{
        {OnboardingPermission::accessibility, QStringLiteral("accessibility")},
        {OnboardingPermission::screenRecording, QStringLiteral("rectangle.dashed.badge.record")},
        {OnboardingPermission::reminders, QStringLiteral("checklist")},
        {OnboardingPermission::microphone, QStringLiteral("mic")},
        {OnboardingPermission::notifications, QStringLiteral("bell")},
        {OnboardingPermission::automation, QStringLiteral("gearshape.2")},
        {OnboardingPermission::weatherLocation, QStringLiteral("location")},
    };
    for (const auto& [permission, symbol] : cases) {
        EXPECT_EQ(Preview::paneSymbol(permission), symbol);
        const QStringList symbols = Preview::symbols(permission);
        // The gear and the magnifying glass are the same for the seven permissions; the last name
        // is the one that varies.
        EXPECT_EQ(symbols, (QStringList{QStringLiteral("gearshape.fill"), QStringLiteral("magnifyingglass"), symbol}));
        for (const QString& name : symbols)
            EXPECT_TRUE(SymbolCatalog::isKnown(name)) << name.toStdString();
    }
    // The chevron is not in the list symbols() returns, so the loop above does not cover it.
    EXPECT_TRUE(SymbolCatalog::isKnown(QStringLiteral("chevron.right")));
}

TEST(PermissionGuidePreviewTest, StageChangesGlideUnlessMotionIsReduced)
{
    for (bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "motion");
        OnboardingHarness h(reduceMotion);
        Preview preview(h.appearance, OnboardingPermission::microphone, 0);
        // A fixed size before the first grab matters because images of different sizes also
        // compare unequal, which would hide a drawing that did not change.
        preview.resize(preview.sizeHint());
        preview.show();
        EXPECT_TRUE(isHiddenFromAccessibility(&preview));
        EXPECT_EQ(Preview::caption, QStringLiteral("PREVIEW · REPLAY"));
        const QImage first = preview.grab().toImage();

        preview.setPhase(3);
        // phase() is the requested stage and changes at once; shownPhase() is the drawn one and
        // may lag behind it.
        EXPECT_EQ(preview.phase(), 3);
        if (reduceMotion) {
            EXPECT_EQ(preview.shownPhase(), 3);
        } else {
            // This is read straight after the request, before the glide has had time to end.
            EXPECT_LT(preview.shownPhase(), 3) << "it glides there";
        }
        // The second grab has to wait for arrival. With Reduce Motion the condition already holds.
        ASSERT_TRUE(waitUntil([&] { return preview.shownPhase() == 3; }));
        EXPECT_NE(preview.grab().toImage(), first) << "the drawing follows the stage";

        preview.setPhase(1, false);
        EXPECT_EQ(preview.shownPhase(), 1) << "a jump when asked";
        preview.setPhase(9, false);
        EXPECT_EQ(preview.phase(), 3) << "stages stop at 3";
    }
}
