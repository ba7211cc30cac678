// The folder widget's face: its two lines and menu in each state, and the
// menu's actions reaching the folder pins and the store.
#include "widgets/FolderWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/FolderPins.h"
#include "platform/FolderBookmark.h"
#include "platform/memory/MemoryFileReveal.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class FolderWidgetTest : public DockStoreFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.isValid());
        store = makeStore();
        FolderPins* pins = store->folders();
        // Returning true reports the URL as opened, so the pins take the success path while
        // nothing is launched.
        pins->openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        pins->fileReveal = &revealer;
    }

    QString makeFolder(const QString& name)
    {
        const QString path = folders.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Texts come back in menu order, so comparing the list checks the order of the items too. A
    // separator would show up as an empty string.
    static QStringList menuTitles(QMenu& menu)
    {
        QStringList titles;
        for (QAction* action : menu.actions())
            titles.append(action->text());
        return titles;
    }

    // Triggers the first action whose text matches exactly, including the ellipsis character. A
    // title that is not there records a failure but does not stop the test, so later checks still
    // run.
    static void trigger(QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << title.toStdString();
    }

    QTemporaryDir folders{privateRoot() + QStringLiteral("/folder-widget-XXXXXX")};
    std::unique_ptr<DockStore> store;
    MemoryFileReveal revealer;
    QList<QUrl> opened;
};

// noFolder has neither bookmark nor name, storedName has a name without a bookmark, pinned has
// both, and unresolvable has both but its directory is deleted before the pins see it.
enum class FolderFaceState { noFolder, storedName, pinned, unresolvable };

} // namespace

TEST_F(FolderWidgetTest, LinesAndMenuFollowThePin)
{
    struct Case {
        const char* name;
        FolderFaceState state;
        QString first;
        QString second;
        QStringList items;
    };
    // Shared by the pinned and the gone case: the menu follows the presence of a bookmark, not
    // whether the folder can still be found.
    const QStringList pinnedItems{QStringLiteral("Open"), QStringLiteral("Show in Folder"),
                                  QStringLiteral("Replace folder\u2026")};
    const std::vector<Case> cases{
        {"no folder", FolderFaceState::noFolder, QStringLiteral("Choose folder"), QStringLiteral("Any folder"),
         {QStringLiteral("Choose folder\u2026")}},
        {"stored name only", FolderFaceState::storedName, QStringLiteral("Notes"), QStringLiteral("Any folder"),
         {QStringLiteral("Choose folder\u2026")}},
        {"pinned", FolderFaceState::pinned, QStringLiteral("Projects"), QStringLiteral("Open in the file manager"), pinnedItems},
        {"gone", FolderFaceState::unresolvable, QStringLiteral("Choose folder again"),
         QStringLiteral("Open in the file manager"), pinnedItems},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockWidget widget = DockWidget::create(WidgetKind::folder);
        if (c.state == FolderFaceState::storedName)
            widget.folderName = QStringLiteral("Notes");
        if (c.state == FolderFaceState::pinned || c.state == FolderFaceState::unresolvable) {
            // The state's number keeps the directories of two cases apart: pinned gives
            // Projects-2, unresolvable Projects-3. It also makes the directory name differ from
            // the stored name "Projects", so the expected first line shows that the stored name is
            // used.
            const QString path = makeFolder(QStringLiteral("Projects-%1").arg(int(c.state)));
            // The bookmark is taken while the directory exists. The gone case deletes it only
            // afterwards, which leaves valid bookmark data that leads nowhere.
            widget.folderBookmark = FolderBookmark::make(path)->toData();
            widget.folderName = QStringLiteral("Projects");
            if (c.state == FolderFaceState::unresolvable) {
                ASSERT_TRUE(QDir(path).removeRecursively());
            }
        }
        // The pins must know the widget before the face is built. Without this call the gone case
        // would still show its stored name, as the next test demonstrates.
        store->folders()->sync({widget});
        FolderWidget face(*store, widget, {80, 200});
        EXPECT_EQ(face.name(), c.first);
        EXPECT_EQ(face.caption(), c.second);
        EXPECT_EQ(face.accessibleName(), c.first);
        std::unique_ptr<QMenu> menu = face.makeMenu();
        EXPECT_EQ(menuTitles(*menu), c.items);
    }
}

