// The GitHub connection card: which buttons show and work in each state of
// the service, and that a typed token never stays in its field.

#include "widgets/GitHubConnection.h"
#include "platform/linux/QtHttpTransport.h"

#include "platform/memory/MemoryKeychain.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/personal/GitHubReplies.h"
#include "widgets/personal/GitHubService.h"
#include "widgets/personal/LoopbackHttpServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Puts the card on a service whose defaults and keychain live in memory and whose requests go over
// the real HTTP transport to a loopback server. Tests fill the fields, click the buttons and
// compare the card with the service's state, using the server's connection count to tell whether a
// request went out. The service holds plain pointers to the fixture's members, so it must not
// outlive the fixture.
class GitHubConnectionFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(ghDir.isValid());
        ASSERT_TRUE(server.listening());
    }

    // The cache path lies in a fresh directory where no file exists yet, so the service starts
    // without a calendar. An account is present at the start only if the test put one into
    // `defaults` beforehand.
    std::unique_ptr<GitHubService> makeService(bool preview = false)
    {
        GitHubService::Environment env;
        env.defaults = &defaults;
        env.keychain = &keychain;
        env.access = [] { return std::optional<KeychainAccess>(); };
        env.cacheFile = dir.path() + QStringLiteral("/github-activity.json");
        env.client.endpoint = server.url();
        env.client.transport = std::make_shared<QtHttpTransport>();
        // An empty folder: no gh to find.
        env.cli.searchPath = {ghDir.path()};
        return std::make_unique<GitHubService>(preview, env);
    }

    // True as soon as the service is not loading, which also holds before a request has begun.
    // Call it only after the action that starts the work; false means the wait ran out.
    static bool settle(GitHubService& service) { return waitUntil([&] { return !service.loading(); }, 10000); }

    // Uses insert() because it enters text as typing does and leaves an undo step. setText() would
    // clear the undo history, and the later check that no undo is available would prove nothing.
    static void typeToken(GitHubConnection& card, const QString& token)
    {
        card.tokenField()->setFocus();
        card.tokenField()->insert(token);
    }

    QTemporaryDir dir{privateRoot() + QStringLiteral("/github-card-XXXXXX")};
    QTemporaryDir ghDir{privateRoot() + QStringLiteral("/github-card-gh-XXXXXX")};
    MemoryUserDefaults defaults;
    MemoryKeychain keychain;
    LoopbackHttpServer server;
};

