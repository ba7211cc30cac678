#include "notch/tabs/views/NotchFilesContent.h"

#include "dock/model/ProfileTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QPushButton* clearButton(QWidget* root)
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == "Clear")
            return b;
    return nullptr;
}

// The texts the tab shows to someone looking at it now.
QStringList shownTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

} // namespace

TEST(NotchFilesContent, ShowsTheInvitationOrTheShelfsFiles)
{
    testsupport::StoreHarness harness;
    DockStore& store = harness.make();
    NotchFilesContent files(&store);
    EXPECT_EQ(files.objectName(), "PierLane.Notch.Files");
    struct Case {
        const char* name;
        QList<QUrl> shelf;
        QStringList listed;
        bool clearShown;
        QStringList texts;
    };
    const std::vector<Case> cases{
        {"empty", {}, {}, false, {"Files", "A little space for your files", "Drag to the notch. Click a file for actions."}},
        {"two files, newest first",
         {QUrl::fromLocalFile("/srv/shelf/b.pdf"), QUrl::fromLocalFile("/srv/shelf/a.txt")},
         {"b.pdf", "a.txt"},
         true,
         {"Files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.setShelf(c.shelf);
        QStringList listed;
        for (int i = 0; i < files.list()->count(); ++i)
            listed.append(files.list()->item(i)->text());
        EXPECT_EQ(listed, c.listed);
        ASSERT_NE(clearButton(&files), nullptr);
        EXPECT_EQ(clearButton(&files)->isVisibleTo(&files), c.clearShown);
        EXPECT_EQ(shownTexts(&files), c.texts);
    }
    EXPECT_EQ(files.list()->item(0)->toolTip(), "/srv/shelf/b.pdf");
}

TEST(NotchFilesContent, ClearTakesEveryReferenceOff)
{
    testsupport::StoreHarness harness;
    DockStore& store = harness.make();
    store.setShelf({QUrl::fromLocalFile("/srv/shelf/a.txt"), QUrl::fromLocalFile("/srv/shelf/b.pdf")});
    NotchFilesContent files(&store);
    files.setLive(true);
    QPushButton* clear = clearButton(&files);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->toolTip(), "Remove files from the shelf; originals stay in place");
    clear->click();
    EXPECT_TRUE(store.shelf().isEmpty());
    EXPECT_EQ(files.list()->count(), 0);
}

TEST(NotchFilesContent, TakesInputOnlyWhenLiveOverALiveStore)
{
    struct Case {
        const char* name;
        bool preview;
        bool live;
        bool enabled;
    };
    const std::vector<Case> cases{
        {"live", false, true, true},
        {"not live", false, false, false},
        {"preview store", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::StoreHarness harness;
        NotchFilesContent files(&harness.make(c.preview));
        files.setLive(c.live);
        EXPECT_EQ(files.isEnabled(), c.enabled);
    }
}

TEST(NotchFilesContent, TheErrorLineShowsOnlyWithAnError)
{
    testsupport::StoreHarness harness;
    NotchFilesContent files(&harness.make());
    files.setError(QStringLiteral("The file could not be read."));
    EXPECT_TRUE(shownTexts(&files).contains("The file could not be read."));
    files.setError(std::nullopt);
    EXPECT_FALSE(shownTexts(&files).contains("The file could not be read."));
}
