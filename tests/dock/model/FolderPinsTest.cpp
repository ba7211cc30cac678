/*
 * Checks how folder widgets are tied to real folders through stored bookmarks. `sync` resolves the
 * bookmark of each folder widget against the disk and keeps URL, bookmark and shown name under the
 * widget's id; opening and revealing work on those pins and check the folder again first. Choosing
 * a folder makes a new pin and hands its bookmark to the caller. The tests use real folders, while
 * the opener, the file reveal and the chooser are replaced by recorders.
 */
#include "dock/model/FolderPins.h"

#include "platform/FolderBookmark.h"
#include "platform/memory/MemoryFileReveal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;

namespace {

// A fresh temporary folder holding the folders the pins point at; every
// change to the file system in these tests happens inside it.
class FolderPinsFixture : public ::testing::Test {
protected:
    // Without a usable temporary folder the test body is not run, so no path is built on an
    // invalid root.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Records the URL and reports success, so no file manager starts.
        pins.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        pins.fileReveal = &revealer;
    }

    QString makeFolder(const QString& name)
    {
        const QString path = m_root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Each call makes a new widget with an id of its own, and the pins are looked up by that id.
    static DockWidget folderWidget(const std::optional<QByteArray>& bookmark, const std::optional<QString>& name = {})
    {
        DockWidget widget = DockWidget::create(WidgetKind::folder);
        widget.folderBookmark = bookmark;
        widget.folderName = name;
        return widget;
    }

    // A bookmark that cannot be made is recorded as a failure, and an empty array is returned so
    // that the missing value is not dereferenced.
    static QByteArray bookmarkOf(const QString& path)
    {
        const std::optional<FolderBookmark> bookmark = FolderBookmark::make(path);
        EXPECT_TRUE(bookmark.has_value()) << path.toStdString();
        return bookmark ? bookmark->toData() : QByteArray();
    }

    // Puts another folder at `path`: made before the old one goes, so the
    // two can never share an inode number.
    void replaceWithOtherFolder(const QString& path)
    {
        const QString other = makeFolder(QStringLiteral("replacement"));
        ASSERT_TRUE(QDir(path).removeRecursively());
        ASSERT_TRUE(QDir().rename(other, path));
    }

    // The path goes on existing but is no longer a folder, so a check for mere existence would not
    // notice.
    void replaceWithFile(const QString& path)
    {
        ASSERT_TRUE(QDir(path).removeRecursively());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }

    QTemporaryDir m_root;
    FolderPins pins;
    MemoryFileReveal revealer;
    QList<QUrl> opened;
};

// What happens to a folder after its bookmark was made.
enum class FolderChange { none, deleted, otherFolder, file, unreadable };

} // namespace

