/*
 * Sends drag events to a DockHostingView and checks its answer, the highlight and shelf in the
 * store, and the calls to the close handler. The fixture puts the view on a panel over a fresh
 * store; uriList and dragData build the drag, and enter, move and drop return whether the view
 * accepted it. Acceptance depends on the dock being enabled and presentation mode being off as
 * well as on the files. Tests often set the store's state by hand before an event, so that a
 * change afterwards is the view's doing.
 */
#include "dock/view/DockHostingView.h"

#include "widgets/OverlayPrivacyController.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/view/DockFileDrop.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/view/DockView.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Paths are encoded and come first. The extra lines follow as raw bytes, so a row can end a good
// list with a web link.
QByteArray uriList(const QStringList& paths, const QList<QByteArray>& extra = {})
{
    QByteArray body;
    for (const QString& path : paths)
        body += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    for (const QByteArray& line : extra)
        body += line + "\r\n";
    return body;
}

// The events take a bare pointer to this object, so the caller keeps it until the last event is
// delivered.
std::unique_ptr<QMimeData> dragData(const QByteArray& body)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(DockFileDrop::uriListType, body);
    return data;
}

QList<QUrl> localFiles(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

class DockHostingViewTest : public pierlane::testsupport::DockStoreFixture {
protected:
    void SetUp() override
    {
        store = makeStore();
        // Past the first run: the welcome would hold the dock itself.
        store->setOnboardingVisible(false);
        // The store reads the shell's presentation mode, as the shell wires it.
        store->presentationMode = [this] { return privacy.presentationMode(); };
        panel.resize(400, 64);
        // The panel is the parent and deletes the view. The view fills its 400 x 64, so event
        // points such as (210, 32) lie inside.
        hosting = new DockHostingView(
            new DockView(*store, store->runningApps(), store->theme(), nullptr, 400, true), &panel);
        hosting->setGeometry(panel.rect());
        panel.show();
        hosting->dropActions().setCloseHandler([this] { ++closes; });
    }

    // A test may end with presentation mode on, as the last row of the highlight table does.
    void TearDown() override { privacy.setPresentationMode(false); }

    QString makeFile(const QString& name)
    {
        const QString path = folder.filePath(QStringLiteral("files/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Straight to the view's handlers: QApplication routes moves and drops
    // only to the widget whose entry it saw accepted, which the cases here
    // go around on purpose (the real routing runs in the X11 drop test).
    void deliver(QEvent& event) { static_cast<QObject*>(hosting)->event(&event); }

    bool enter(const QMimeData& data)
    {
        QDragEnterEvent event(QPoint(200, 32), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(event);
        return answered(event);
    }
    bool move(const QMimeData& data)
    {
        QDragMoveEvent event(QPoint(210, 32), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(event);
        return answered(event);
    }
    void leave()
    {
        QDragLeaveEvent event;
        deliver(event);
    }
    bool drop(const QMimeData& data)
    {
        QDropEvent event(QPointF(210, 32), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(event);
        return answered(event);
    }
    // Enter and move events derive from QDropEvent, so this serves all three. The drag offers copy
    // and move; a drop answered as a move could make the source delete its files, so an accepted
    // event must say copy.
    static bool answered(const QDropEvent& event)
    {
        if (event.isAccepted()) {
            EXPECT_EQ(event.dropAction(), Qt::CopyAction);
        }
        return event.isAccepted();
    }

    // Members are destroyed from the bottom up: the panel takes the view with it while the store
    // is alive, and the store goes before privacy, which its presentationMode callback reads. Keep
    // this order.
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    std::unique_ptr<DockStore> store;
    QWidget panel;
    DockHostingView* hosting = nullptr;
    int closes = 0;
};

TEST_F(DockHostingViewTest, TakesTheRootViewsStoreAndAcceptsDrops)
{
    EXPECT_EQ(hosting->store(), store.get());
    EXPECT_TRUE(hosting->acceptDrops());
    EXPECT_FALSE(hosting->dropHold().isNull());
    EXPECT_FALSE(store->fileDropTargeted());
}

TEST_F(DockHostingViewTest, EnteringLightsTheHighlightOnlyForAcceptedFileDrags)
{
    const QString file = makeFile(QStringLiteral("a.txt"));
    struct Case {
        const char* name;
        QByteArray body;
        bool dockEnabled;
        bool presentationMode;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"a file", uriList({file}), true, false, true},
        {"a web link", "https://example.com/\r\n", true, false, false},
        {"a file on another host", "file://otherhost/a.txt\r\n", true, false, false},
        {"a file while the replacement dock is off", uriList({file}), false, false, false},
        {"a file in presentation mode", uriList({file}), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the row dark, so a highlight seen after enter comes from that enter.
        store->setFileDropTargeted(false);
        store->surfacePreferences()->setDockEnabled(c.dockEnabled);
        privacy.setPresentationMode(c.presentationMode);
        const auto data = dragData(c.body);
        EXPECT_EQ(enter(*data), c.expected);
        EXPECT_EQ(store->fileDropTargeted(), c.expected);
        leave();
        EXPECT_FALSE(store->fileDropTargeted());
    }
}

TEST_F(DockHostingViewTest, HoveringFollowsTheStoreButLeavesTheHighlightAlone)
{
    const auto data = dragData(uriList({makeFile(QStringLiteral("a.txt"))}));
    ASSERT_TRUE(enter(*data));
    ASSERT_TRUE(store->fileDropTargeted());

    // A move is judged by the store's state at that moment, not by the answer given on entry. The
    // highlight stays lit through the refusal, as a move does not touch it.
    store->surfacePreferences()->setDockEnabled(false);
    EXPECT_FALSE(move(*data));
    EXPECT_TRUE(store->fileDropTargeted());
    store->surfacePreferences()->setDockEnabled(true);
    EXPECT_TRUE(move(*data));

    // Refused on entry: a later acceptance does not switch the highlight on.
    leave();
    store->surfacePreferences()->setDockEnabled(false);
    EXPECT_FALSE(enter(*data));
    store->surfacePreferences()->setDockEnabled(true);
    EXPECT_TRUE(move(*data));
    EXPECT_FALSE(store->fileDropTargeted());
}

TEST_F(DockHostingViewTest, DropsGoToTheShelfOrAreRefusedWhole)
{
    // Twelve files are accepted and replace the shelf, so the file that was there before is gone.
    // Thirteen are refused and leave the shelf as it was; they are not cut to twelve.
    QStringList twelve;
    QStringList thirteen;
    for (int i = 1; i <= 13; ++i) {
        const QString path = makeFile(QStringLiteral("f%1.txt").arg(i));
        thirteen.append(path);
        if (i <= 12)
            twelve.append(path);
    }
    const QString single = makeFile(QStringLiteral("single.txt"));
    const QString folderPath = folder.filePath(QStringLiteral("files/a folder"));
    ASSERT_TRUE(QDir().mkpath(folderPath));
    const QList<QUrl> before = localFiles({single});

    struct Case {
        const char* name;
        QByteArray body;
        bool dockEnabled;
        bool presentationMode;
        bool panelShown;
        bool accepted;
        QList<QUrl> shelfAfter;
        // Closing does not follow from accepting. Thirteen files and a disabled dock are refused
        // yet close the popover, while a folder, a web link, presentation mode and a hidden panel
        // are refused without closing it.
        bool popoverClosed;
    };
    const std::vector<Case> cases = {
        {"one file", uriList({single}), true, false, true, true, before, true},
        {"twelve files", uriList(twelve), true, false, true, true, localFiles(twelve), true},
        {"thirteen files", uriList(thirteen), true, false, true, false, before, true},
        {"a folder", uriList({folderPath}), true, false, true, false, before, false},
        {"a web link among files", uriList({single}, {"https://example.com/"}), true, false, true, false, before, false},
        {"presentation mode", uriList({single}), true, true, true, false, before, false},
        {"the panel hidden", uriList({single}), true, false, false, false, before, false},
        {"the replacement dock off", uriList({single}), false, false, true, false, before, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->setShelf(before);
        // An accepted drop must clear this. In the one-file row the shelf is equal before and
        // after, so this flag helps show that the drop arrived.
        store->setShelfIndicatorDismissed(true);
        store->surfacePreferences()->setDockEnabled(c.dockEnabled);
        privacy.setPresentationMode(c.presentationMode);
        panel.setVisible(c.panelShown);
        // Lit by hand, as no enter comes first; accepted or refused, the drop has to switch it
        // off.
        store->setFileDropTargeted(true);
        closes = 0;
        hosting->dropActions().setCloseHandler([this] { ++closes; });

        const auto data = dragData(c.body);
        EXPECT_EQ(drop(*data), c.accepted);
        EXPECT_FALSE(store->fileDropTargeted());
        EXPECT_EQ(store->shelf(), c.shelfAfter);
        EXPECT_EQ(store->shelfIndicatorDismissed(), !c.accepted);
        EXPECT_EQ(closes, c.popoverClosed ? 1 : 0);
    }
}

TEST_F(DockHostingViewTest, LeavingTheWindowSwitchesTheHighlightOffAndReleasesTheHold)
{
    const QUuid other = QUuid::createUuid();
    // The second round adds a hold under another id. It must survive, so the view may release its
    // own hold but not clear them all.
    for (const bool otherHold : {false, true}) {
        SCOPED_TRACE(otherHold ? "another hold stays" : "only the view's hold");
        QWidget window;
        auto* view = new DockHostingView(
            new DockView(*store, store->runningApps(), store->theme(), nullptr, 400, true), &window);
        int viewCloses = 0;
        view->dropActions().setCloseHandler([&] { ++viewCloses; });
        window.show();
        store->holdInteraction(view->dropHold(), true);
        store->holdInteraction(other, otherHold);
        store->setFileDropTargeted(true);

        // Moving to another window is not leaving.
        QWidget second;
        view->setParent(&second);
        EXPECT_TRUE(store->fileDropTargeted());
        EXPECT_EQ(viewCloses, 0);

        // Without a parent the view has left its window, which closes the popover once. No widget
        // owns the view now, so the test deletes it.
        view->setParent(nullptr);
        EXPECT_FALSE(store->fileDropTargeted());
        EXPECT_EQ(store->hasDockInteraction(), otherHold);
        EXPECT_EQ(viewCloses, 1);
        delete view;
        store->holdInteraction(other, false);
    }
}

TEST_F(DockHostingViewTest, WithoutItsStoreEverythingIsRefused)
{
    const auto data = dragData(uriList({makeFile(QStringLiteral("a.txt"))}));
    // The root view was built on a reference to the store, so it goes first. The hosting view
    // stays and must then report a null store, not a stale pointer.
    delete hosting->rootView();
    store.reset();
    EXPECT_EQ(hosting->store(), nullptr);
    EXPECT_FALSE(enter(*data));
    EXPECT_FALSE(move(*data));
    leave();
    EXPECT_FALSE(drop(*data));
    // A drop with the dock disabled closes the popover, but one without a store does not call the
    // handler.
    EXPECT_EQ(closes, 0);
}

} // namespace
