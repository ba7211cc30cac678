// The Updates page over a whole check against a loopback HTTPS server: the
// button starts it, the page reads "Checking for updates…" with the button
// disabled, then the newer signed item's line, with the button back.
#include "support/updates/UpdateFeedFixture.h"

#include "platform/linux/OpenSslSignatureVerifier.h"
#include "settings/UpdatesSettings.h"
#include "support/FeedUpdater.h"
#include "support/UpdateService.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST(UpdatesPageLoopback, TheButtonChecksAndThePageReadsTheNewerItem)
{
    UpdateFeedFixture fixture;
    ASSERT_TRUE(fixture.ok());
    ASSERT_TRUE(fixture.sign(QStringLiteral("appcast.xml"), appcast({QStringLiteral("0.9"), QStringLiteral("2.0")})));
    ASSERT_TRUE(fixture.serve());
    const OpenSslSignatureVerifier verifier;
    int offers = 0;
    UpdateService::Environment environment;
    environment.info = fixture.updateSettings(QStringLiteral("appcast.xml"));
    environment.makeUpdater = [&](UpdaterDelegate& delegate) {
        FeedUpdater::Settings settings = fixture.updaterSettings(verifier);
        settings.offer = [&offers](const AppcastItem&, std::function<void(bool)> answer) {
            ++offers;
            answer(false);
        };
        return std::make_unique<FeedUpdater>(delegate, std::move(settings));
    };
    UpdateService updates(std::move(environment));
    UpdatesSettings page(updates, false);
    EXPECT_EQ(page.status()->text(), QStringLiteral("Ready to check for updates."));
    ASSERT_TRUE(page.checkButton()->isEnabled());

    page.checkButton()->click();
    EXPECT_EQ(page.status()->text(), QStringLiteral("Checking for updates…"));
    EXPECT_FALSE(page.checkButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !updates.isChecking(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return page.checkButton()->isEnabled(); }));
    EXPECT_EQ(page.status()->text(), QStringLiteral("PierLane 2.0 is available."));
    EXPECT_EQ(offers, 1);
}
