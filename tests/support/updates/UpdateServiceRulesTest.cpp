// The update service's rules: which settings let updates run, which
// addresses count as secure, what each status reads, how the updater's
// reports become statuses, and the menu items and alert that follow them.
#include "support/ScriptedUpdater.h"
#include "support/TestEnvironment.h"
#include "support/UpdateBuildSettings.h"
#include "support/UpdateService.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

const QString noFeed = QStringLiteral("Updates are unavailable: no public update feed is configured.");
const QString insecureFeed = QStringLiteral("Updates are unavailable: the update feed must use HTTPS without credentials.");
const QString badKey = QStringLiteral("Updates are unavailable: a valid Ed25519 public key must be bundled.");
const QString unsigned_ = QStringLiteral("Updates are unavailable: signed feed and archive verification must be enabled.");

TEST(UpdateServiceRules, SecureAddressesAreHttpsWithAHostAndNothingElse)
{
    struct Case {
        const char* text;
        bool secure;
    };
    const std::vector<Case> cases{
        {"https://updates.example.org/appcast.xml", true},
        {"HTTPS://updates.example.org/appcast.xml", true},
        {"https://updates.example.org", true},
        {"https://127.0.0.1:8443/feed", true},
        {"http://updates.example.org/appcast.xml", false},
        {"ftp://updates.example.org/appcast.xml", false},
        {"file:///etc/passwd", false},
        {"https:///appcast.xml", false},
        {"https://user@updates.example.org/appcast.xml", false},
        {"https://user:secret@updates.example.org/appcast.xml", false},
        {"https://:secret@updates.example.org/appcast.xml", false},
        {"https://@updates.example.org/appcast.xml", false},
        {"https://updates.example.org/appcast.xml?channel=beta", false},
        {"https://updates.example.org/appcast.xml?", false},
        {"https://updates.example.org/appcast.xml#top", false},
        {"https://updates.example.org/appcast.xml#", false},
        {"https://updates.example.org/app cast.xml", false},
        {" https://updates.example.org/appcast.xml", false},
        {"https://updates.example.org/appcast.xml\n", false},
        {"https://updates.example.org/appcast.xml\t", false},
        {"https://updates.example.org/\vappcast.xml", false},
        {"https://updates.example.org/\fappcast.xml", false},
        {"https://updates.example.org/\rappcast.xml", false},
        {"https://updates.example.org/\u0085appcast.xml", false},
        {"https://updates.example.org/\u2028appcast.xml", false},
        {"https://updates.example.org/\u2029appcast.xml", false},
        {"https://updates.example.org/\u00a0appcast.xml", false},
        {"", false},
        {"updates.example.org/appcast.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UpdateService::isSecureURL(QString::fromUtf8(c.text)), c.secure);
    }
}

TEST(UpdateServiceRules, TheFirstFailingSettingNamesWhyUpdatesCannotRun)
{
    const QVariantMap sound = soundUpdateSettings();
    const auto with = [&sound](const QString& key, const QVariant& value) {
        QVariantMap info = sound;
        if (value.isValid())
            info.insert(key, value);
        else
            info.remove(key);
        return info;
    };
    struct Case {
        const char* name;
        QVariantMap info;
        std::optional<QString> issue;
    };
    const std::vector<Case> cases{
        {"sound", sound, std::nullopt},
        {"nothing at all", {}, noFeed},
        {"no feed", with(UpdateService::feedUrlKey, {}), noFeed},
        {"empty feed", with(UpdateService::feedUrlKey, QString()), noFeed},
        {"feed not text", with(UpdateService::feedUrlKey, 7), noFeed},
        {"plain http feed", with(UpdateService::feedUrlKey, QStringLiteral("http://updates.example.org/a.xml")),
            insecureFeed},
        {"feed with a user", with(UpdateService::feedUrlKey, QStringLiteral("https://me@updates.example.org/a.xml")),
            insecureFeed},
        {"feed with a query", with(UpdateService::feedUrlKey, QStringLiteral("https://updates.example.org/a.xml?x=1")),
            insecureFeed},
        {"feed with a space", with(UpdateService::feedUrlKey, QStringLiteral("https://updates.example.org/a b.xml")),
            insecureFeed},
        // The feed wins over everything after it.
        {"insecure feed, no key", [&] {
             QVariantMap info = with(UpdateService::feedUrlKey, QStringLiteral("http://x.example/a.xml"));
             info.remove(UpdateService::publicKeyKey);
             return info;
         }(), insecureFeed},
        {"no key", with(UpdateService::publicKeyKey, {}), badKey},
        {"key not text", with(UpdateService::publicKeyKey, QByteArray(32, '\x07')), badKey},
        {"key not Base64", with(UpdateService::publicKeyKey, QStringLiteral("not*base64!")), badKey},
        {"key of 31 bytes", with(UpdateService::publicKeyKey, QString::fromLatin1(QByteArray(31, '\x07').toBase64())),
            badKey},
        {"key of 33 bytes", with(UpdateService::publicKeyKey, QString::fromLatin1(QByteArray(33, '\x07').toBase64())),
            badKey},
        {"key of 32 zeros", with(UpdateService::publicKeyKey, QString::fromLatin1(QByteArray(32, '\0').toBase64())),
            badKey},
        {"signed feed off", with(UpdateService::requireSignedFeedKey, false), unsigned_},
        {"signed feed absent", with(UpdateService::requireSignedFeedKey, {}), unsigned_},
        {"signed feed as text", with(UpdateService::requireSignedFeedKey, QStringLiteral("true")), unsigned_},
        {"verification absent", with(UpdateService::verifyBeforeExtractionKey, {}), unsigned_},
        {"verification off", with(UpdateService::verifyBeforeExtractionKey, false), unsigned_},
        {"expiration 1", with(UpdateService::failureExpirationKey, 1), unsigned_},
        {"expiration 0.5", with(UpdateService::failureExpirationKey, 0.5), unsigned_},
        {"expiration absent", with(UpdateService::failureExpirationKey, {}), unsigned_},
        {"expiration as text", with(UpdateService::failureExpirationKey, QStringLiteral("0")), unsigned_},
        {"expiration as Boolean", with(UpdateService::failureExpirationKey, false), unsigned_},
        {"expiration 0.0", with(UpdateService::failureExpirationKey, 0.0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateService::configurationIssue(c.info), c.issue);
    }
}

TEST(UpdateServiceRules, TheBuildValuesReadAsTheirTypesAndEmptyOnesAreLeftOut)
{
    const QString key = QString::fromLatin1(QByteArray(32, '\x07').toBase64());
    const QVariantMap sound = UpdateBuildSettings::read(QStringLiteral("https://updates.example.org/appcast.xml"), key,
                                                        QStringLiteral("ON"), QStringLiteral("true"),
                                                        QStringLiteral("0"));
    EXPECT_EQ(UpdateService::configurationIssue(sound), std::nullopt);
    EXPECT_EQ(sound.value(UpdateService::requireSignedFeedKey).typeId(), QMetaType::Bool);
    EXPECT_EQ(sound.value(UpdateService::failureExpirationKey).typeId(), QMetaType::Double);

    EXPECT_TRUE(UpdateBuildSettings::read({}, {}, {}, {}, {}).isEmpty());
    EXPECT_EQ(UpdateService::configurationIssue(UpdateBuildSettings::read({}, {}, {}, {}, {})), noFeed);
    const QVariantMap maybe = UpdateBuildSettings::read(QStringLiteral("https://updates.example.org/appcast.xml"), key,
                                                        QStringLiteral("maybe"), QStringLiteral("true"),
                                                        QStringLiteral("soon"));
    EXPECT_EQ(UpdateService::configurationIssue(maybe), unsigned_);
    // This build was made without update settings.
    EXPECT_EQ(UpdateService::configurationIssue(UpdateBuildSettings::info()), noFeed);
}

TEST(UpdateServiceRules, EachStatusHasItsLine)
{
    using Status = UpdateService::Status;
    const std::vector<std::pair<Status, QString>> cases{
        {Status::disabled(QStringLiteral("Why not")), QStringLiteral("Why not")},
        {Status::available(QStringLiteral("2.0")), QStringLiteral("PierLane 2.0 is available.")},
        {Status::failed(QStringLiteral("It broke")), QStringLiteral("It broke")},
        {Status::ready(), QStringLiteral("Ready to check for updates.")},
        {Status::checking(), QStringLiteral("Checking for updates…")},
        {Status::upToDate(), QStringLiteral("You're up to date.")},
    };
    for (const auto& [status, line] : cases)
        EXPECT_EQ(UpdateService::message(status), line);
}

TEST(UpdateServiceRules, WithoutSettingsItStaysDisabledAndACheckOnlyShowsTheAlert)
{
    QList<std::pair<QString, QString>> alerts;
    int activations = 0;
    int updatersMade = 0;
    UpdateService::Environment environment;
    environment.makeUpdater = [&updatersMade](UpdaterDelegate&) -> std::unique_ptr<Updater> {
        ++updatersMade;
        return nullptr;
    };
    environment.showAlert = [&alerts](const QString& message, const QString& informative) {
        alerts.append({message, informative});
    };
    environment.activate = [&activations] { ++activations; };
    UpdateService service(std::move(environment));
    EXPECT_EQ(service.statusText(), noFeed);
    EXPECT_EQ(service.status(), UpdateService::Status::disabled(noFeed));
    EXPECT_FALSE(service.canCheckForUpdates());
    EXPECT_EQ(updatersMade, 0);

    QMenu menu;
    service.addMenuItems(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), noFeed);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Check for Updates…"));
    // Nothing to check: the menu's item is disabled beside the reason, and
    // choosing it does nothing.
    EXPECT_FALSE(menu.actions()[1]->isEnabled());
    menu.actions()[1]->trigger();
    pierlane::testsupport::spinFor(20);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(activations, 0);
    // A check asked for all the same only shows the alert.
    service.checkForUpdates();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), std::make_pair(QStringLiteral("Unable to Check for Updates"), noFeed));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(service.statusText(), noFeed);
}

