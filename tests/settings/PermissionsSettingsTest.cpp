/*
 * Builds the permissions page over a store from a harness and checks its cards, their order, their
 * preview state and the guide sheet it opens. Most tests construct the page directly with the
 * session and live services joined; the last one goes through the page registry instead. Checks on
 * position or scrolling wait for the layout first, because it settles only after the page is
 * shown.
 */
#include "permissions/PermissionViewTestSupport.h"
#include "support/TestEnvironment.h"
#include "widgets/AreaWidgetServices.h"
#include "dock/model/ProfileTestSupport.h"

#include "permissions/ScreenCaptureConnection.h"
#include "music/views/BrowserMusicSettings.h"
#include "music/NowPlayingService.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "onboarding/DockPermissionGuide.h"
#include "permissions/PermissionGuide.h"
#include "permissions/PermissionIdentitySection.h"
#include "dock/model/PermissionMonitor.h"
#include "permissions/PermissionOverview.h"
#include "permissions/PermissionWalkthrough.h"
#include "settings/PermissionsSettings.h"
#include "dock/services/DockLiveServices.h"
#include "settings/SettingsPageContent.h"
#include "widgets/live/views/WeatherConnection.h"
#include "widgets/SettingsPageRegistry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Takes only the page's own cards, not sections nested inside them, and sorts them by their place
// on screen, since findChildren() returns them in child order. The result means something only
// once the layout has run; before that the positions can all be equal.
QStringList sectionTitles(const PermissionsSettings& page)
{
    QStringList titles;
    QList<SettingsSection*> sections = page.widget()->findChildren<SettingsSection*>(Qt::FindDirectChildrenOnly);
    std::sort(sections.begin(), sections.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    for (const SettingsSection* section : sections)
        titles.append(section->title());
    return titles;
}

// The calendar and weather the page connects, beside the store's session
// services, as the application hands them.
WidgetServices permissionsPageServices(DockStore& store, DockLiveServices& live)
{
    return withLiveServices(live, withSessionServices(store));
}

} // namespace

TEST(PermissionsSettings, ShowsTheCardsInOrderForTheStore)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockLiveServices live(store);
    // The page is given a plain pointer to this service, so it is declared first and outlives the
    // page.
    NowPlayingService nowPlaying;
    WidgetServices services = withLiveServices(live, withSessionServices(store));
    services.nowPlaying = &nowPlaying;
    PermissionsSettings page(store, nullptr, services);
    page.resize(600, 900);
    page.show();
    // The last card lying below the overview is the sign that the layout has placed them;
    // sectionTitles() relies on it.
    ASSERT_TRUE(waitUntil([&] { return page.identity()->y() > page.overview()->y(); }));

    ASSERT_NE(page.weather(), nullptr);
    EXPECT_EQ(sectionTitles(page),
              (QStringList{"Access on this computer", "Screen Recording", "Set up only what you use", "Local weather",
                           "Browser Automation", "This copy of PierLane"}));
    // Compares addresses: the card must use the store's own connection, so that both see the same
    // permission state.
    EXPECT_EQ(page.screenRecording()->permission(), store.permissions()->screenCapture());
    EXPECT_EQ(page.browserMusic()->service(), &nowPlaying);
    EXPECT_EQ(page.showGuideButton()->text(), "Show guide");
    EXPECT_TRUE(page.showGuideButton()->style().scalesOnPress);
    EXPECT_LT(page.showGuideButton()->y(), page.overview()->y());
    EXPECT_FALSE(page.guideShown()) << "the sheet starts closed";
    EXPECT_EQ(page.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // The browser card starts on the first browser, ready to connect, with no outcome yet.
    EXPECT_EQ(page.browserMusic()->browser(), BrowserMusicSettings::browserChoices().value(0));
    EXPECT_EQ(page.browserMusic()->connectButton()->text(), BrowserMusicSettings::connectText);
    EXPECT_TRUE(page.browserMusic()->connectButton()->isEnabled());
    // isHidden() reports that the label itself was hidden, which holds even for a card scrolled
    // out of view.
    EXPECT_TRUE(page.browserMusic()->statusLabel()->isHidden());

    QTemporaryDir folder;
    const QImage image = grabToPng(&page, folder, QStringLiteral("permissions-page.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), page.size());
    // A blank or single-colour picture would have the right size too; the number of colours shows
    // that the cards were really painted.
    EXPECT_GT(colourCount(image), 20);
}

TEST(PermissionsSettings, TallContentScrollsAndKeepsItsOrder)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockLiveServices live(store);
    PermissionsSettings page(store, nullptr, permissionsPageServices(store, live));
    // A height of 300 is too small for the cards, which forces the page to scroll. The scroll bar
    // gets its range only with the layout, hence the wait before moving it.
    page.resize(520, 300);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.verticalScrollBar()->maximum() > 0; }));
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    // Scrolling moves the content widget up inside the viewport, so its y turns negative.
    EXPECT_LT(page.widget()->y(), 0);
    EXPECT_LT(page.overview()->y(), page.identity()->y());
}

