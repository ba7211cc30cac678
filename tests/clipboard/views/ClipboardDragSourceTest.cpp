// The clip drag-out: a press is a click until the pointer has moved 5
// points, right and Ctrl presses go to the card, a drag offers copying only
// and carries the clip's valid files (fanned out) or its stored data (a
// picture also as a private file), and the window it began in names the
// running drag while it lasts.

#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/views/ClipboardDragSource.h"
#include "clipboard/views/ClipboardViewsHarness.h"

#include <QAccessible>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <utime.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace drag_test {

// Sends synthetic mouse events to a ClipboardDragSource and checks what comes out through two
// recorders: a counter raised by the copy callback, and a drag runner put in place of a real drag
// loop. The runner returns an action at once, so the move that crosses the threshold starts, runs
// and ends the drag within one send() call, and a test can read the recorded offer right after it.
// Tests that need to look inside a running drag install their own runner before the press. The
// picture test also works on real files in the user's cache folder.
struct Drags {
    int runs = 0;
    Qt::DropActions offered;
    // Starts as an action the tests don't expect, so a runner that recorded nothing can't pass for
    // one that was offered a copy.
    Qt::DropAction preferred = Qt::IgnoreAction;
    QByteArray uriList;
    QStringList formats;
    QSize pixmapSize;
    // Has to be taken inside the runner: once the runner has returned, the session names no drag
    // for this window.
    QWidget* sourceDuringRun = nullptr;
};

// Both callbacks capture this, so an Overlay has to stay where it was built for as long as its
// source can call them.
struct Overlay {
    explicit Overlay(const ClipboardManagerItem& clip)
        : source(clip, [this] { ++copies; })
    {
        // The height matters to the tests: a release at y = 80 lies below the 72-point overlay,
        // while the presses at y = 10 and y = 30 lie inside it.
        source.resize(300, 72);
        source.setDragRunner([this](QDrag& drag, Qt::DropActions offered, Qt::DropAction preferred) {
            ++drags.runs;
            drags.offered = offered;
            drags.preferred = preferred;
            drags.formats = drag.mimeData()->formats();
            drags.uriList = drag.mimeData()->data(QStringLiteral("text/uri-list"));
            // QPixmap::size() counts device pixels. Dividing by the ratio gives points, so a 74 by
            // 74 pixmap at ratio 2 is recorded as 37 by 37 and the expectation holds on any
            // screen.
            drags.pixmapSize = (QSizeF(drag.pixmap().size()) / drag.pixmap().devicePixelRatio()).toSize();
            drags.sourceDuringRun = ClipboardDragSession::runningIn(&source);
            return Qt::CopyAction;
        });
        source.show();
    }

    // Delivers one mouse event straight to the source and returns when it has been handled. No
    // window system takes part, so a release reaches the source even when its point lies outside
    // it.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Follows Qt's convention for the two button arguments. A left press has Left as its
        // button and Left held; a move has no button but Left still held; a release has Left as
        // its button and nothing held. Code that looks at buttons() during a move depends on this.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, source.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          modifiers);
        QCoreApplication::sendEvent(&source, &event);
    }

    ClipboardDragSource source;
    int copies = 0;
    Drags drags;
};

} // namespace drag_test

using namespace drag_test;

// The threshold is the straight-line distance, not the larger of the two offsets. (3, 3.9) is
// about 4.92 points away and stays a click; (3, 4) is exactly 5 and starts a drag, so the limit
// itself counts as moved.
TEST(ClipboardDragSource, APressIsAClickUntilFivePointsOfMove)
{
    struct Row {
        const char* name;
        QPointF move; // from the press at (100, 30)
        QPointF release;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int copies;
        int drags;
    };
    // The rows add their offsets to this point, so what send() receives are positions in the
    // overlay.
    const QPointF press(100, 30);
    // "released outside" moves 4 points, too few for a drag, and then lets go 50 points below the
    // press. It expects neither copy nor drag: leaving the overlay cancels the click, and the
    // distance at release doesn't start a drag by itself.
    const Row rows[] = {
        {"still", press, press, Qt::LeftButton, Qt::NoModifier, 1, 0},
        {"4.9 points", press + QPointF(4.9, 0), press + QPointF(4.9, 0), Qt::LeftButton, Qt::NoModifier, 1, 0},
        {"diagonal under 5", press + QPointF(3, 3.9), press + QPointF(3, 3.9), Qt::LeftButton, Qt::NoModifier, 1, 0},
        {"exactly 5 points", press + QPointF(3, 4), press + QPointF(3, 4), Qt::LeftButton, Qt::NoModifier, 0, 1},
        {"released outside", press + QPointF(0, 4), QPointF(100, 80), Qt::LeftButton, Qt::NoModifier, 0, 0},
        {"right press", press, press, Qt::RightButton, Qt::NoModifier, 0, 0},
        {"Ctrl press", press, press, Qt::LeftButton, Qt::ControlModifier, 0, 0},
    };
    for (const Row& row : rows) {
        // A fresh overlay for each row keeps the counts and the press state of one row out of the
        // next.
        Overlay overlay(textClip(QStringLiteral("dragged text")));
        overlay.send(QEvent::MouseButtonPress, press, row.button, row.modifiers);
        overlay.send(QEvent::MouseMove, row.move, row.button, row.modifiers);
        overlay.send(QEvent::MouseButtonRelease, row.release, row.button, row.modifiers);
        EXPECT_EQ(overlay.copies, row.copies) << row.name;
        EXPECT_EQ(overlay.drags.runs, row.drags) << row.name;
        // Whatever the press turned into, the release must leave no state behind, including for
        // the rows that neither copy nor drag.
        EXPECT_FALSE(overlay.source.pressed()) << row.name;
        EXPECT_FALSE(overlay.source.dragging()) << row.name;
    }
}

