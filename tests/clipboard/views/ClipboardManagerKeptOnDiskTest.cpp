// While nothing is saved on disk the history screen never claims otherwise:
// once a status that said so is replaced by none (a page-preview fetch clears
// it), the status line shows why the history is not kept, not the summary
// "Saved on this computer".

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/views/ClipboardManagerView.h"
#include "clipboard/views/ClipboardViewsHarness.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace kept_test {

const QString saveFailedText = QStringLiteral("History is available until quit; local saving failed.");

// Saves can no longer replace the history file: a folder stands in its place.
bool blockSaving(const QString& folder)
{
    const QString file = ClipboardManagerCache(folder).filePath();
    return QFile::remove(file) && QDir().mkpath(file + QStringLiteral("/in-the-way"));
}

} // namespace kept_test

using namespace kept_test;

TEST(ClipboardManagerKeptOnDisk, TheStatusLineSaysWhyNothingIsSavedInsteadOfTheSummary)
{
    const ClipboardManagerItem link = linkClip(QStringLiteral("https://example.com/story"), 3);
    ClipboardViewsHarness harness({link, textClip(QStringLiteral("gone soon"), 5)});
    ClipboardManagerService& service = *harness.service;
    ClipboardManagerView view(service, std::nullopt);
    ASSERT_TRUE(service.keptOnDisk());
    EXPECT_EQ(view.statusLine()->text(), QStringLiteral("Saved on this computer · 2 of 50 clips"));

    ASSERT_TRUE(blockSaving(harness.folder));
    service.remove(service.items().last().id);
    ASSERT_TRUE(waitUntil([&] { return !service.keptOnDisk(); }));
    EXPECT_EQ(service.notKeptText(), saveFailedText);
    EXPECT_EQ(view.statusLine()->text(), saveFailedText);

    // A page-preview fetch clears the status: the line still tells the truth.
    service.select(link.id);
    service.requestPreview(link.id);
    ASSERT_EQ(service.fetchingID(), link.id);
    ASSERT_FALSE(service.status());
    EXPECT_EQ(view.statusLine()->text(), saveFailedText);
    harness.finishFetch();
    ASSERT_TRUE(waitUntil([&] { return !service.fetchingID(); }));

    // Once a save succeeds again, the summary returns as soon as no status is set.
    const QString file = ClipboardManagerCache(harness.folder).filePath();
    ASSERT_TRUE(QDir(file).removeRecursively());
    service.setHistoryCap(25);
    ASSERT_TRUE(waitUntil([&] { return service.keptOnDisk(); }));
    service.select(link.id);
    service.requestPreview(link.id);
    ASSERT_FALSE(service.status());
    EXPECT_EQ(view.statusLine()->text(), QStringLiteral("Saved on this computer · 1 of 25 clips"));
}

TEST(ClipboardManagerKeptOnDisk, ANewerVersionsHistoryIsNotClaimedAsSaved)
{
    ClipboardViewsHarness harness({textClip(QStringLiteral("old"), 4)});
    ASSERT_TRUE(harness.service->keptOnDisk());
    // A later start of the program finds a history written by a newer version.
    harness.service.reset();
    const QString file = ClipboardManagerCache(harness.folder).filePath();
    ASSERT_TRUE(writeBytes(file, archiveBytes(qlonglong(99), QVariantList{})));
    ClipboardManagerServiceEnvironment env;
    env.defaults = &harness.defaults;
    env.cache = std::make_shared<ClipboardManagerCache>(harness.folder);
    env.pasteboard = &harness.pasteboard;
    env.executable = QStringLiteral("/nonexistent/pierlane");
    ClipboardManagerService service(std::move(env));
    service.open();
    ASSERT_TRUE(waitUntil([&] { return service.loaded() && !service.loading(); }));
    EXPECT_FALSE(service.keptOnDisk());
    ASSERT_TRUE(service.notKeptText());
    EXPECT_TRUE(service.notKeptText()->contains(QStringLiteral("newer version")));
    ClipboardManagerView view(service, std::nullopt);
    EXPECT_EQ(view.statusLine()->text(), *service.notKeptText());
}