TEST(UpdateServiceRules, AnUpdaterThatCannotStartLeavesTheReason)
{
    UpdateService::Environment environment;
    environment.info = soundUpdateSettings();
    environment.makeUpdater = [](UpdaterDelegate& delegate) {
        return std::make_unique<ScriptedUpdater>(delegate, QStringLiteral("no network stack"));
    };
    UpdateService service(std::move(environment));
    EXPECT_EQ(service.statusText(), QStringLiteral("Updater could not start: no network stack"));
    EXPECT_FALSE(service.canCheckForUpdates());
    // The settings are sound: the menu's item stays, and choosing it says why.
    QMenu menu;
    service.addMenuItems(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(menu.actions()[1]->isEnabled());
}

TEST(UpdateServiceRules, ACheckRunsOnceUntilItsSessionEndsAndTheMenusFollow)
{
    ScriptedUpdater* updater = nullptr;
    const std::unique_ptr<UpdateService> service = scriptedUpdateService(updater);
    ASSERT_TRUE(updater);
    EXPECT_EQ(service->statusText(), QStringLiteral("Ready to check for updates."));
    EXPECT_TRUE(service->canCheckForUpdates());
    EXPECT_EQ(service->feedURLStringForUpdater(), QStringLiteral("https://updates.example.org/appcast.xml"));

    // Two menus, both kept current.
    QMenu first;
    QMenu second;
    service->addMenuItems(&first);
    service->addMenuItems(&second);

    service->checkForUpdates();
    EXPECT_EQ(updater->checks, 1);
    EXPECT_EQ(service->statusText(), QStringLiteral("Checking for updates…"));
    EXPECT_TRUE(service->isChecking());
    EXPECT_FALSE(service->canCheckForUpdates());
    for (QMenu* menu : {&first, &second}) {
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Checking for updates…"));
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Checking for Updates…"));
        EXPECT_FALSE(menu->actions()[1]->isEnabled());
    }
    // A second request during the session does nothing.
    service->checkForUpdates();
    EXPECT_EQ(updater->checks, 1);

    AppcastItem item;
    item.displayVersionString = QStringLiteral("2.0");
    updater->delegate().updaterDidFindValidUpdate(item);
    EXPECT_EQ(service->statusText(), QStringLiteral("PierLane 2.0 is available."));
    // The cycle ends without error: the status stays available.
    updater->finish();
    EXPECT_EQ(service->statusText(), QStringLiteral("PierLane 2.0 is available."));
    EXPECT_FALSE(service->isChecking());
    EXPECT_TRUE(service->canCheckForUpdates());
    for (QMenu* menu : {&first, &second}) {
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("PierLane 2.0 is available."));
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Check for Updates…"));
        EXPECT_TRUE(menu->actions()[1]->isEnabled());
    }

    // A cycle that ends without error while checking is ready again.
    service->checkForUpdates();
    EXPECT_EQ(updater->checks, 2);
    updater->finish();
    EXPECT_EQ(service->statusText(), QStringLiteral("Ready to check for updates."));
}