TEST(ClipboardDragSource, TheDragOutlivesItsRunForTheProgramThatReadsTheDataAfterTheDrop)
{
    Overlay overlay(textClip(QStringLiteral("read after the drop")));
    // QPointer turns null when the drag is deleted, which lets the test ask whether it is still
    // alive without touching freed memory.
    QPointer<QDrag> ran;
    // Replaces the recording runner, so overlay.drags stays at its defaults in this test.
    overlay.source.setDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
        ran = &drag;
        return Qt::CopyAction;
    });
    overlay.send(QEvent::MouseButtonPress, QPointF(100, 30));
    overlay.send(QEvent::MouseMove, QPointF(110, 30));
    overlay.send(QEvent::MouseButtonRelease, QPointF(110, 30));
    ASSERT_FALSE(ran.isNull());
    // The event loop comes round, as it does before the program asks.
    for (int i = 0; i < 3; ++i) {
        // processEvents() alone doesn't carry out deleteLater() calls made at this loop level, so
        // they are sent by name. Without this a drag already queued for deletion would look alive
        // here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Has to stop the test on failure, because the next line goes through the pointer.
    ASSERT_FALSE(ran.isNull());
    EXPECT_EQ(ran->mimeData()->data(QStringLiteral("text/plain")), QByteArray("read after the drop"));
}

// The constructor has shown the overlay, so the invisible state comes from its accessibility
// interface and not from a hidden widget. The empty name and the lack of children leave a reader
// nothing to announce here.
TEST(ClipboardDragSource, AScreenReaderPassesOverTheOverlay)
{
    Overlay overlay(textClip(QStringLiteral("heard beneath")));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&overlay.source);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->state().invisible);
    EXPECT_EQ(element->text(QAccessible::Name), QString());
    EXPECT_EQ(element->childCount(), 0);
}

