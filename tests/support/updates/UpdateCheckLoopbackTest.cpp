// Whole update checks against a loopback HTTPS server (python3) with a
// certificate authority made for this run: a newer signed item shows as
// available in the menu items and is opened in the browser only through an
// HTTPS address; a flipped byte, a redirect, an http:// download, a wrong
// key, an unknown authority, a missing and an oversized feed are refused
// with their lines.
#include "UpdateFeedFixture.h"

#include "platform/linux/OpenSslSignatureVerifier.h"
#include "support/FeedUpdater.h"
#include "support/UpdateFeed.h"
#include "support/UpdateService.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Holds what the callbacks of a check write to and read from: the signed feeds, the verifier and
// the lists of offers and opened addresses. The services are locals of the tests and so are
// destroyed before these members, which their settings point to.
class UpdateCheckLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.ok());
        // The newest version stands in the middle, so neither the first nor the last item would be
        // the right answer. The fixture reports 1.0 as installed.
        const QStringList versions{QStringLiteral("0.9"), QStringLiteral("2.0"), QStringLiteral("1.5")};
        ASSERT_TRUE(fixture.sign(QStringLiteral("appcast.xml"), appcast(versions)));
        // The offset 9 skips the name and its hyphen, so the 2 in the download address becomes a
        // 3. The signature block stays as it was and no longer fits the text.
        QByteArray flipped = fixture.read(QStringLiteral("appcast.xml"));
        flipped[flipped.indexOf("PierLane-2.0") + 9] = '3';
        fixture.write(QStringLiteral("flipped.xml"), flipped);
        // Soundly signed, so this feed can be refused only for its download address.
        ASSERT_TRUE(fixture.sign(QStringLiteral("http-link.xml"),
                                 appcast(versions, QStringLiteral("http://downloads.example.org/PierLane-%1.tar.gz"))));
        ASSERT_TRUE(fixture.sign(QStringLiteral("wrong-key.xml"), appcast(versions), QStringLiteral("other")));
        // The newest item equals the installed version, which must not count as an update.
        ASSERT_TRUE(fixture.sign(QStringLiteral("current.xml"), appcast({QStringLiteral("0.9"), QStringLiteral("1.0")})));
        // White space after the signature block is allowed by the format, so the padding leaves
        // the feed well formed and its size is the only reason to refuse it.
        fixture.write(QStringLiteral("large.xml"), fixture.read(QStringLiteral("appcast.xml"))
                                                       + QByteArray(UpdateFeed::maximumSize, ' '));
        // The target is the good feed: if the redirect were followed, the check would find an
        // update instead of failing.
        fixture.write(QStringLiteral("moved.redirect"), "/appcast.xml");
        // Has to succeed before service() is called, because the feed's address contains the port
        // that the server reports when it starts.
        ASSERT_TRUE(fixture.serve());
    }

    // Builds the real service and updater, replacing only the user's side: each offer is recorded
    // and accepted at once, and an address to open is recorded without starting a browser. With
    // trustTheTestAuthority false the server's certificate has no known authority, so its
    // connection is refused.
    std::unique_ptr<UpdateService> service(const QString& feed, bool trustTheTestAuthority = true)
    {
        UpdateService::Environment environment;
        environment.info = fixture.updateSettings(feed);
        environment.makeUpdater = [this, trustTheTestAuthority](UpdaterDelegate& delegate) {
            FeedUpdater::Settings settings = fixture.updaterSettings(verifier);
            settings.offer = [this](const AppcastItem& item, std::function<void(bool)> answer) {
                offered.append(item);
                answer(true);
            };
            settings.openUrl = [this](const QUrl& url) { opened.append(url); };
            if (!trustTheTestAuthority)
                settings.trustedCertificates.clear();
            // Kept below the 20 s that checkFromTheMenu waits, so a stalled transfer can end the
            // session before the wait gives up.
            settings.stallMilliseconds = 10'000;
            return std::make_unique<FeedUpdater>(delegate, std::move(settings));
        };
        return std::make_unique<UpdateService>(std::move(environment));
    }

    // Checks from the menu's item and waits until the session has ended.
    static void checkFromTheMenu(UpdateService& updates, QMenu& menu)
    {
        // Entry 0 is the status line and entry 1 the command. A failed ASSERT in this helper
        // leaves only the helper, and the calling test carries on.
        QAction* check = menu.actions().at(1);
        ASSERT_TRUE(check->isEnabled());
        check->trigger();
        // The start has to be seen first: waiting straight for the end would succeed at once if
        // the session had not begun yet.
        ASSERT_TRUE(waitUntil([&] { return updates.isChecking(); }));
        EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Checking for updates…"));
        EXPECT_FALSE(check->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return !updates.isChecking(); }, 20000));
        ASSERT_TRUE(waitUntil([&] { return check->isEnabled(); }));
    }

    UpdateFeedFixture fixture;
    OpenSslSignatureVerifier verifier;
    QList<AppcastItem> offered;
    QList<QUrl> opened;
};

