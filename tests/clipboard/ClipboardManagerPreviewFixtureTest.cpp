// The synthetic history of the preview windows: six items of every kind,
// newest first and three minutes apart, the same content on every call under
// fresh identifiers, with a drawn landscape that the thumbnail decoder takes.

#include "clipboard/ClipboardManagerHistory.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerPreviewFixture.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"

#include <QImage>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

using namespace pierlane;

namespace preview_fixture_test {

namespace Policy = ClipboardManagerPasteboardPolicy;

QDateTime utc(const char* text)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    date.setTimeSpec(Qt::UTC);
    return date;
}

// The colour of the drawing at (x, y) counted from its bottom left.
QColor drawnAt(const QImage& image, int x, int yFromBottom)
{
    return image.pixelColor(x, image.height() - 1 - yFromBottom);
}

bool near(const QColor& got, double red, double green, double blue)
{
    const double tolerance = 1.5 / 255;
    return std::abs(got.redF() - red) < tolerance && std::abs(got.greenF() - green) < tolerance
        && std::abs(got.blueF() - blue) < tolerance && got.alpha() == 255;
}

} // namespace preview_fixture_test

using namespace preview_fixture_test;

TEST(ClipboardManagerPreviewFixture, HoldsOneItemOfEachShapeNewestFirstThreeMinutesApart)
{
    const QList<ClipboardManagerItem> items = ClipboardManagerPreviewFixture::items();
    const QString note = QStringLiteral("Weekend field notes\n\nTake the coastal path. Bring a sketchbook, find a "
                                        "quiet spot, and leave room for an unplanned stop.");
    const QString address = QStringLiteral("24 Example Lane\nSample City, CA 00000");
    const QString file = QStringLiteral("file:///tmp/PierLane-Synthetic-Preview/Project%20notes.pdf");
    struct Expected {
        ClipboardManagerKind kind;
        const char* added;
        QString type;
        bool thumbnail;
        std::optional<QString> pageTitle;
    };
    const Expected expected[] = {
        {ClipboardManagerKind::file, "2026-10-06T12:00:00", Policy::fileURLType, false, std::nullopt},
        {ClipboardManagerKind::image, "2026-10-06T11:57:00", Policy::pngType, true, std::nullopt},
        {ClipboardManagerKind::link, "2026-10-06T11:54:00", Policy::linkType, true,
         QStringLiteral("A small guide to getting outside")},
        {ClipboardManagerKind::text, "2026-10-06T11:51:00", Policy::plainTextType, false, std::nullopt},
        {ClipboardManagerKind::text, "2026-10-06T11:48:00", Policy::plainTextType, false, std::nullopt},
        {ClipboardManagerKind::link, "2026-10-06T11:45:00", Policy::linkType, false, std::nullopt},
    };
    ASSERT_EQ(size_t(items.size()), std::size(expected));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const ClipboardManagerItem& item = items[i];
        EXPECT_EQ(item.kind, expected[i].kind);
        EXPECT_EQ(item.added, utc(expected[i].added));
        EXPECT_EQ(item.representations.keys(), QStringList{expected[i].type});
        EXPECT_EQ(item.thumbnailPNG.has_value(), expected[i].thumbnail);
        EXPECT_EQ(item.pageTitle, expected[i].pageTitle);
        EXPECT_EQ(item.fingerprint, Policy::fingerprint(item));
        EXPECT_FALSE(item.id.isNull());
    }

    EXPECT_EQ(items[0].originalFileURLs, QStringList{file});
    EXPECT_EQ(items[0].representations.value(Policy::fileURLType), file.toUtf8());
    EXPECT_EQ(items[0].title(), QStringLiteral("Project notes.pdf"));
    EXPECT_EQ(items[3].originalText, note);
    EXPECT_EQ(items[3].representations.value(Policy::plainTextType), note.toUtf8());
    EXPECT_EQ(items[4].originalText, address);

    // Both links go to one reserved documentation host over https.
    const QUrl fieldNotes(*items[2].originalURL);
    const QUrl readingList(*items[5].originalURL);
    EXPECT_EQ(fieldNotes.path(), QStringLiteral("/field-notes"));
    EXPECT_EQ(readingList.path(), QStringLiteral("/reading-list"));
    EXPECT_EQ(fieldNotes.scheme(), QStringLiteral("https"));
    EXPECT_EQ(readingList.scheme(), QStringLiteral("https"));
    EXPECT_EQ(fieldNotes.host(), readingList.host());
    EXPECT_TRUE(fieldNotes.host() == QStringLiteral("example.com") || fieldNotes.host().endsWith(QStringLiteral(".example"))
                || fieldNotes.host() == QStringLiteral("example.org") || fieldNotes.host() == QStringLiteral("example.net"));
    EXPECT_EQ(items[2].representations.value(Policy::linkType), items[2].originalURL->toUtf8());
}

TEST(ClipboardManagerPreviewFixture, EachCallGivesTheSameContentUnderFreshIdentifiers)
{
    const QList<ClipboardManagerItem> first = ClipboardManagerPreviewFixture::items();
    const QList<ClipboardManagerItem> second = ClipboardManagerPreviewFixture::items();
    ASSERT_EQ(first.size(), second.size());
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < first.size(); ++i) {
        ids.insert(first[i].id);
        ids.insert(second[i].id);
        ClipboardManagerItem same = second[i];
        same.id = first[i].id;
        EXPECT_EQ(same, first[i]) << i;
    }
    EXPECT_EQ(ids.size(), first.size() * 2);
}

TEST(ClipboardManagerPreviewFixture, TheArtworkIsTheDrawnLandscapeWithinTheThumbnailBounds)
{
    const QList<ClipboardManagerItem> items = ClipboardManagerPreviewFixture::items();
    const QByteArray png = items[1].representations.value(Policy::pngType);
    EXPECT_EQ(items[1].thumbnailPNG, png);
    EXPECT_EQ(items[2].thumbnailPNG, png);

    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), QSize(512, 320));
    struct Spot {
        const char* what;
        int x;
        int y;
        double red, green, blue;
    };
    const Spot spots[] = {
        {"sky", 10, 310, 0.79, 0.88, 0.85},
        {"sun", 385, 225, 0.99, 0.78, 0.45},
        {"back hill", 30, 120, 0.28, 0.53, 0.48},
        {"front hill", 500, 10, 0.12, 0.31, 0.29},
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.what);
        const QColor got = drawnAt(image, spot.x, spot.y);
        EXPECT_TRUE(near(got, spot.red, spot.green, spot.blue)) << got.name().toStdString();
    }

    // The stored thumbnail decodes in every view.
    const std::optional<QImage> thumbnail = ClipboardManagerThumbnailDecoder::decode(png, 240);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(240, 150));
}

TEST(ClipboardManagerPreviewFixture, TheHistoryKeepsEveryItemInItsOrder)
{
    const QList<ClipboardManagerItem> items = ClipboardManagerPreviewFixture::items();
    ClipboardManagerHistory history;
    history.cap = 50;
    history.restore(items);
    EXPECT_EQ(history.items, items);
}