TEST(ClipboardDragSource, ADragOffersCopyingOnlyAndIsPublishedWhileItRuns)
{
    Overlay overlay(textClip(QStringLiteral("carried")));
    overlay.send(QEvent::MouseButtonPress, QPointF(10, 10));
    overlay.send(QEvent::MouseMove, QPointF(30, 10));
    // No release has been sent yet: the 20-point move alone ran the drag to its end.
    ASSERT_EQ(overlay.drags.runs, 1);
    // Compares the whole set of actions, so offering a move or a link beside the copy would fail
    // too.
    EXPECT_EQ(overlay.drags.offered, Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(overlay.drags.preferred, Qt::CopyAction);
    EXPECT_EQ(overlay.drags.sourceDuringRun, &overlay.source);
    // The session must be cleared when the runner returns, not at the release that follows.
    EXPECT_EQ(ClipboardDragSession::runningIn(&overlay.source), nullptr);
    EXPECT_TRUE(overlay.drags.formats.contains(ClipboardManagerPasteboardPolicy::plainTextType));
    // A drag copies nothing to the pasteboard by itself and ends the press.
    overlay.send(QEvent::MouseButtonRelease, QPointF(30, 10));
    EXPECT_EQ(overlay.copies, 0);
    // The next press starts fresh.
    overlay.send(QEvent::MouseButtonPress, QPointF(10, 10));
    // A press and release at one point must copy again, which shows that the finished drag left no
    // mark that swallows the next click.
    overlay.send(QEvent::MouseButtonRelease, QPointF(10, 10));
    EXPECT_EQ(overlay.copies, 1);
}

TEST(ClipboardDragSource, FilesFanOutAndInvalidFilesStartNoDrag)
{
    // Six files are enough to see the fan wrap round, since its offsets repeat after four.
    QStringList six;
    for (int i = 0; i < 6; ++i)
        six.append(QStringLiteral("file:///srv/shared/file-%1.txt").arg(i));
    Overlay overlay(fileClip(six));
    overlay.send(QEvent::MouseButtonPress, QPointF(10, 10));
    overlay.send(QEvent::MouseMove, QPointF(10, 20));
    ASSERT_EQ(overlay.drags.runs, 1);
    // The text/uri-list format ends its lines with CR LF, the last one included, hence the extra
    // pair after the join.
    EXPECT_EQ(overlay.drags.uriList, six.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    // File i is shifted by 3 × (i mod 4) points both ways: file 3 sits at 9, file 4 is back at 0.
    // The largest shift is therefore 9 for four files or more, which keeps the image size bounded.
    EXPECT_EQ(ClipboardDragSource::fanOut(6),
              (QList<QPoint>{{0, 0}, {3, 3}, {6, 6}, {9, 9}, {0, 0}, {3, 3}}));
    // The kind's 28-point symbol, fanned out 9 points further.
    EXPECT_EQ(overlay.drags.pixmapSize, QSize(37, 37));

    ClipboardManagerItem rejected = fileClip({QStringLiteral("file:///srv/a.txt")});
    // The clip is still a file clip, but its one URL isn't a local file, so there is nothing valid
    // to carry.
    rejected.originalFileURLs = QStringList{QStringLiteral("https://example.com/not-a-file")};
    Overlay refused(rejected);
    refused.send(QEvent::MouseButtonPress, QPointF(10, 10));
    refused.send(QEvent::MouseMove, QPointF(40, 10));
    EXPECT_EQ(refused.drags.runs, 0);
    refused.send(QEvent::MouseButtonRelease, QPointF(40, 10));
    // With no drag to start, the press remains a click although the pointer moved 30 points, and
    // the release inside the overlay copies.
    EXPECT_EQ(refused.copies, 1);
}

TEST(ClipboardDragSource, TheDragImageIsTheThumbnailAtMostNinetySixPointsOrTheKindSymbol)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> thumbnail;
        QSize size;
    };
    // Larger pictures shrink by their longer side: 400 by 200 is scaled by 96/400 to 96 by 48, and
    // 100 by 300 by 96/300 to 32 by 96. 50 by 30 already fits and isn't enlarged. Missing and
    // undecodable bytes both end at the 28-point symbol.
    const Row rows[] = {
        {"wide thumbnail", encodedImage(400, 200), QSize(96, 48)},
        {"tall thumbnail", encodedImage(100, 300), QSize(32, 96)},
        {"small thumbnail", encodedImage(50, 30), QSize(50, 30)},
        {"no thumbnail", std::nullopt, QSize(28, 28)},
        {"undecodable thumbnail", QByteArray("not a picture"), QSize(28, 28)},
    };
    for (const Row& row : rows) {
        ClipboardManagerItem clip = textClip(QStringLiteral("pictured"));
        clip.thumbnailPNG = row.thumbnail;
        const QPixmap image = ClipboardDragSource::dragImage(clip);
        EXPECT_EQ(image.size(), row.size) << row.name;
        // A fan of one has the single offset (0, 0), so it must add no margin.
        EXPECT_EQ(ClipboardDragSource::fannedImage(image, 1).size(), row.size) << row.name;
    }
}

TEST(ClipboardDragSource, AKindSymbolIsDrawnInDarkInkThatReadsOnLightGround)
{
    // Without a compositor X11 draws a drag image on a light square, and the
    // folder views it is dropped on are light: a white symbol would vanish.
    struct Row {
        const char* name;
        ClipboardManagerItem clip;
    };
    const Row rows[] = {
        {"text", textClip(QStringLiteral("no picture"))},
        {"file", fileClip({QStringLiteral("file:///srv/shared/plan.txt")})},
        {"link", linkClip(QStringLiteral("https://example.com/page"))},
    };
    for (const Row& row : rows) {
        const QImage image = ClipboardDragSource::dragImage(row.clip).toImage();
        ASSERT_FALSE(image.isNull()) << row.name;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Counts nearly opaque, dark pixels, leaving out the transparent ground and the
                // faint edges of the strokes.
                if (pixel.alpha() > 200 && pixel.lightnessF() < 0.3)
                    ++inked;
            }
        }
        EXPECT_GT(inked, 20) << row.name;
    }
}