TEST(UpdateServiceRules, TheUpdatersErrorsBecomeStatuses)
{
    const QString domain = UpdaterError::updaterDomain;
    struct Case {
        const char* name;
        UpdaterError error;
        QString line;
    };
    const std::vector<Case> cases{
        {"no update", {domain, 1001, QStringLiteral("nothing")}, QStringLiteral("You're up to date.")},
        {"cancelled", {domain, 4007, QStringLiteral("cancelled")}, QStringLiteral("Ready to check for updates.")},
        {"no download", {domain, 1002, QStringLiteral("refused")},
            QStringLiteral("The public update feed could not be downloaded. Check your connection and try again.")},
        {"bad signature", {domain, UpdaterError::signatureError, QStringLiteral("The update feed's signature is not valid.")},
            QStringLiteral("Update check failed: The update feed's signature is not valid.")},
        {"another domain's 1001", {QStringLiteral("Elsewhere"), 1001, QStringLiteral("Odd")},
            QStringLiteral("Update check failed: Odd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int report = 0; report < 3; ++report) {
            ScriptedUpdater* updater = nullptr;
            const std::unique_ptr<UpdateService> service = scriptedUpdateService(updater);
            service->checkForUpdates();
            if (report == 0)
                updater->delegate().updaterDidNotFindUpdate(c.error);
            else if (report == 1)
                updater->delegate().updaterDidAbortWithError(c.error);
            updater->finish(c.error);
            EXPECT_EQ(service->statusText(), c.line);
        }
    }
}

TEST(UpdateServiceRules, OnlySecureAddressesAreOpenedOrTheirNotesShown)
{
    ScriptedUpdater* updater = nullptr;
    const std::unique_ptr<UpdateService> service = scriptedUpdateService(updater);
    struct Case {
        const char* address;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"https://downloads.example.org/PierLane-2.0.tar.gz", true},
        {"http://downloads.example.org/PierLane-2.0.tar.gz", false},
        {"https://me:pw@downloads.example.org/PierLane-2.0.tar.gz", false},
        {"https://downloads.example.org/PierLane-2.0.tar.gz?token=1", false},
        {"", false},
    };
    const UpdaterError refusal{QStringLiteral("PierLane.Updates"), 1,
                               QStringLiteral("The update download must use HTTPS without credentials.")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        AppcastItem item;
        item.fileURL = QUrl(QString::fromUtf8(c.address));
        item.releaseNotesURL = QUrl(QString::fromUtf8(c.address));
        EXPECT_EQ(service->updaterShouldProceedWithUpdate(item),
                  c.allowed ? std::nullopt : std::optional<UpdaterError>(refusal));
        EXPECT_EQ(service->updaterShouldDownloadReleaseNotesForUpdate(item), c.allowed);
    }
}

} // namespace
