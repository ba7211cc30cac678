/*
 * Drives the file shelf's window over a store: what it lists, what the open panel and drops add,
 * and when it is made, shown or withheld. Changes to the shelf are made on the store and read back
 * from the window's cards, while clicks and drops go in at the window and are read back from the
 * store. The window is made by the first show() that is allowed, so a test shows it before
 * reaching for its content. Store changes are expected on the cards at once, without running the
 * event loop; only the test of card positions lets pending layout run first.
 */
#include "tools/views/FileShelfWindowController.h"

#include "dock/model/DockSurfacePreferences.h"
#include "dock/model/ProfileTestSupport.h"
#include "notch/tabs/views/NotchFileCard.h"
#include "notch/tabs/views/NotchFilesContent.h"
#include "notch/tabs/views/NotchLazyStack.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "tools/views/FileShelfWindowContent.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Gives each test two small files, a folder to be refused, and a store of its own that takes
// drops.
class FileShelfWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"notes.txt", "slides.pdf"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("photos")));
        store = &harness.make();
        // Checks the premise of the drop tests: with a store that takes nothing, their refusals
        // would pass for the wrong reason.
        ASSERT_TRUE(store->acceptsShelfDrops(FileShelfOrigin::dock));
    }

    // Goes by the name alone and does not look at the disk, so a misspelt name gives a URL to a
    // file that is not there.
    QUrl url(const char* name) const { return QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(name))); }

    // Reads the cards in their order, so comparing the result checks the sequence as well as the
    // names.
    QStringList listed() const
    {
        QStringList names;
        for (NotchFileCard* card : controller.cards())
            names.append(card->url().fileName());
        return names;
    }

    // Drops `urls` on the window's content as a drag from a file manager
    // that offers copying and linking would; answers whether it was taken.
    bool drop(const QList<QUrl>& urls, Qt::DropAction* action = nullptr)
    {
        QMimeData data;
        data.setUrls(urls);
        // Moving is offered too, so that a test can tell whether the drop would pick it.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(QPoint(40, 40), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(controller.content(), &enter);
        QDropEvent event(QPointF(40, 40), offered, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts out refused, so a true answer can only come from a widget that accepted the
        // event.
        event.setAccepted(false);
        QApplication::sendEvent(controller.content(), &event);
        // Written for a refused drop as well, where the action has no meaning; go by the returned
        // answer first.
        if (action)
            *action = event.dropAction();
        return event.isAccepted();
    }

    // The controller is declared last and so destroyed first, while the store and the files it
    // shows still exist.
    QTemporaryDir dir;
    testsupport::StoreHarness harness;
    // Set in SetUp() to the store made by `harness`, which has to stay alive as long as this is
    // used.
    DockStore* store = nullptr;
    FileShelfWindowController controller;
};

} // namespace

TEST_F(FileShelfWindowTest, ShowsTheShelfAndFollowsIt)
{
    // Not in alphabetical order, so the check below also shows that the shelf's own order is kept.
    store->setShelf({url("slides.pdf"), url("notes.txt")});
    controller.show(store);
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.window()->windowTitle(), "File shelf");
    EXPECT_EQ(controller.window()->objectName(), "PierLane.SharedFileShelf");
    EXPECT_EQ(controller.window()->minimumSize(), QSize(380, 320));
    EXPECT_EQ(controller.window()->size(), QSize(520, 520));
    EXPECT_EQ(controller.content()->files()->objectName(), "PierLane.Notch.Files");
    EXPECT_EQ(listed(), (QStringList{"slides.pdf", "notes.txt"}));
    // The shelf's view is live in the window: it takes clicks.
    EXPECT_TRUE(controller.content()->files()->isEnabled());

    // Changed while the window is open and without another show(): the cards have to follow by
    // themselves.
    store->setShelf({url("notes.txt")});
    EXPECT_EQ(listed(), QStringList{"notes.txt"});

    // "Clear" takes every reference off; the files stay.
    QAbstractButton* clear = controller.content()->files()->clearButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->toolTip(), "Remove files from the shelf; originals stay in place");
    clear->click();
    EXPECT_TRUE(store->shelf().isEmpty());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("notes.txt")));
}