// The second drag is nested inside the first one's runner, so the two overlap although everything
// runs on one thread. A single shared record of the running drag would be overwritten by the
// second and fail here.
TEST(ClipboardDragSource, EachWindowsSessionNamesTheDragThatBeganInItUntilItsEnd)
{
    Overlay first(textClip(QStringLiteral("first")));
    Overlay second(textClip(QStringLiteral("second")));
    QWidget* firstDuringFirst = nullptr;
    QWidget* firstDuringSecond = nullptr;
    QWidget* secondDuringSecond = nullptr;
    // While the first drag runs, the second window starts one of its own.
    first.source.setDragRunner([&](QDrag&, Qt::DropActions, Qt::DropAction) {
        firstDuringFirst = ClipboardDragSession::runningIn(&first.source);
        second.source.setDragRunner([&](QDrag&, Qt::DropActions, Qt::DropAction) {
            firstDuringSecond = ClipboardDragSession::runningIn(&first.source);
            secondDuringSecond = ClipboardDragSession::runningIn(&second.source);
            return Qt::IgnoreAction;
        });
        // These two events run the second drag from start to end before the first runner returns.
        second.send(QEvent::MouseButtonPress, QPointF(10, 10));
        second.send(QEvent::MouseMove, QPointF(30, 10));
        return Qt::IgnoreAction;
    });
    first.send(QEvent::MouseButtonPress, QPointF(10, 10));
    first.send(QEvent::MouseMove, QPointF(30, 10));
    EXPECT_EQ(firstDuringFirst, &first.source);
    EXPECT_EQ(firstDuringSecond, &first.source) << "each window keeps its own";
    EXPECT_EQ(secondDuringSecond, &second.source);
    EXPECT_EQ(ClipboardDragSession::runningIn(&first.source), nullptr);
    EXPECT_EQ(ClipboardDragSession::runningIn(&second.source), nullptr);
    // A window no drag began in has none.
    QWidget elsewhere;
    EXPECT_EQ(ClipboardDragSession::runningIn(&elsewhere), nullptr);
    EXPECT_FALSE(first.source.dragging());
    EXPECT_FALSE(second.source.dragging());
    // A cancelled drag copied nothing.
    EXPECT_EQ(first.copies + second.copies, 0);
}

TEST(ClipboardDragSource, APictureIsOfferedAsAPrivateFileBesideItsData)
{
    // Dropped on a file manager, a picture makes a file there: the drag
    // offers one, written for it into a private folder of the cache.
    const ClipboardManagerItem clip = imageClip(60, 40);
    const QByteArray png = clip.representations.value(ClipboardManagerPasteboardPolicy::pngType);
    ASSERT_FALSE(png.isEmpty());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    ASSERT_FALSE(cache.isEmpty());
    const QString drags = cache + QStringLiteral("/PierLane/Drags");
    // An earlier drag's file, long past: it goes with this drag.
    const QString old = drags + QStringLiteral("/EARLIER");
    ASSERT_TRUE(QDir().mkpath(old));
    {
        QFile earlier(old + QStringLiteral("/Image.png"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(png);
        earlier.flush();
        // The flush has to come first: bytes still buffered would be written on closing and set
        // the modification time back to now.
        earlier.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    const time_t hourAgo = time_t(QDateTime::currentSecsSinceEpoch() - 3600);
    const utimbuf aged{hourAgo, hourAgo};
    // The folder is aged after the file is in it, because creating an entry renews the folder's
    // own time.
    ASSERT_EQ(utime(old.toLocal8Bit().constData(), &aged), 0);

    Overlay overlay(clip);
    overlay.send(QEvent::MouseButtonPress, QPointF(10, 10));
    overlay.send(QEvent::MouseMove, QPointF(30, 10));
    ASSERT_EQ(overlay.drags.runs, 1);
    EXPECT_TRUE(overlay.drags.formats.contains(ClipboardManagerPasteboardPolicy::pngType));
    ASSERT_TRUE(overlay.drags.formats.contains(QStringLiteral("text/uri-list")));
    ASSERT_TRUE(overlay.drags.uriList.endsWith("\r\n"));
    // One file gives one line, so removing the last two bytes, CR LF, leaves the bare encoded URL.
    const QUrl url = QUrl::fromEncoded(overlay.drags.uriList.chopped(2));
    ASSERT_TRUE(url.isLocalFile()) << overlay.drags.uriList.constData();
    const QFileInfo file(url.toLocalFile());
    // section(…, 0, -2) drops the last part of the path, so this checks that the file lies in a
    // folder of its own directly under Drags.
    EXPECT_EQ(file.dir().absolutePath().section(QLatin1Char('/'), 0, -2), QDir(drags).absolutePath());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("Image ")));
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral(".png")));
    QFile written(file.absoluteFilePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), png);
    // The mask keeps just the bits that must be off; a result of 0 means neither the group nor
    // others can read the file.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral("/Image.png")));
    // The emptied folder has to go as well as the file in it.
    EXPECT_FALSE(QFileInfo::exists(old));

    // A text clip carries no file.
    Overlay text(textClip(QStringLiteral("no file for me")));
    text.send(QEvent::MouseButtonPress, QPointF(10, 10));
    text.send(QEvent::MouseMove, QPointF(30, 10));
    ASSERT_EQ(text.drags.runs, 1);
    EXPECT_FALSE(text.drags.formats.contains(QStringLiteral("text/uri-list")));
}