TEST_F(GitHubConnectionFixture, idleWithoutAccount)
{
    auto service = makeService();
    GitHubConnection card(service.get(), false);
    // isVisible() is false for a child of a hidden parent, so the card has to be shown before the
    // buttons are checked.
    card.show();
    EXPECT_TRUE(card.usernameField()->text().isEmpty());
    EXPECT_EQ(card.tokenField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(card.cliButton()->isVisible());
    // The gh search folder is empty, yet the button is enabled: it does not depend on gh being
    // found.
    EXPECT_TRUE(card.cliButton()->isEnabled());
    EXPECT_EQ(card.connectButton()->text(), QStringLiteral("Connect"));
    EXPECT_FALSE(card.connectButton()->isEnabled()); // no token yet
    EXPECT_FALSE(card.refreshButton()->isVisible());
    EXPECT_FALSE(card.disconnectButton()->isVisible());
    EXPECT_EQ(card.statusLabel()->text(), service->status());

    // One character is enough to enable the button, even with the user name still empty.
    typeToken(card, QStringLiteral("t"));
    EXPECT_TRUE(card.connectButton()->isEnabled());
}

TEST_F(GitHubConnectionFixture, rejectedTokenLeavesTheFieldEmptyAndShowsTheSentence)
{
    server.setAnswer(LoopbackHttpServer::answer(401, "{}"));
    auto service = makeService();
    GitHubConnection card(service.get(), false);
    card.show();
    card.usernameField()->setText(QStringLiteral("octo"));
    typeToken(card, QStringLiteral("ghp_card_token_example"));
    // click() runs its handler before returning, but the reply can arrive only once settle() lets
    // events run. The checks in between therefore see the card in its loading state.
    card.connectButton()->click();
    // Emptied at once, before the answer.
    EXPECT_TRUE(card.tokenField()->text().isEmpty());
    // An undo step left behind would bring the token back into the emptied field.
    EXPECT_FALSE(card.tokenField()->isUndoAvailable());
    EXPECT_TRUE(service->loading());
    EXPECT_EQ(card.connectButton()->text(), QStringLiteral("Connecting…"));
    EXPECT_FALSE(card.connectButton()->isEnabled());
    EXPECT_FALSE(card.cliButton()->isEnabled());
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(card.statusLabel()->text(),
              QStringLiteral("GitHub rejected this token. Check its access and expiration."));
    EXPECT_EQ(card.connectButton()->text(), QStringLiteral("Connect"));
    // Only the token is dropped; the user name stays for another try.
    EXPECT_TRUE(card.usernameField()->text() == QStringLiteral("octo"));
    // A token that was turned down must not reach the keychain.
    EXPECT_FALSE(keychain.findGenericPassword(QString::fromLatin1(ConnectorKeychain::service),
                                              QString::fromLatin1(ConnectorKeychain::account))
                     .item);
}

TEST_F(GitHubConnectionFixture, emptyUserNameGetsTheServiceSentence)
{
    auto service = makeService();
    GitHubConnection card(service.get(), false);
    card.show();
    typeToken(card, QStringLiteral("token"));
    // The button looks at the token alone, so the empty name gets through to the service, which
    // has to refuse it.
    ASSERT_TRUE(card.connectButton()->isEnabled());
    card.connectButton()->click();
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(card.statusLabel()->text(),
              QStringLiteral("Enter a GitHub username containing letters, numbers or hyphens."));
    EXPECT_TRUE(card.tokenField()->text().isEmpty());
    // The name is refused before any request is made, so the server sees no connection.
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(GitHubConnectionFixture, connectedCardRefreshesAndDisconnects)
{
    server.setAnswer(LoopbackHttpServer::answer(200, gitHubUserReply(gitHubCalendarJson(14, 21))));
    auto service = makeService();
    GitHubConnection card(service.get(), false);
    card.show();
    // The spaces are deliberate: the service must end up with "octo", while the field keeps the
    // text as typed, which is checked after disconnecting.
    card.usernameField()->setText(QStringLiteral("  octo "));
    typeToken(card, QStringLiteral("ghp_card_token_example"));
    card.connectButton()->click();
    ASSERT_TRUE(settle(*service));
    ASSERT_EQ(service->username(), QStringLiteral("octo"));
    EXPECT_TRUE(card.refreshButton()->isVisible());
    EXPECT_TRUE(card.disconnectButton()->isVisible());
    EXPECT_TRUE(card.refreshButton()->isEnabled());
    EXPECT_EQ(card.statusLabel()->text(), service->status());

    // Refresh forces a fetch even though the calendar is fresh.
    const int before = server.connections();
    card.refreshButton()->click();
    EXPECT_TRUE(service->loading());
    EXPECT_FALSE(card.refreshButton()->isEnabled());
    // Disconnect stays usable during a fetch, while Refresh is blocked so that a second one cannot
    // be started from the card.
    EXPECT_TRUE(card.disconnectButton()->isEnabled());
    ASSERT_TRUE(settle(*service));
    // Asks only for more connections than before, so the test does not depend on how many a single
    // fetch opens.
    EXPECT_GT(server.connections(), before);

    // This token is never submitted; disconnecting has to clear it all the same.
    typeToken(card, QStringLiteral("half typed"));
    card.disconnectButton()->click();
    EXPECT_TRUE(card.tokenField()->text().isEmpty());
    // Disconnecting leaves the name field alone. It changes only when the card is next shown, as
    // the last step verifies.
    EXPECT_EQ(card.usernameField()->text(), QStringLiteral("  octo "));
    EXPECT_FALSE(card.refreshButton()->isVisible());
    EXPECT_FALSE(card.disconnectButton()->isVisible());

    // The field takes the service's login each time the card comes on screen.
    card.hide();
    card.show();
    EXPECT_TRUE(card.usernameField()->text().isEmpty());
}

TEST_F(GitHubConnectionFixture, cardTakesTheLoginWhenShown)
{
    // Stored before the service is created, so the service starts with this login.
    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("shown-login"));
    auto service = makeService();
    GitHubConnection card(service.get(), false);
    // Constructing the card does not fill the field yet; showing it does.
    EXPECT_TRUE(card.usernameField()->text().isEmpty());
    card.show();
    EXPECT_EQ(card.usernameField()->text(), QStringLiteral("shown-login"));
}

TEST_F(GitHubConnectionFixture, cliFailureShowsItsSentence)
{
    auto service = makeService();
    GitHubConnection card(service.get(), false);
    card.show();
    // The attempt has to fail, because the only folder searched for gh is empty.
    card.cliButton()->click();
    ASSERT_TRUE(settle(*service));
    EXPECT_TRUE(service->username().isEmpty());
    EXPECT_FALSE(card.statusLabel()->text().isEmpty());
    EXPECT_EQ(card.statusLabel()->text(), service->status());
    // Rules out the sentence asking to connect, so the status must have changed to one about the
    // failure.
    EXPECT_NE(card.statusLabel()->text(), QStringLiteral("Connect GitHub in Settings"));
}

TEST_F(GitHubConnectionFixture, previewNeverConnects)
{
    auto service = makeService(true);
    GitHubConnection card(service.get(), true);
    card.show();
    // In a normal card this text would enable Connect, so the disabled button below is due to the
    // preview.
    typeToken(card, QStringLiteral("token"));
    EXPECT_FALSE(card.cliButton()->isEnabled());
    EXPECT_FALSE(card.connectButton()->isEnabled());
    EXPECT_FALSE(card.refreshButton()->isVisible());
    EXPECT_FALSE(card.disconnectButton()->isVisible());
    // Clicking a disabled button does nothing, so the methods are called directly. This shows that
    // they refuse to connect on their own, without relying on the buttons' state.
    card.connectWithToken();
    card.connectCLI();
    EXPECT_FALSE(service->loading());
    EXPECT_EQ(server.connections(), 0);
}

} // namespace