// A bookmark stands for one particular folder and not for whatever is found at its path, so
// another folder under the same name does not count.
TEST_F(FolderPinsFixture, SyncResolvesEachBookmarkAgainstTheFolderOnDisk)
{
    struct Case {
        const char* name;
        FolderChange change;
        bool pinned;
    };
    const std::vector<Case> cases{
        {"present", FolderChange::none, true},
        {"deleted", FolderChange::deleted, false},
        {"replaced by another folder", FolderChange::otherFolder, false},
        {"replaced by a file", FolderChange::file, false},
        // Reading the folder is the file manager's business; it is still
        // the folder that was chosen.
        {"unreadable", FolderChange::unreadable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderPins fresh;
        // The number of the change is part of the name, `Projects-0` to `Projects-4`, so no case
        // meets what an earlier one left behind.
        const QString path = makeFolder(QStringLiteral("Projects-%1").arg(int(c.change)));
        // The bookmark has to be made before the change below, since it records the folder as it
        // was chosen.
        const DockWidget widget = folderWidget(bookmarkOf(path), QStringLiteral("Projects"));
        switch (c.change) {
        case FolderChange::none:
            break;
        case FolderChange::deleted:
            ASSERT_TRUE(QDir(path).removeRecursively());
            break;
        case FolderChange::otherFolder:
            replaceWithOtherFolder(path);
            break;
        case FolderChange::file:
            replaceWithFile(path);
            break;
        case FolderChange::unreadable:
            // Mode 0 forbids listing and entering the folder. Asking for its identity needs only
            // search permission on its parents, so the bookmark can still be matched.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
            break;
        }
        fresh.sync({widget});
        EXPECT_EQ(fresh.urls().contains(widget.id), c.pinned);
        // The request to choose again takes the place of the stored name, so `Projects` is not
        // shown for a folder that is gone.
        EXPECT_EQ(fresh.names().value(widget.id), c.pinned ? QStringLiteral("Projects") : FolderPins::chooseAgainName);
        if (c.pinned) {
            EXPECT_EQ(fresh.urls().value(widget.id), QUrl::fromLocalFile(path));
            EXPECT_EQ(fresh.bookmarks().value(widget.id), *widget.folderBookmark);
        } else {
            // A bookmark that fails to resolve is not held on to either.
            EXPECT_FALSE(fresh.bookmarks().contains(widget.id));
        }
        ::chmod(QFile::encodeName(path).constData(), 0700);
        // One of the two calls does the work, depending on whether the path is now a file or a
        // folder, so their results are not checked.
        QFile::remove(path);
        QDir(path).removeRecursively();
    }
}

TEST_F(FolderPinsFixture, NamesOfWidgetsWithoutAUsableBookmark)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> bookmark;
        std::optional<QString> folderName;
        QString shown;
    };
    // A widget with no bookmark is merely unset and may show its stored name. One whose bookmark
    // is there but unusable asks for a new choice, even with `Notes` stored. A relative path in an
    // otherwise well-formed bookmark counts as unusable.
    const std::vector<Case> cases{
        {"no bookmark, no name", std::nullopt, std::nullopt, QStringLiteral("Choose folder")},
        {"no bookmark, stored name", std::nullopt, QStringLiteral("Notes"), QStringLiteral("Notes")},
        {"not a bookmark", QByteArray("bookmark-data"), QStringLiteral("Notes"), QStringLiteral("Choose folder again")},
        {"relative path", FolderBookmark{QStringLiteral("rel/dir"), 1, 2}.toData(), std::nullopt,
         QStringLiteral("Choose folder again")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DockWidget widget = folderWidget(c.bookmark, c.folderName);
        pins.sync({widget});
        EXPECT_FALSE(pins.urls().contains(widget.id));
        EXPECT_EQ(pins.names().value(widget.id), c.shown);
    }
}

// One set of pins goes through several syncs in a row, so each step starts from what the last one
// left. The list passed in is complete: a widget missing from it is one that has gone.
TEST_F(FolderPinsFixture, PinsFollowTheWidgetsOfEachSync)
{
    const QString first = makeFolder(QStringLiteral("First"));
    const QString second = makeFolder(QStringLiteral("Second"));
    DockWidget a = folderWidget(bookmarkOf(first));
    const DockWidget b = folderWidget(bookmarkOf(second));
    DockWidget notFolder = DockWidget::create(WidgetKind::calendar);
    // The bookmark is a good one, so leaving this widget out can only be due to its kind.
    notFolder.folderBookmark = bookmarkOf(first);

    pins.sync({a, notFolder, b});
    EXPECT_EQ(pins.urls().keys().size(), 2);
    EXPECT_FALSE(pins.urls().contains(notFolder.id));
    EXPECT_EQ(pins.names().value(a.id), QStringLiteral("First")); // last path component without a stored name

    // Unchanged bookmarks keep their pins; a stored name replaces the shown one.
    a.folderName = QStringLiteral("Renamed");
    pins.sync({a, b});
    EXPECT_EQ(pins.names().value(a.id), QStringLiteral("Renamed"));
    EXPECT_EQ(pins.urls().value(a.id), QUrl::fromLocalFile(first));

    // Another folder replaces the pin.
    a.folderBookmark = bookmarkOf(second);
    pins.sync({a, b});
    // `a` and `b` now point at the same folder, which is allowed because pins are kept by widget
    // and not by path.
    EXPECT_EQ(pins.urls().value(a.id), QUrl::fromLocalFile(second));
    EXPECT_EQ(pins.bookmarks().value(a.id), *a.folderBookmark);

    // A widget that left the bar loses its pin; an empty list drops all.
    pins.sync({b});
    EXPECT_FALSE(pins.urls().contains(a.id));
    EXPECT_FALSE(pins.names().contains(a.id));
    EXPECT_TRUE(pins.urls().contains(b.id));
    pins.sync({});
    EXPECT_TRUE(pins.urls().isEmpty());
    EXPECT_TRUE(pins.bookmarks().isEmpty());
}