TEST(PermissionsSettings, EveryCardWithAPreviewFormGetsTheStoresFlag)
{
    // The flag is given only to the store; the page takes no such argument and must pass the
    // store's value on to each card. The two buttons checked last are live only outside preview.
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        StoreHarness harness;
        DockStore& store = harness.make(preview);
        DockLiveServices live(store);
        PermissionsSettings page(store, nullptr, permissionsPageServices(store, live));
        EXPECT_EQ(page.overview()->isPreview(), preview);
        EXPECT_EQ(page.screenRecording()->isPreview(), preview);
        EXPECT_EQ(page.optionalPermissions()->isPreview(), preview);
        EXPECT_EQ(page.browserMusic()->isPreview(), preview);
        EXPECT_EQ(page.identity()->isPreview(), preview);
        EXPECT_EQ(page.identity()->recheckButton()->isEnabled(), !preview);
        EXPECT_EQ(page.screenRecording()->verifyButton()->isEnabled(), !preview);
    }
}

TEST(PermissionsSettings, ShowGuideOpensTheSheetAndDoneClosesIt)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockLiveServices live(store);
    QWidget window;
    // The window owns the page and deletes it. It is declared after the store and the live
    // services, so it goes first and the page never outlives them.
    auto* page = new PermissionsSettings(store, &window, permissionsPageServices(store, live));
    window.resize(640, 700);
    page->resize(640, 700);
    window.show();

    page->showGuideButton()->click();
    ASSERT_TRUE(page->guideShown());
    QDialog* sheet = page->guideSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), &window) << "attached to the settings window";
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), PermissionsSettings::guideSheetWidth);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    ASSERT_NE(page->guide(), nullptr);
    EXPECT_FALSE(page->guide()->compact());
    EXPECT_EQ(page->guide()->parentWidget(), sheet);
    // The full guide starts on Accessibility.
    for (const PermissionWalkthrough* walkthrough : sheet->findChildren<PermissionWalkthrough*>())
        EXPECT_EQ(walkthrough->selected(), OnboardingPermission::accessibility);
    ASSERT_NE(page->doneButton(), nullptr);
    EXPECT_EQ(page->doneButton()->text(), "Done");

    // A second press while it is open opens nothing more.
    page->showGuide();
    // The same pointer as before means that the second call left the open sheet alone and did not
    // replace it.
    EXPECT_EQ(page->guideSheet(), sheet);

    // The page forgets its sheet on closing, so a QPointer is kept here; it turns null when the
    // dialog is really deleted.
    QPointer<QDialog> closing = sheet;
    page->doneButton()->click();
    EXPECT_FALSE(page->guideShown());
    EXPECT_EQ(page->guideSheet(), nullptr);
    // A deferred delete waits for the event loop, which does not run here, so the pending
    // deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull()) << "the closed sheet is freed";

    // Any other dismissal closes it too, and it can open again.
    page->showGuideButton()->click();
    ASSERT_TRUE(page->guideShown());
    // Escape reaches a QDialog as reject(), so the page has to notice the sheet closing by itself
    // and not only through Done.
    page->guideSheet()->reject();
    EXPECT_FALSE(page->guideShown());
}

TEST(PermissionsSettings, TheSettingsPageSwitchBuildsIt)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    SettingsPageRegistry pages;
    // The page must be registered before the content is built, because the content looks it up in
    // this registry.
    PermissionsSettings::registerPage(pages);
    SettingsPageContent content(store, SettingsPage::permissions, std::nullopt, false, pages, &harness.defaults, nullptr, withSessionServices(store));
    // The cast gives null for any other kind of page, so the next check also proves that the right
    // one was built.
    auto* page = qobject_cast<PermissionsSettings*>(content.pageView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->store(), &store);
}
