// When the dock shows the limited-access notice: window access hides it and
// forgets an earlier "run with limitations"; without it the notice shows
// exactly while the user has not acknowledged running without, except while
// the welcome is in front; the acknowledgement is stored across launches and
// a preview store neither follows the picture nor stores anything.

#include "dock/model/ProfileTestSupport.h"
#include "dock/model/PermissionSnapshot.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

const QString acknowledgedKey = QStringLiteral("acknowledgedLimitedAccessibility");

PermissionSnapshot snapshot(bool accessibility)
{
    PermissionSnapshot value;
    value.accessibility = accessibility;
    return value;
}

} // namespace

TEST(PermissionReadinessTest, TheNoticeFollowsWindowAccessAndTheAcknowledgement)
{
    struct Case {
        const char* name;
        bool preview, welcome;
        std::optional<bool> acknowledged; // stored before
        bool noticeBefore, accessibility;
        bool noticeAfter;
        std::optional<bool> acknowledgedAfter;
    };
    const std::vector<Case> cases{
        {"granted hides and forgets", false, false, true, true, true, false, false},
        {"granted with nothing stored", false, false, std::nullopt, false, true, false, false},
        {"missing, never acknowledged", false, false, std::nullopt, false, false, true, std::nullopt},
        {"missing, acknowledged false", false, false, false, false, false, true, false},
        {"missing, acknowledged: the flag goes down", false, false, true, true, false, false, true},
        {"missing while the welcome is shown keeps a lowered flag", false, true, std::nullopt, false, false, false,
         std::nullopt},
        {"missing while the welcome is shown keeps a raised flag", false, true, true, true, false, true, true},
        {"granted while the welcome is shown", false, true, true, true, true, false, false},
        {"preview: missing", true, false, std::nullopt, false, false, false, std::nullopt},
        {"preview: granted", true, false, true, true, true, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        StoreHarness h;
        if (test.acknowledged)
            h.defaults.setValue(acknowledgedKey, *test.acknowledged);
        DockStore& store = h.make(test.preview);
        store.setOnboardingVisible(test.welcome);
        store.setPermissionNoticeVisible(test.noticeBefore);

        store.updatePermissionReadiness(snapshot(test.accessibility));

        EXPECT_EQ(store.permissionNoticeVisible(), test.noticeAfter);
        EXPECT_EQ(h.defaults.boolValue(acknowledgedKey), test.acknowledgedAfter);
    }
}

TEST(PermissionReadinessTest, AcknowledgingHidesTheNoticeAndIsRemembered)
{
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "store");
        StoreHarness h;
        DockStore& store = h.make(preview);
        store.setOnboardingVisible(false);
        store.setPermissionNoticeVisible(true);
        store.acknowledgeLimitedPermissions();
        EXPECT_FALSE(store.permissionNoticeVisible());
        EXPECT_EQ(h.defaults.boolValue(acknowledgedKey), preview ? std::nullopt : std::optional<bool>(true));
    }

    // Across a launch the notice stays away while access stays missing...
    StoreHarness h;
    DockStore& first = h.make();
    first.setOnboardingVisible(false);
    first.updatePermissionReadiness(snapshot(false));
    ASSERT_TRUE(first.permissionNoticeVisible());
    first.acknowledgeLimitedPermissions();
    DockStore& second = h.make();
    second.setOnboardingVisible(false);
    second.updatePermissionReadiness(snapshot(false));
    EXPECT_FALSE(second.permissionNoticeVisible());
    // ... until access is granted and lost again.
    second.updatePermissionReadiness(snapshot(true));
    EXPECT_EQ(h.defaults.boolValue(acknowledgedKey), false);
    second.updatePermissionReadiness(snapshot(false));
    EXPECT_TRUE(second.permissionNoticeVisible());
}