TEST_F(UpdateCheckLoopback, ANewerSignedItemIsAvailableInTheMenuAndOpensOverHttps)
{
    const std::unique_ptr<UpdateService> updates = service(QStringLiteral("appcast.xml"));
    EXPECT_EQ(updates->statusText(), QStringLiteral("Ready to check for updates."));
    QMenu menu;
    updates->addMenuItems(&menu);

    checkFromTheMenu(*updates, menu);
    const QString available = QStringLiteral("PierLane 2.0 is available.");
    EXPECT_EQ(updates->statusText(), available);
    EXPECT_EQ(menu.actions()[0]->text(), available);
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Check for Updates…"));
    EXPECT_TRUE(menu.actions()[1]->isEnabled());
    // One offer although the feed has three items, two of them newer than 1.0.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().releaseNotesURL, QUrl(QStringLiteral("https://downloads.example.org/notes-2.0.html")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://downloads.example.org/PierLane-2.0.tar.gz"))});

    // And again, with the same answer.
    checkFromTheMenu(*updates, menu);
    // The list was not cleared, so the second check adds to it: a version that was offered before
    // is offered again.
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(updates->statusText(), available);
}

TEST_F(UpdateCheckLoopback, RefusedFeedsAndDownloadsSayWhy)
{
    struct Case {
        const char* feed;
        bool trusted;
        QString line;
        int offers;
    };
    const QString signature = QStringLiteral("Update check failed: The update feed's signature is not valid.");
    const QString unreachable =
        QStringLiteral("The public update feed could not be downloaded. Check your connection and try again.");
    // Only the feed with the http address reaches the user, because its signature and version are
    // fine and the address is refused after the offer was accepted. An unknown authority and a
    // missing feed share one line, which has no prefix.
    const std::vector<Case> cases{
        {"flipped.xml", true, signature, 0},
        {"moved", true,
            QStringLiteral("Update check failed: The update feed redirects to another address (HTTP 301), which is not "
                           "followed."), 0},
        {"http-link.xml", true,
            QStringLiteral("Update check failed: The update download must use HTTPS without credentials."), 1},
        {"wrong-key.xml", true, signature, 0},
        {"appcast.xml", false, unreachable, 0},
        {"missing.xml", true, unreachable, 0},
        {"large.xml", true, QStringLiteral("Update check failed: The update feed is larger than 1 MiB."), 0},
        {"current.xml", true, QStringLiteral("You're up to date."), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed);
        // The callbacks only append, so offers from an earlier row would otherwise be counted in
        // this one.
        offered.clear();
        opened.clear();
        const std::unique_ptr<UpdateService> updates = service(QString::fromLatin1(c.feed), c.trusted);
        QMenu menu;
        updates->addMenuItems(&menu);
        checkFromTheMenu(*updates, menu);
        EXPECT_EQ(updates->statusText(), c.line);
        EXPECT_EQ(menu.actions()[0]->text(), c.line);
        EXPECT_EQ(offered.size(), c.offers);
        EXPECT_TRUE(opened.isEmpty());
    }
}

} // namespace
