/*
 * Checks the view that carries the notch's surface: which points it claims, which drags it
 * welcomes and what it does with a drop. The parsing of a dropped list is tested first on plain
 * bytes through static functions, then the same rules are tested through real Qt events on a shown
 * view. Hovering and dropping follow different rules: hovering asks whether there is a local file
 * at all, and dropping takes the whole list or refuses it. The view reports back through
 * callbacks, which the tests fill with recorders.
 */
#include "notch/NotchHostingView.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchPresentation.h"
#include "notch/NotchSurface.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/OverlayPrivacyController.h"
#include "support/StoreRecorder.h"
#include "clipboard/ClipboardManagerService.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QByteArray notchTestLongFileEntry(int bytes)
{
    QByteArray entry("file:///");
    entry.append(QByteArray(bytes - entry.size(), 'a'));
    return entry;
}

// Each entry ends with a carriage return and a line feed, the line ending of the text/uri-list
// format.
QByteArray notchTestFileList(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "file:///tmp/file-" + QByteArray::number(i) + "\r\n";
    return body;
}

// An expected value of nullopt means the drop is refused, which is not the same as an accepted
// list without entries.
struct DropCase {
    const char* name;
    QByteArray body;
    std::optional<QList<QUrl>> expected;
};

class NotchHostingViewDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(NotchHostingViewDrop, TakesTheDropWholeOrNotAtAll)
{
    const DropCase& c = GetParam();
    EXPECT_EQ(NotchHostingView::droppedFileURLs(c.body), c.expected);
}

// Must name the same paths as notchTestFileList, since the two are compared as input and result.
QList<QUrl> notchTestFileURLs(int count)
{
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls.append(QUrl(QStringLiteral("file:///tmp/file-%1").arg(i)));
    return urls;
}