TEST_F(FileShelfWindowTest, AddsFilesChosenInThePanel)
{
    std::optional<OpenPanelRequest> asked;
    std::optional<QList<QUrl>> answer = QList<QUrl>{url("notes.txt"), url("slides.pdf")};
    // Captures `answer` by reference, so resetting it further down turns the same callback into a
    // cancelled panel.
    store->runOpenPanel = [&](const OpenPanelRequest& request) {
        asked = request;
        return answer;
    };
    controller.show(store);
    QPushButton* add = controller.content()->addButton();
    EXPECT_EQ(add->text(), QStringLiteral("Add files\u2026"));

    add->click();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->allowsMultipleSelection);
    EXPECT_FALSE(asked->canChooseDirectories);
    EXPECT_EQ(store->shelf(), (QList<QUrl>{url("notes.txt"), url("slides.pdf")}));
    EXPECT_EQ(listed(), (QStringList{"notes.txt", "slides.pdf"}));

    // A cancelled panel changes nothing.
    answer.reset();
    // One file is put there first, so that a shelf left alone can be told from one that was
    // emptied.
    store->setShelf({url("notes.txt")});
    add->click();
    EXPECT_EQ(store->shelf(), QList<QUrl>{url("notes.txt")});
}

TEST_F(FileShelfWindowTest, ADropAnswersWithWhatItKept)
{
    const QUrl web(QStringLiteral("https://example.com/a.pdf"));
    // One drop on an empty shelf: what is dropped, whether the drop is accepted, and what the
    // shelf holds afterwards.
    struct Case {
        const char* name;
        QList<QUrl> dropped;
        bool taken;
        QList<QUrl> shelf;
        // The line under the files, or nothing when it is hidden.
        std::optional<QString> line;
    };
    const std::vector<Case> cases{
        {"files", {url("notes.txt"), url("slides.pdf")}, true, {url("notes.txt"), url("slides.pdf")}, std::nullopt},
        {"only refused items bounce back and keep nothing",
         {url("photos"), web},
         false,
         {},
         QStringLiteral("Not added (only local files, no folders): photos, https://example.com/a.pdf")},
        {"a mixed drop keeps the file and names the rest",
         {url("photos"), url("slides.pdf")},
         true,
         {url("slides.pdf")},
         QStringLiteral("Not added (only local files, no folders): photos")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that files kept by the case before do not count in this one.
        store->setShelf({});
        controller.show(store);
        Qt::DropAction action = Qt::IgnoreAction;
        EXPECT_EQ(drop(c.dropped, &action), c.taken);
        EXPECT_EQ(store->shelf(), c.shelf);
        if (c.taken) {
            EXPECT_EQ(action, Qt::LinkAction) << "the source must never take the files as moved";
        }
        QLabel* line = controller.content()->refusalLine();
        // isVisibleTo() asks whether the line would show if the window did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(line->isVisibleTo(controller.window()), c.line.has_value());
        if (c.line) {
            EXPECT_EQ(line->text(), *c.line);
        }
    }

    // A later change of the shelf clears the stale line.
    store->setShelf({url("notes.txt")});
    EXPECT_FALSE(controller.content()->refusalLine()->isVisibleTo(controller.window()));

    // While the dock is off the window takes no drop.
    store->surfacePreferences()->setDockEnabled(false);
    // The same file was taken in the loop above, so the refusal is due to the dock being off.
    EXPECT_FALSE(drop({url("slides.pdf")}));
    EXPECT_EQ(store->shelf(), QList<QUrl>{url("notes.txt")});
}

TEST_F(FileShelfWindowTest, MadeOnFirstShowAndKeptWhenClosed)
{
    EXPECT_EQ(controller.window(), nullptr);
    controller.show(store);
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    window->close();
    // The same pointer after closing: the window is only hidden, and the next show() uses it
    // again.
    EXPECT_EQ(controller.window(), window);
    EXPECT_FALSE(window->isVisible());

    // Qt counts a minimised window as visible, so the check on isMinimized() below is the one that
    // proves it was restored.
    window->showMinimized();
    controller.show(store);
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(FileShelfWindowTest, NoWindowForAPreviewStoreOrWhilePresenting)
{
    testsupport::StoreHarness previewHarness;
    controller.show(&previewHarness.make(true));
    EXPECT_EQ(controller.window(), nullptr);

    // show() has to ask this callback on each call, since the test swaps it between calls and
    // tells the controller nothing.
    store->presentationMode = [] { return true; };
    controller.show(store);
    EXPECT_EQ(controller.window(), nullptr);

    store->presentationMode = [] { return false; };
    controller.show(store);
    ASSERT_NE(controller.window(), nullptr);
    controller.window()->hide();
    // Presenting again: the hidden window is not brought back.
    store->presentationMode = [] { return true; };
    controller.show(store);
    EXPECT_FALSE(controller.window()->isVisible());
}

TEST_F(FileShelfWindowTest, AlwaysDark)
{
    controller.show(store);
    FileShelfWindowContent* content = controller.content();
    EXPECT_EQ(content->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QImage image = content->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The backdrop is black at 84 % or more over the window, whatever the
    // desktop's theme; sample a corner clear of any control.
    const QColor corner = image.pixelColor(2, 2);
    // Even over a white window, black at 84 % leaves 255 × 0.16, about 41, which is under 50.
    EXPECT_LT(corner.lightness(), 50);
    const QColor bottom = image.pixelColor(2, image.height() - 3);
    EXPECT_LT(bottom.lightness(), 50);
    // White button text needs a dark button under it.
    const QImage button = content->addButton()->grab().toImage();
    EXPECT_LT(button.pixelColor(5, button.height() / 2).lightness(), 110);
}

TEST_F(FileShelfWindowTest, RegistersTheWindowOnceWhenItIsMade)
{
    QList<QWidget*> registered;
    // Has to be set before the first show(), because it is called when the window is made.
    controller.registerWindow = [&registered](QWidget* window) { registered.append(window); };
    controller.show(store);
    controller.window()->close();
    controller.show(store);
    // Comparing the whole list checks both that there was one call and that it passed this window.
    EXPECT_EQ(registered, QList<QWidget*>{controller.window()});
}

TEST_F(FileShelfWindowTest, TheCardsFillTheWindowsWidthInRows)
{
    // Eight files: more than one row of the window's width holds.
    QList<QUrl> shelf;
    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral("note%1.txt").arg(i);
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        shelf.append(QUrl::fromLocalFile(file.fileName()));
    }
    store->setShelf(shelf);
    controller.show(store);
    QApplication::processEvents();

    NotchFilesContent* files = controller.content()->files();
    QWidget* viewport = files->row()->parentWidget();
    ASSERT_NE(viewport, nullptr);
    const QList<NotchFileCard*> cards = controller.cards();
    // Every card is made and stands whole in view: none lies beyond the
    // window's edge.
    ASSERT_EQ(cards.size(), 8);
    QSet<int> lefts;
    QSet<int> tops;
    // The two extremes start at the opposite edges, so the first card replaces both.
    int leftmost = viewport->width();
    int rightmost = 0;
    for (NotchFileCard* card : cards) {
        // Cards sit in nested widgets, so their corners are mapped to the viewport before they are
        // compared.
        const QRect placed(card->mapTo(viewport, QPoint(0, 0)), card->size());
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(viewport->rect().contains(placed)) << placed.x() << "," << placed.y();
        lefts.insert(placed.left());
        tops.insert(placed.top());
        leftmost = std::min(leftmost, placed.left());
        // QRect's right() is the last column inside, left + width − 1, hence the + 1 for the outer
        // edge.
        rightmost = std::max(rightmost, placed.right() + 1);
    }
    // The 480 points inside the window's insets hold five cards of 88
    // points a row: two rows, and the full one spans the width.
    EXPECT_EQ(lefts.size(), 5);
    // Five cards take 440 of the 480 points and six would need 528 before any gap, so eight cards
    // fall into rows of five and three.
    EXPECT_EQ(tops.size(), 2);
    EXPECT_LE(leftmost, 4);
    EXPECT_GE(rightmost, viewport->width() - 4);
}
