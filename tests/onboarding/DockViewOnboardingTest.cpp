// The dock strip with the welcome and the limited-access notice, drawn
// offscreen: the welcome shows readable text and buttons (not a uniform
// plate), the notice says what is missing with its two buttons and hands
// over to the welcome, both are drawn dark, and with neither the dock's own
// row shows.

#include "dock/view/DockView.h"
#include "onboarding/DockOnboardingFlow.h"
#include "onboarding/DockOnboardingStage.h"
#include "permissions/DockGuideButtonStyle.h"
#include "onboarding/DockPermissionGuide.h"
#include "onboarding/DockPermissionNotice.h"
#include "onboarding/OnboardingTestSupport.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "permissions/LinearPermissionGuide.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Puts a real DockView over the store that OnboardingHarness supplies, so a test flips a store
// flag and then reads what the view shows. Both the welcome and the notice start hidden, which
// leaves the dock's own row as the starting state. Reduced motion removes the layer changes as a
// source of delay, but the welcome's stage and guide still arrive later and have to be waited for.
struct StripHarness : OnboardingHarness {
    StripHarness()
        : OnboardingHarness(true) // Reduce Motion: the layers change at once
    {
        store->setOnboardingVisible(false);
        // The configuration is read, changed and set back whole before the view exists, so the
        // view is built on it. One clock 120 wide, no shortcuts and a fixed limit of 900, the same
        // 900 the view is given, keep the strip's content small and its size independent of what
        // it holds.
        DockConfiguration configuration = store->configuration();
        DockWidget clock = DockWidget::create(WidgetKind::clock);
        clock.width = 120;
        configuration.widgets = {clock};
        configuration.shortcuts = {};
        configuration.autoWidth = false;
        configuration.widthLimit = 900;
        store->setConfiguration(configuration);
        view = std::make_unique<DockView>(*store, store->runningApps(), store->theme(), nullptr, 900,
                                          false);
        view->setDefaults(&harness.defaults);
        view->show();
    }
    // The view is built over the base's store and given a pointer to its defaults, so it has to go
    // while both still exist.
    ~StripHarness() { view.reset(); }

    // Grabs the strip with its child widgets and counts the different pixel values. A uniform
    // plate gives 1, while text adds many through its smoothed edges, so a low threshold is enough
    // to tell drawn content from an empty surface.
    int distinctColours() const
    {
        const QImage image = view->strip()->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        return colours.size();
    }

    std::unique_ptr<DockView> view;
};

// Searches all descendants, not only direct children. QWidget::isVisible is false when an ancestor
// is hidden, so labels on a layer that is not showing drop out even if they were never hidden
// themselves.
QStringList visibleTexts(const QWidget& root)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// Same visibility rule as visibleTexts. The pointers stay owned by the widget tree and are good
// only as long as it is.
QList<QAbstractButton*> visibleButtons(const QWidget& root)
{
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (button->isVisible())
            buttons.append(button);
    }
    return buttons;
}

} // namespace

TEST(DockViewOnboardingTest, TheWelcomeShowsTextAndButtons)
{
    StripHarness h;
    h.store->setOnboardingVisible(true);
    // Fetched after the flag is set, because the view has no flow until a welcome is asked for;
    // before that the accessor returns null.
    DockOnboardingFlow* flow = h.view->onboardingFlow();
    ASSERT_TRUE(flow->isVisible());
    EXPECT_EQ(flow->geometry(), h.view->strip()->rect());
    // The flow reaches its steps some time after it becomes visible. These waits use ASSERT
    // because the lines below dereference the stage and the guide.
    ASSERT_TRUE(waitUntil([&] { return flow->state() == DockOnboardingFlow::State::steps; }));
    ASSERT_NE(flow->stage(), nullptr);
    // The guide comes later than the stage, so null is tested first in the condition and the wait
    // goes on until the guide is also showing.
    ASSERT_TRUE(waitUntil([&] { return flow->stage()->guide() && flow->stage()->guide()->isVisible(); }));

    LinearPermissionGuide* guide = flow->stage()->guide()->linearGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_GT(guide->width(), 200) << "the guide has room in the strip";
    EXPECT_TRUE(visibleTexts(*flow).contains(QStringLiteral("Accessibility")));
    EXPECT_TRUE(visibleTexts(*flow).contains(QStringLiteral("1/7")));
    const QList<QAbstractButton*> buttons = visibleButtons(*flow);
    EXPECT_TRUE(buttons.contains(guide->connectButton()));
    EXPECT_TRUE(buttons.contains(guide->stepButton()));
    EXPECT_TRUE(buttons.contains(guide->closeButton()));
    // The button's centre is mapped into strip coordinates before the test, since its own
    // rectangle is relative to itself. Only the centre is checked, which is the point a click in
    // these tests aims at.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(guide->connectButton()),
                                    static_cast<QAbstractButton*>(guide->stepButton())})
        EXPECT_TRUE(h.view->strip()->rect().contains(button->mapTo(h.view->strip(), button->rect().center())));
    // Forced dark.
    EXPECT_EQ(flow->palette().color(QPalette::WindowText), WidgetStyle::primary(true));
    // The bound is twice the one used for the notice, as the guide puts more on the strip.
    EXPECT_GT(h.distinctColours(), 40) << "text and buttons are drawn, not a plate";
    EXPECT_TRUE(h.store->hasDockInteraction()) << "the welcome keeps the dock up";
}