// Limits are tested on both sides: 12 files pass and 13 do not, and an entry of 16384 bytes passes
// while one of 16385 does not. In the rows that mix good and bad entries the valid file is not
// delivered alone; one bad entry refuses the list. Comments and blank lines are skipped without
// counting as bad, but a list with nothing else in it is refused. The host localhost is accepted
// and left out of the result.
INSTANTIATE_TEST_SUITE_P(
    Table, NotchHostingViewDrop,
    ::testing::Values(
        DropCase{"oneFile", "file:///tmp/a.txt\r\n", QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a.txt"))}},
        DropCase{"lastLineWithoutEnd", "file:///tmp/a\nfile:///tmp/b",
                 QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a")), QUrl(QStringLiteral("file:///tmp/b"))}},
        DropCase{"commentsAndBlankLines", "# from a file manager\r\n\r\nfile:///tmp/a\r\n",
                 QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a"))}},
        DropCase{"twelveFiles", notchTestFileList(12), notchTestFileURLs(12)},
        DropCase{"thirteenFiles", notchTestFileList(13), std::nullopt},
        DropCase{"empty", "", std::nullopt},
        DropCase{"onlyComments", "# nothing\r\n", std::nullopt},
        DropCase{"oneWebLinkAmongFiles", "file:///tmp/a\r\nhttps://example.com/b\r\n", std::nullopt},
        DropCase{"relative", "tmp/a\r\n", std::nullopt},
        DropCase{"fileOnAnotherHost", "file://server/share/a\r\n", std::nullopt},
        DropCase{"localhostFile", "file://localhost/tmp/a\r\n", QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a"))}},
        DropCase{"entryAtTheLimit", notchTestLongFileEntry(16384) + "\r\n",
                 QList<QUrl>{QUrl::fromEncoded(notchTestLongFileEntry(16384))}},
        DropCase{"entryOverTheLimit", "file:///tmp/a\r\n" + notchTestLongFileEntry(16385) + "\r\n",
                 std::nullopt},
        DropCase{"notAURL", "file:///tmp/a b%zz\r\n", std::nullopt}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST(NotchHostingViewDrop, AcceptanceLooksForOneFileWithoutCountingItems)
{
    // Hovering accepts a drag that the drop itself will refuse for its size.
    EXPECT_TRUE(NotchHostingView::offersFileURL(notchTestFileList(13)));
    EXPECT_FALSE(NotchHostingView::droppedFileURLs(notchTestFileList(13)));
    // A web link next to a file does not spoil the hover, although the same mixture is refused at
    // the drop.
    EXPECT_TRUE(NotchHostingView::offersFileURL("https://example.com\r\nfile:///tmp/a\r\n"));
    EXPECT_FALSE(NotchHostingView::offersFileURL("https://example.com\r\n"));
    EXPECT_FALSE(NotchHostingView::offersFileURL(""));
}

// The one valid file stands behind the byte limit. If the limit were ignored, both functions would
// find it and the checks would fail.
TEST(NotchHostingViewDrop, AHugeBodyIsReadOnlyAsFarAsNeeded)
{
    // A body of endless comments is cut at the byte limit: refused, and the
    // rest is never read.
    QByteArray body;
    // The loop stops once the body is larger than the limit, so the file line added next lies
    // wholly beyond it.
    while (body.size() <= NotchHostingView::maximumBodyBytes)
        body += "# padding padding padding padding padding padding\r\n";
    body += "file:///tmp/a\r\n";
    EXPECT_FALSE(NotchHostingView::droppedFileURLs(body));
    EXPECT_FALSE(NotchHostingView::offersFileURL(body));
}

TEST(NotchHostingViewHitTest, NothingIsHitWithoutAWindowOrOutsideTheNotch)
{
    NotchHostingView view(nullptr);
    view.resize(200, 100);
    int asked = 0;
    // Says yes to every point, so the null result below comes from the missing window and not from
    // the outline. The counter shows later that the view did ask.
    view.acceptsPoint = [&asked](const QPointF&) {
        ++asked;
        return true;
    };
    // Not shown yet: no native window, nothing is hit.
    EXPECT_EQ(view.hitTest(QPointF(10, 10)), nullptr);

    view.show();
    ASSERT_NE(view.windowHandle(), nullptr);
    EXPECT_EQ(view.hitTest(QPointF(10, 10)), &view);
    EXPECT_GT(asked, 0);

    QPointF askedPoint;
    view.acceptsPoint = [&askedPoint](const QPointF& point) {
        askedPoint = point;
        return false;
    };
    EXPECT_EQ(view.hitTest(QPointF(30, 40)), nullptr);
    // The callback is given desktop coordinates, while hitTest takes the view's own. Whoever
    // supplies acceptsPoint must compare against a frame on the desktop.
    EXPECT_EQ(askedPoint, QPointF(view.mapToGlobal(QPointF(30, 40))));
    EXPECT_FALSE(view.isOpaque());
}

} // namespace

// ---- Drags and drops on a shown view ----

namespace {

// Builds a complete view over a store and preferences held in memory. Members are destroyed in
// reverse order, so the view, declared after the objects its surface is built from, goes before
// them. Keep that order when adding a member the surface needs.
class NotchHostingViewDrag : public ::testing::Test {
protected:
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    QTemporaryDir folder{pierlane::testsupport::privateRoot() + QStringLiteral("/hosting-XXXXXX")};
    OverlayPrivacyController privacy{defaults};
    std::unique_ptr<DockStore> store;
    // The clipboard tab's history: an inert one (off, nothing saved).
    ClipboardManagerService clipboard;
    std::unique_ptr<RecorderServices> recorder;
    NotchPreferences preferences{&defaults};
    NotchPresentation presentation;
    std::unique_ptr<NotchHostingView> view;
    // Every report in order, so a test can check both that the target appeared and that the last
    // word was to hide it.
    QList<bool> targetReports;
    QList<QList<QUrl>> drops;
    // What the view is told when it hands over files; false plays a receiver that turns them down.
    bool takeDrops = true;

    void SetUp() override
    {
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        store = std::make_unique<DockStore>(false, folder.path() + QStringLiteral("/c.json"), environment);
        recorder = pierlane::testsupport::storeRecorder(*store);
        auto* surface = new NotchSurface(*store, *recorder, clipboard, presentation, preferences, privacy, [] {}, [] {}, [] {},
                                         nullptr, withSessionServices(*store));
        view = std::make_unique<NotchHostingView>(surface);
        view->resize(300, 100);
        // Accepts the whole view as the notch's outline, so that a refusal has another cause. A
        // test about the outline replaces this.
        view->acceptsPoint = [](const QPointF&) { return true; };
        view->dragTargetChanged = [this](bool targeted) { targetReports.append(targeted); };
        view->filesDropped = [this](const QList<QUrl>& urls) {
            drops.append(urls);
            return takeDrops;
        };
        view->show();
    }

    // The caller must keep the returned data alive while it sends events, because a drag event
    // holds a pointer to it and no copy.
    static std::unique_ptr<QMimeData> files(const QByteArray& uriList)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(NotchHostingView::uriListType, uriList);
        return data;
    }

    // Sends a drag into the middle of the view and returns the action it settled on, or
    // IgnoreAction for a refusal. Both copy and move are offered, so an answer of CopyAction shows
    // that the view does not ask for the files to be moved.
    Qt::DropAction enter(const QMimeData& data, QObject* source = nullptr)
    {
        Q_UNUSED(source);
        QDragEnterEvent event(QPoint(150, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    // Returns what the source of the drag would be told. The event is delivered before sendEvent
    // returns, so the recorders can be read straight afterwards.
    bool drop(const QMimeData& data)
    {
        QDropEvent event(QPointF(150, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    }
};

TEST_F(NotchHostingViewDrag, AFileDragIsAcceptedAndDroppedWhole)
{
    const auto data = files("file:///tmp/a\r\nfile:///tmp/b\r\n");
    EXPECT_EQ(enter(*data), Qt::CopyAction);
    EXPECT_EQ(targetReports, QList<bool>{true});
    EXPECT_TRUE(drop(*data));
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops.first(),
              (QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a")), QUrl(QStringLiteral("file:///tmp/b"))}));
    // The drop target is never left shown after a drop.
    EXPECT_EQ(targetReports.last(), false);
}

// Counting is left to the drop, so the user sees the target while hovering and gets a refusal on
// release. The target must be hidden in that case too.
TEST_F(NotchHostingViewDrag, ThirteenFilesAreAcceptedWhileHoveringAndRefusedAtTheDrop)
{
    QByteArray body;
    for (int i = 0; i < 13; ++i)
        body += "file:///tmp/f" + QByteArray::number(i) + "\r\n";
    const auto data = files(body);
    EXPECT_EQ(enter(*data), Qt::CopyAction);
    EXPECT_FALSE(drop(*data));
    // The list is refused before the callback, so the receiver does not see a shortened one.
    EXPECT_TRUE(drops.isEmpty());
    EXPECT_EQ(targetReports.last(), false);
}

TEST_F(NotchHostingViewDrag, ARefusedDropAnswersFailure)
{
    takeDrops = false;
    const auto data = files("file:///tmp/a\r\n");
    EXPECT_EQ(enter(*data), Qt::CopyAction);
    EXPECT_FALSE(drop(*data));
    // One delivery although the drop failed: the files did reach the callback, and its answer of
    // false became the answer to the drag.
    EXPECT_EQ(drops.size(), 1);
    EXPECT_EQ(targetReports.last(), false);
}

// Each condition is switched on alone and then undone. Some checks ask acceptsDrag directly, which
// takes the point and the source without an event.
TEST_F(NotchHostingViewDrag, RefusesWhenDropsAreOffPresentingOrOutsideTheOutlineOrNotFiles)
{
    const auto data = files("file:///tmp/a\r\n");
    preferences.setFileDropEnabled(false);
    EXPECT_EQ(enter(*data), Qt::IgnoreAction);
    // A refused enter also reports that there is no target; without that report the list would be
    // empty here.
    EXPECT_EQ(targetReports.last(), false);
    EXPECT_FALSE(drop(*data));
    preferences.setFileDropEnabled(true);

    privacy.setPresentationMode(true);
    EXPECT_FALSE(view->acceptsDrag(*data, QPointF(150, 50), nullptr));
    privacy.setPresentationMode(false);
    // A hidden view refuses drags, so it is shown again before the remaining checks, whatever
    // presentation mode did to it.
    view->show();

    view->acceptsPoint = [](const QPointF&) { return false; };
    EXPECT_FALSE(view->acceptsDrag(*data, QPointF(150, 50), nullptr));
    view->acceptsPoint = [](const QPointF&) { return true; };

    const auto text = files("https://example.com/\r\n");
    EXPECT_FALSE(view->acceptsDrag(*text, QPointF(150, 50), nullptr));
    QMimeData plain;
    // A path given as plain text is not a file list, even though it looks like one.
    plain.setText(QStringLiteral("/tmp/a"));
    EXPECT_FALSE(view->acceptsDrag(plain, QPointF(150, 50), nullptr));

    // With every obstacle removed the same data is accepted, so the refusals above were not caused
    // by the data or by something left switched off.
    EXPECT_TRUE(view->acceptsDrag(*data, QPointF(150, 50), nullptr));
}

// What counts is the window of the drag's source. The card is a child of the view and shares its
// window; the other widget has no parent and is a window of its own.
TEST_F(NotchHostingViewDrag, ADragFromItsOwnWindowIsRefused)
{
    const auto data = files("file:///tmp/a\r\n");
    // Lives on the stack with the view as its parent. It is destroyed when the test body ends,
    // before the view, and so leaves the parent's list of children in time.
    QWidget card(view.get());
    EXPECT_FALSE(view->acceptsDrag(*data, QPointF(150, 50), &card));
    QWidget elsewhere;
    EXPECT_TRUE(view->acceptsDrag(*data, QPointF(150, 50), &elsewhere));
}

TEST_F(NotchHostingViewDrag, AHiddenViewTakesNoDrag)
{
    const auto data = files("file:///tmp/a\r\n");
    view->hide();
    // Asked directly, with data and a point that would be accepted if the view were shown.
    EXPECT_FALSE(view->acceptsDrag(*data, QPointF(150, 50), nullptr));
}

TEST_F(NotchHostingViewDrag, PointerMovementOverTheSurfaceIsReported)
{
    int moves = 0;
    view->pointerMoved = [&moves] { ++moves; };
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Sent to the native window and not to the view, so the movement takes the path real pointer
    // input takes, whichever widget of the surface lies under it.
    QCoreApplication::sendEvent(view->windowHandle(), &move);
    EXPECT_EQ(moves, 1);
    // No button is pressed in either event, so plain hovering must be enough, and a second
    // position must give a second report.
    QMouseEvent moveView(QEvent::MouseMove, QPointF(12, 10), view->mapToGlobal(QPointF(12, 10)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->windowHandle(), &moveView);
    EXPECT_EQ(moves, 2);
}

} // namespace