TEST_F(FolderWidgetTest, BeforeTheFirstSyncAPinnedWidgetShowsItsStoredName)
{
    // No sync() here. The directory is called Archive and the stored name is "Old archive", so the
    // result tells which of the two the face fell back on.
    DockWidget widget = DockWidget::create(WidgetKind::folder);
    widget.folderBookmark = FolderBookmark::make(makeFolder(QStringLiteral("Archive")))->toData();
    widget.folderName = QStringLiteral("Old archive");
    FolderWidget face(*store, widget, {80, 200});
    EXPECT_EQ(face.name(), QStringLiteral("Old archive"));
}

TEST_F(FolderWidgetTest, OpenAndRevealReachThePinnedFolderOnly)
{
    const QString path = makeFolder(QStringLiteral("Work"));
    DockWidget widget = DockWidget::create(WidgetKind::folder);
    widget.folderBookmark = FolderBookmark::make(path)->toData();
    store->folders()->sync({widget});
    FolderWidget face(*store, widget, {80, 200});

    // This one menu is also used after the folder has been replaced, so its actions have to look
    // at the folder when triggered, not when the menu was built.
    std::unique_ptr<QMenu> menu = face.makeMenu();
    trigger(*menu, QStringLiteral("Open"));
    trigger(*menu, QStringLiteral("Show in Folder"));
    // One entry in each record: Open goes only to openUrl and Show in Folder only to the revealer.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(path)}));
    EXPECT_EQ(revealer.revealed(), (QStringList{path}));

    // The folder becomes a file: the menu hands nothing over and the face
    // asks for the folder again.
    ASSERT_TRUE(QDir(path).removeRecursively());
    {
        // Opening for writing creates the file, and the inner block closes it before the menu is
        // used. The path exists again, so a plain existence check would wrongly accept it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    trigger(*menu, QStringLiteral("Open"));
    trigger(*menu, QStringLiteral("Show in Folder"));
    // Still the single entries from the first round, so neither action handed anything over.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(revealer.revealed().size(), 1);
    // There was no second sync(), so the failed actions themselves must have updated the pins that
    // the face reads.
    EXPECT_EQ(face.name(), QStringLiteral("Choose folder again"));
    EXPECT_FALSE(store->folders()->status().isEmpty());
}

TEST_F(FolderWidgetTest, ChoosingWritesIntoTheTargetAndRenamesTheFace)
{
    const QString chosen = makeFolder(QStringLiteral("Chosen"));
    const DockContentTarget target = store->displayedContentTarget();
    store->updateContent(target, [](DockConfiguration& configuration) {
        configuration.widgets.append(DockWidget::create(WidgetKind::folder));
    });
    // Read back from the store after the append, so the face works on the very widget that the
    // choice has to be written into.
    const DockWidget widget = store->contentConfiguration(target)->widgets.last();
    // The chooser answers inside the call instead of later, which lets the checks follow the
    // trigger directly without waiting for an event.
    store->folders()->folderChooser = [&](const QUuid&, std::function<void(std::optional<QString>)> answer) {
        answer(chosen);
    };
    FolderWidget face(*store, widget, {80, 200});
    // Tells the face which content the choice belongs to, so this has to happen before the menu
    // action runs.
    face.setContentTarget(target);
    std::unique_ptr<QMenu> menu = face.makeMenu();
    trigger(*menu, QStringLiteral("Choose folder\u2026"));

    EXPECT_EQ(face.name(), QStringLiteral("Chosen"));
    // `widget` is a copy from before the choice, so the result has to be read from the store
    // again.
    const DockWidget stored = store->contentConfiguration(target)->widgets.last();
    ASSERT_TRUE(stored.folderBookmark.has_value());
    EXPECT_EQ(FolderBookmark::fromData(*stored.folderBookmark), FolderBookmark::make(chosen));
    EXPECT_EQ(stored.folderName, std::optional<QString>(QStringLiteral("Chosen")));
}

TEST_F(FolderWidgetTest, RendersOffscreenCompactAndFull)
{
    const DockWidget widget = DockWidget::create(WidgetKind::folder);
    for (const WidgetMetrics metrics : {WidgetMetrics{54, 160}, WidgetMetrics{80, 220}}) {
        FolderWidget face(*store, widget, metrics);
        face.resize(int(metrics.width), int(metrics.height));
        // grab() paints the widget without it being on screen, so no window has to be shown.
        const QImage image = face.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        // Something is drawn: the picture is not one flat colour.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        // The set keeps each distinct colour once; a blank face would leave exactly one.
        EXPECT_GT(colours.size(), 1);
    }
}