// Drops the pins without a sync; the widgets and their folders stay as they are.
TEST_F(FolderPinsFixture, ReleaseAllDropsEveryPin)
{
    const DockWidget a = folderWidget(bookmarkOf(makeFolder(QStringLiteral("A"))));
    const DockWidget b = folderWidget(bookmarkOf(makeFolder(QStringLiteral("B"))));
    pins.sync({a, b});
    ASSERT_EQ(pins.urls().size(), 2);
    pins.releaseAll();
    EXPECT_TRUE(pins.urls().isEmpty());
    EXPECT_TRUE(pins.bookmarks().isEmpty());
}

// The folder and its bookmark are real, so it is preview mode alone that keeps `sync` from pinning
// and `choose` from asking.
TEST_F(FolderPinsFixture, PreviewPinsNothingAndShowsNoChooser)
{
    FolderPins preview(true);
    bool asked = false;
    preview.folderChooser = [&](const QUuid&, std::function<void(std::optional<QString>)>) { asked = true; };
    const DockWidget widget = folderWidget(bookmarkOf(makeFolder(QStringLiteral("P"))));
    preview.sync({widget});
    preview.choose(widget.id, [](QByteArray, QString) {});
    EXPECT_TRUE(preview.urls().isEmpty());
    EXPECT_TRUE(preview.names().isEmpty());
    EXPECT_FALSE(asked);
    // A sync in a preview is not counted, as it returns without doing the work.
    EXPECT_EQ(preview.syncCount(), 0);
}

TEST_F(FolderPinsFixture, OpenAndRevealHandOverAPinnedFolder)
{
    const QString path = makeFolder(QStringLiteral("Work"));
    const DockWidget widget = folderWidget(bookmarkOf(path));
    pins.sync({widget});
    pins.open(widget.id);
    pins.reveal(widget.id);
    // Each call reaches its own recorder once: opening hands over a URL, revealing a local path.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(path)}));
    EXPECT_EQ(revealer.revealed(), (QStringList{path}));
    EXPECT_TRUE(pins.status().isEmpty());

    // Nothing pinned: nothing happens.
    pins.open(QUuid::createUuid());
    pins.reveal(QUuid::createUuid());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(revealer.revealed().size(), 1);
}