TEST(DockViewOnboardingTest, TheNoticeSaysWhatIsMissingAndHandsOverToTheWelcome)
{
    StripHarness h;
    h.store->setPermissionNoticeVisible(true);
    DockPermissionNotice* notice = h.view->permissionNotice();
    ASSERT_TRUE(notice->isVisible());
    // Showing the notice must not build the welcome as a side effect; the flow is still null until
    // the button below is clicked.
    EXPECT_EQ(h.view->onboardingFlow(), nullptr);
    EXPECT_EQ(notice->geometry(), h.view->strip()->rect());
    EXPECT_TRUE(visibleTexts(*notice).contains(QStringLiteral("Window access is missing")));
    const QList<QAbstractButton*> buttons = visibleButtons(*notice);
    // An exact count, so a third visible button anywhere inside the notice fails the test as well
    // as a missing one.
    ASSERT_EQ(buttons.size(), 2);
    for (QAbstractButton* button : buttons)
        EXPECT_TRUE(h.view->strip()->rect().contains(button->mapTo(h.view->strip(), button->rect().center())));
    EXPECT_EQ(notice->palette().color(QPalette::WindowText), WidgetStyle::primary(true));
    EXPECT_GT(h.distinctColours(), 20);

    // "Open guide": the welcome comes up at the permissions, on the
    // window-access step, which has nothing to open and no failure to say.
    QAbstractButton* settings = notice->settingsButton();
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
    EXPECT_FALSE(notice->isVisible());
    // This accessor returned null above. The click is what brought the flow into being, so it can
    // only be fetched now.
    DockOnboardingFlow* flow = h.view->onboardingFlow();
    EXPECT_TRUE(flow->isVisible());
    ASSERT_TRUE(waitUntil([&] { return flow->state() == DockOnboardingFlow::State::steps; }));
    // Coming from the notice, the welcome skips its feature part and begins at the permissions.
    EXPECT_FALSE(flow->startsWithFeatures());
    ASSERT_TRUE(waitUntil([&] { return flow->stage()->guide() != nullptr; }));
    LinearPermissionGuide* guide = flow->stage()->guide()->linearGuide();
    EXPECT_EQ(guide->permission(), OnboardingPermission::accessibility);
    // Only the failure text is ruled out; the step is free to show any other hint.
    EXPECT_NE(guide->hint(), QStringLiteral("The settings could not open. Try again."));
}

TEST(DockViewOnboardingTest, WithNeitherTheDockShowsItsRow)
{
    StripHarness h;
    EXPECT_EQ(h.view->onboardingFlow(), nullptr);
    // Unlike the flow, the notice exists from the start and is merely hidden, so it can be asked
    // for its visibility without a null check.
    EXPECT_FALSE(h.view->permissionNotice()->isVisible());
    EXPECT_TRUE(h.view->rowLayer()->isVisible());

    // A welcome that ends gives the row back.
    h.store->setOnboardingVisible(true);
    DockOnboardingFlow* flow = h.view->onboardingFlow();
    // Both pointers are null for a while after the flag is set, and the close button is reached
    // through both.
    ASSERT_TRUE(waitUntil([&] { return flow->stage() && flow->stage()->guide(); }));
    SettingsPressButton* close = flow->stage()->guide()->linearGuide()->closeButton();
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    EXPECT_FALSE(h.store->onboardingVisible());
    // The store's flag drops with the click, but the flow may hide later, hence the wait. The flow
    // is hidden and not deleted at this point, so the pointer taken earlier still serves.
    EXPECT_TRUE(waitUntil([&] { return flow->isHidden(); }));
    EXPECT_TRUE(h.view->rowLayer()->isVisible());
    EXPECT_FALSE(h.store->hasDockInteraction());
    // Window access is missing here, and the welcome's end acknowledged it.
    h.store->updatePermissionReadiness(h.store->permissions()->snapshot());
    // Readiness has just been worked out again from the current snapshot, which is the moment the
    // notice could come back.
    EXPECT_FALSE(h.view->permissionNotice()->isVisible());
}
