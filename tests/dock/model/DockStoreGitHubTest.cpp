// The store hands the GitHub feed its own user defaults and data folder.

#include "dock/model/DockStoreTestFixture.h"

#include "platform/DataFolder.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "widgets/personal/GitHubService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// These tests check that a store built by makeStore() gives its GitHub service the store's own
// defaults for the account and the data folder for the cache. The fixture points DataFolder at
// documentFolder() before each test and clears that override afterwards, so the global setting
// does not leak into later tests. Defaults and cache file are written before makeStore(), because
// the assertions look at the store straight after it is built.
class DockStoreGitHubFixture : public DockStoreFixture {
protected:
    void SetUp() override { DataFolder::setOverride(documentFolder()); }
    void TearDown() override { DataFolder::clearOverride(); }
};

} // namespace

TEST_F(DockStoreGitHubFixture, AccountComesFromTheStoreDefaults)
{
    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("store-octo"));
    defaults.setValue(QStringLiteral("githubUseCLI"), true);
    auto store = makeStore();
    EXPECT_EQ(store->github()->username(), QStringLiteral("store-octo"));
    EXPECT_TRUE(store->github()->usesCLI());
    // The user's defaults file was never consulted for the account.
    const SettingsUserDefaults userFile;
    EXPECT_FALSE(userFile.stringValue(QStringLiteral("githubUsername")).has_value());
}

TEST_F(DockStoreGitHubFixture, CalendarCacheLivesInTheDataFolder)
{
    EXPECT_EQ(makeStore()->github()->cacheFile(), documentFolder() + QStringLiteral("/github-activity.json"));

    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("store-octo"));
    // QFile::open does not create missing directories, so the folder has to exist before the cache
    // is written.
    QDir().mkpath(documentFolder());
    QFile cache(documentFolder() + QStringLiteral("/github-activity.json"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    const QList<ContributionDay> days{{QStringLiteral("2026-01-01"), 4}, {QStringLiteral("2026-01-02"), 0}};
    // The total of 4 matches the two days, 4 + 0, and the timestamp lies one minute in the past.
    cache.write(GitHubService::encodeSnapshot(QStringLiteral("store-octo"), days, 4,
                                              QDateTime::currentDateTimeUtc().addSecs(-60)));
    cache.close();

    auto store = makeStore();
    EXPECT_EQ(store->github()->days(), days);
    EXPECT_EQ(store->github()->total(), 4);
}

TEST_F(DockStoreGitHubFixture, NoDataFolderMeansNoCache)
{
    // An override holding nullopt stands for having no data folder, which differs from clearing
    // the override; the cache path must then be empty.
    DataFolder::setOverride(std::nullopt);
    EXPECT_TRUE(makeStore()->github()->cacheFile().isEmpty());
}
