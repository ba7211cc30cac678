/*
 * Drops lists of URLs on a store and checks what lands on the shelf and what is turned away. Each
 * case makes a fresh store, wraps the URLs in MIME data, calls FileShelfDrop::receive and compares
 * the returned lists with the shelf the store reports afterwards. Refusal works on two levels: a
 * single bad item is named in the refused list, while a drop that is empty, too large or not
 * allowed is refused whole with both lists empty. The URLs point into a temporary folder that has
 * to outlive the drops made from it.
 */
#include "tools/FileShelfDrop.h"

#include "dock/model/DockSurfacePreferences.h"
#include "dock/model/ProfileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Real files and a folder in a private folder, so that the drop's own
// checks of what is behind each path run for real.
struct DropFolder {
    DropFolder()
    {
        for (const char* name : {"a.pdf", "b.png", "c.txt"}) {
            // The QFile goes out of scope at the end of each pass, which flushes and closes it, so
            // the files are complete on disk before a test uses them.
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    }
    // Builds the URL without looking at the disk, so "gone.pdf" gives a well-formed local URL with
    // nothing behind it.
    QUrl url(const char* name) const { return QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(name))); }

    QTemporaryDir dir;
};

// The caller owns the returned object; the tests put it in a unique_ptr at once.
QMimeData* mime(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

} // namespace

TEST(FileShelfDrop, KeepsLocalFilesAtOnceAndNamesWhatItLeftOut)
{
    DropFolder files;
    const QUrl remote(QStringLiteral("https://example.com/report.pdf"));
    // The scheme is file but the host is not empty. QUrl::isLocalFile() is true for such a URL
    // too, so only a look at the host tells it from a file on this machine.
    const QUrl otherHost(QStringLiteral("file://fileserver/share/report.pdf"));
    const QUrl missing = files.url("gone.pdf");
    const QUrl folder = files.url("folder");
    struct Case {
        const char* name;
        QList<QUrl> dropped;
        bool taken;
        QList<QUrl> kept;
        QList<QUrl> refused;
        // The shelf afterwards, newest first; it starts with c.txt on it.
        QList<QUrl> shelf;
    };
    const std::vector<Case> cases{
        {"one file", {files.url("a.pdf")}, true, {files.url("a.pdf")}, {}, {files.url("a.pdf"), files.url("c.txt")}},
        {"two files in drop order",
         {files.url("a.pdf"), files.url("b.png")},
         true,
         {files.url("a.pdf"), files.url("b.png")},
         {},
         {files.url("a.pdf"), files.url("b.png"), files.url("c.txt")}},
        {"a file already there moves to the front",
         {files.url("c.txt")}, true, {files.url("c.txt")}, {}, {files.url("c.txt")}},
        {"only a folder", {folder}, false, {}, {folder}, {files.url("c.txt")}},
        {"only a web address", {remote}, false, {}, {remote}, {files.url("c.txt")}},
        {"only another machine's file", {otherHost}, false, {}, {otherHost}, {files.url("c.txt")}},
        {"only a path with nothing behind it", {missing}, false, {}, {missing}, {files.url("c.txt")}},
        {"mixed: the good one is kept, the rest named in order",
         {folder, files.url("b.png"), remote, missing},
         true,
         {files.url("b.png")},
         {folder, remote, missing},
         {files.url("b.png"), files.url("c.txt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::StoreHarness harness;
        DockStore& store = harness.make();
        // Without this precondition the refused cases could pass merely because the store takes no
        // drops at all.
        ASSERT_TRUE(store.acceptsShelfDrops(FileShelfOrigin::dock));
        store.setShelf({files.url("c.txt")});
        // Set after the shelf is filled, so that whatever filling it does to the flag cannot be
        // mistaken for the effect of the drop.
        store.setShelfIndicatorDismissed(true);
        std::unique_ptr<QMimeData> data(mime(c.dropped));
        const FileShelfDropResult result = FileShelfDrop::receive(*data, store);
        EXPECT_EQ(result.taken, c.taken);
        EXPECT_EQ(result.kept, c.kept);
        EXPECT_EQ(result.refused, c.refused);
        // Nothing waits for later: the shelf is final when the drop is answered.
        EXPECT_EQ(store.shelf(), c.shelf);
        // A taken drop announces the shelf again; a refused one leaves it be.
        EXPECT_EQ(store.shelfIndicatorDismissed(), !c.taken);
    }
}

TEST(FileShelfDrop, RefusesTheWholeDropBeforeLookingAtItsItems)
{
    DropFolder files;
    // The same file thirteen times: the limit counts the items dropped, not the different files
    // among them.
    QList<QUrl> thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.append(files.url("a.pdf"));
    QList<QUrl> twelve = thirteen.mid(0, 12);
    struct Case {
        const char* name;
        QList<QUrl> dropped;
        bool dockEnabled;
        bool taken;
    };
    const std::vector<Case> cases{
        {"no items", {}, true, false},
        {"thirteen items", thirteen, true, false},
        {"twelve items", twelve, true, true},
        {"the dock is off", {files.url("a.pdf")}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::StoreHarness harness;
        DockStore& store = harness.make();
        store.surfacePreferences()->setDockEnabled(c.dockEnabled);
        std::unique_ptr<QMimeData> data(mime(c.dropped));
        const FileShelfDropResult result = FileShelfDrop::receive(*data, store);
        EXPECT_EQ(result.taken, c.taken);
        if (!c.taken) {
            EXPECT_TRUE(result.kept.isEmpty());
            EXPECT_TRUE(result.refused.isEmpty()) << "a drop refused whole names no item";
            EXPECT_TRUE(store.shelf().isEmpty());
        } else {
            // Twelve copies of one URL end as a single shelf entry. c.txt is absent because this
            // test puts nothing on the shelf first.
            EXPECT_EQ(store.shelf(), QList<QUrl>{files.url("a.pdf")});
        }
    }

    // A preview store takes nothing.
    testsupport::StoreHarness preview;
    DockStore& previewStore = preview.make(true);
    std::unique_ptr<QMimeData> data(mime({files.url("a.pdf")}));
    EXPECT_FALSE(FileShelfDrop::receive(*data, previewStore).taken);
    EXPECT_TRUE(previewStore.shelf().isEmpty());
}

TEST(FileShelfDrop, OffersFilesOnlyWithURLs)
{
    QMimeData text;
    // Text that reads like a path is still only text; it carries no URL.
    text.setText(QStringLiteral("/tmp/a.pdf"));
    EXPECT_FALSE(FileShelfDrop::offersFiles(text));
    // The test does not create this file, so the answer rests on the URL being present, not on
    // what is behind it.
    std::unique_ptr<QMimeData> urls(mime({QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"))}));
    EXPECT_TRUE(FileShelfDrop::offersFiles(*urls));
}
