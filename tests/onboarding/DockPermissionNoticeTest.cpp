// The limited-access notice: what it says and offers, "Run with
// limitations" (acknowledged, and still so for a new store) and "Settings &
// guide" (the welcome comes up at its permission step, nothing is stored,
// and the pane that would not open is reported).

#include "widgets/kit/SettingsPressStyle.h"
#include "onboarding/DockPermissionNotice.h"
#include "onboarding/OnboardingTestSupport.h"
#include "dock/model/PermissionMonitor.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAccessible>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

TEST(DockPermissionNoticeTest, SaysWhatIsMissingOnAnOpaqueRow)
{
    OnboardingHarness h;
    DockPermissionNotice notice(*h.store, h.services());
    notice.resize(900, 64);
    notice.show();
    auto* title = notice.findChild<QLabel*>(QStringLiteral("dock-permission-notice.title"));
    auto* detail = notice.findChild<QLabel*>(QStringLiteral("dock-permission-notice.detail"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Window access is missing"));
    EXPECT_EQ(detail->accessibleName(), QStringLiteral("Window actions and fullscreen detection are limited."));
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(notice.continueButton()->text(), QStringLiteral("Run with limitations"));
    EXPECT_EQ(notice.settingsButton()->text(), QStringLiteral("Open guide"));
    EXPECT_TRUE(notice.continueButton()->isVisible());
    EXPECT_TRUE(notice.settingsButton()->isVisible());
    EXPECT_GT(notice.settingsButton()->x(), notice.continueButton()->x());
    EXPECT_EQ(notice.accessibleName(), QStringLiteral("Window access is missing"));
    // Read out as written.
    QAccessibleInterface* settings = QAccessible::queryAccessibleInterface(notice.settingsButton());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->text(QAccessible::Name), QStringLiteral("Open guide"));

    const QImage face = notice.grab().toImage();
    EXPECT_EQ(face.pixelColor(1, 1), WidgetStyle::surface()) << "opaque surface at the edge";
    QSet<QRgb> colours;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            colours.insert(face.pixel(x, y));
    EXPECT_GT(colours.size(), 10) << "text and buttons, not a plate";
}

// While it is up the notice shows live state, so the permissions are read
// again every few seconds: a window manager that starts takes it away.
TEST(DockPermissionNoticeTest, KeepsThePermissionsReadWhileShown)
{
    OnboardingHarness h;
    PermissionMonitor& monitor = *h.store->permissions();
    auto notice = std::make_unique<DockPermissionNotice>(*h.store, h.services());
    EXPECT_EQ(monitor.pollClients(), 0);
    notice->show();
    EXPECT_EQ(monitor.pollClients(), 1);
    EXPECT_TRUE(monitor.isPolling());
    notice->hide();
    EXPECT_EQ(monitor.pollClients(), 0);
    EXPECT_FALSE(monitor.isPolling());
    notice->show();
    notice.reset(); // destroyed while shown
    EXPECT_EQ(monitor.pollClients(), 0);
}

TEST(DockPermissionNoticeTest, RunWithLimitationsIsRememberedAcrossStores)
{
    OnboardingHarness h;
    h.store->setOnboardingVisible(false);
    h.store->setPermissionNoticeVisible(true);
    DockPermissionNotice notice(*h.store, h.services());
    notice.resize(900, 64);
    notice.show();
    click(notice.continueButton());
    EXPECT_FALSE(h.store->permissionNoticeVisible());
    EXPECT_EQ(h.harness.defaults.boolValue(QStringLiteral("acknowledgedLimitedAccessibility")), true);

    DockStore& next = h.harness.make();
    next.setOnboardingVisible(false);
    next.updatePermissionReadiness(PermissionSnapshot{});
    EXPECT_FALSE(next.permissionNoticeVisible());
}

TEST(DockPermissionNoticeTest, OpenGuideRaisesTheWelcomeAtItsSteps)
{
    OnboardingHarness h;
    h.store->setOnboardingVisible(false);
    h.store->setPermissionNoticeVisible(true);
    const QStringList keysBefore = h.harness.defaults.keys();
    DockPermissionNotice notice(*h.store, h.services());
    notice.resize(900, 64);
    notice.show();
    QSignalSpy failures(&notice, &DockPermissionNotice::handoffFailed);

    click(notice.settingsButton());
    EXPECT_FALSE(h.store->permissionNoticeVisible());
    EXPECT_TRUE(h.store->onboardingVisible());
    EXPECT_TRUE(h.store->onboardingExpanded());
    EXPECT_EQ(h.harness.defaults.keys(), keysBefore) << "nothing is stored";
    // Window access has no settings program on this desktop, whatever is
    // installed: the button opens the guide only, and reports no failure.
    h.programs.setInstalled({QStringLiteral("pavucontrol.desktop"), QStringLiteral("kcm_pulseaudio.desktop")});
    h.store->setOnboardingVisible(false);
    click(notice.settingsButton());
    EXPECT_TRUE(h.store->onboardingVisible());
    EXPECT_TRUE(h.openedTargets().empty());
    EXPECT_EQ(failures.size(), 0);
}