// A pin may be out of date by the time it is used. Opening and revealing therefore compare the
// folder with its bookmark again, and on a mismatch hand nothing over, drop the pin and say so in
// the status.
TEST_F(FolderPinsFixture, OpenAndRevealRefuseAFolderChangedSinceTheSync)
{
    struct Case {
        const char* name;
        FolderChange change;
        bool reveal;
    };
    const std::vector<Case> cases{
        {"open, replaced by a file", FolderChange::file, false},
        {"reveal, replaced by a file", FolderChange::file, true},
        {"open, deleted", FolderChange::deleted, false},
        {"reveal, replaced by another folder", FolderChange::otherFolder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderPins fresh;
        QList<QUrl> freshOpened;
        MemoryFileReveal freshRevealer;
        fresh.openUrl = [&](const QUrl& url) {
            freshOpened.append(url);
            return true;
        };
        fresh.fileReveal = &freshRevealer;
        const QString path = makeFolder(QStringLiteral("Gone"));
        const DockWidget widget = folderWidget(bookmarkOf(path), QStringLiteral("Gone"));
        fresh.sync({widget});
        // The pin must be in place before the folder changes; otherwise the refusal below would
        // prove no more than that nothing was pinned.
        ASSERT_TRUE(fresh.urls().contains(widget.id));

        if (c.change == FolderChange::file) {
            replaceWithFile(path);
        } else if (c.change == FolderChange::deleted) {
            ASSERT_TRUE(QDir(path).removeRecursively());
        } else {
            replaceWithOtherFolder(path);
        }

        c.reveal ? fresh.reveal(widget.id) : fresh.open(widget.id);
        EXPECT_TRUE(freshOpened.isEmpty());
        EXPECT_TRUE(freshRevealer.revealed().isEmpty());
        EXPECT_FALSE(fresh.urls().contains(widget.id));
        // The widget goes straight to asking for a new choice, with no further sync needed.
        EXPECT_EQ(fresh.names().value(widget.id), FolderPins::chooseAgainName);
        EXPECT_TRUE(fresh.status().contains(QStringLiteral("Gone"))) << fresh.status().toStdString();
        // All cases use the path `Gone`, so whatever stands there now must go before the next
        // round makes the folder again.
        QFile::remove(path);
        QDir(path).removeRecursively();
    }
}

// The answer of the chooser is checked before it is used: a path that is not an existing folder is
// treated like a cancelled choice, with no pin and no report.
TEST_F(FolderPinsFixture, ChoosingAFolderPinsItAndReportsItsBookmark)
{
    const QString path = makeFolder(QStringLiteral("Chosen"));
    const QString file = m_root.filePath(QStringLiteral("plain.txt"));
    {
        QFile plain(file);
        // Opening for writing creates an empty file, and the end of the block closes it.
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        std::optional<QString> answer;
        bool updated;
    };
    const std::vector<Case> cases{
        {"folder", path, true},
        {"cancelled", std::nullopt, false},
        {"a file", file, false},
        {"gone", m_root.filePath(QStringLiteral("missing")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderPins fresh;
        const QUuid id = QUuid::createUuid();
        std::optional<QUuid> asked;
        fresh.folderChooser = [&](const QUuid& widgetID, std::function<void(std::optional<QString>)> answer) {
            asked = widgetID;
            // The answer comes during the call itself, so the result of `choose` can be checked on
            // the next lines without an event loop.
            answer(c.answer);
        };
        std::optional<std::pair<QByteArray, QString>> update;
        fresh.choose(id, [&](QByteArray bookmark, QString name) { update = std::make_pair(bookmark, name); });
        // The chooser is asked in all four cases and is told which widget the folder is for.
        EXPECT_EQ(asked, std::optional<QUuid>(id));
        EXPECT_EQ(update.has_value(), c.updated);
        EXPECT_EQ(fresh.urls().contains(id), c.updated);
        if (!update)
            continue;
        EXPECT_EQ(update->second, QStringLiteral("Chosen"));
        // The reported bytes are decoded and compared with a bookmark freshly made for the path,
        // which shows that they can be stored and read back.
        EXPECT_EQ(FolderBookmark::fromData(update->first), FolderBookmark::make(path));
        EXPECT_EQ(fresh.names().value(id), QStringLiteral("Chosen"));

        // The store's sync that follows finds the same bookmark already held.
        DockWidget widget = folderWidget(update->first, update->second);
        // The widget came with an id of its own. Without the chosen one, `sync` would see a
        // different widget and drop the pin just made.
        widget.id = id;
        fresh.sync({widget});
        EXPECT_EQ(fresh.urls().value(id), QUrl::fromLocalFile(path));
    }
}
