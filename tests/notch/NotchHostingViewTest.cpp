#include "notch/NotchHostingView.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QByteArray notchTestLongFileEntry(int bytes)
{
    QByteArray entry("file:///");
    entry.append(QByteArray(bytes - entry.size(), 'a'));
    return entry;
}

QByteArray notchTestFileList(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "file:///tmp/file-" + QByteArray::number(i) + "\r\n";
    return body;
}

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

QList<QUrl> notchTestFileURLs(int count)
{
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls.append(QUrl(QStringLiteral("file:///tmp/file-%1").arg(i)));
    return urls;
}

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
    EXPECT_TRUE(NotchHostingView::offersFileURL("https://example.com\r\nfile:///tmp/a\r\n"));
    EXPECT_FALSE(NotchHostingView::offersFileURL("https://example.com\r\n"));
    EXPECT_FALSE(NotchHostingView::offersFileURL(""));
}

TEST(NotchHostingViewDrop, AHugeBodyIsReadOnlyAsFarAsNeeded)
{
    // A body of endless comments is cut at the byte limit: refused, and the
    // rest is never read.
    QByteArray body;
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
    EXPECT_EQ(askedPoint, QPointF(view.mapToGlobal(QPointF(30, 40))));
    EXPECT_FALSE(view.isOpaque());
}

} // namespace
