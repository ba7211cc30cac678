// The notch's file picture: the name and extension it reads from a URL, and
// the document symbol it draws inside the area it is given and nowhere else.

#include "notch/tabs/NotchFileThumbnail.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(NotchFileThumbnail, ReadsTheNameAndTheExtensionFromTheURL)
{
    struct Row {
        const char* url;
        const char* name;
        const char* badge;
    };
    const Row rows[] = {
        {"file:///home/sam/Report.pdf", "Report.pdf", "PDF"},
        {"file:///tmp/photo.jpeg", "photo.jpeg", "JPEG"},
        {"file:///tmp/archive.tar.gz", "archive.tar.gz", "GZ"},
        {"file:///tmp/notes", "notes", ""},
        {"file:///home/sam/.profile", ".profile", ""},
        {"file:///tmp/trailing.", "trailing.", ""},
        {"file:///tmp/slides.keynote", "slides.keynote", ""},
        {"file:///tmp/With%20Space.txt", "With Space.txt", "TXT"},
    };
    for (const Row& row : rows) {
        const NotchFileThumbnail thumbnail(QUrl(QString::fromUtf8(row.url)));
        EXPECT_EQ(thumbnail.fileName(), QString::fromUtf8(row.name)) << row.url;
        EXPECT_EQ(thumbnail.badge(), QString::fromUtf8(row.badge)) << row.url;
    }
}

TEST(NotchFileThumbnail, ThePageFitsTheAreaAtMostThirtyPointsTall)
{
    struct Row {
        QRectF area;
        QRectF page;
    };
    const Row rows[] = {
        // A card's tile inside its padding: 30 tall, 22.5 wide, centred.
        {QRectF(3, 3, 76, 44), QRectF(29.75, 10, 22.5, 30)},
        // Lower than 30: as tall as the area.
        {QRectF(0, 0, 40, 20), QRectF(12.5, 0, 15, 20)},
        // Narrow: the width decides.
        {QRectF(0, 0, 12, 40), QRectF(0, 12, 12, 16)},
        {QRectF(0, 0, 0, 0), QRectF(0, 0, 0, 0)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NotchFileThumbnail::pageRect(row.area), row.page);
}

TEST(NotchFileThumbnail, DrawsTheSymbolOnlyInsideItsArea)
{
    for (const char* url : {"file:///tmp/a.pdf", "file:///tmp/plain"}) {
        QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QRect area(20, 10, 60, 40);
        {
            QPainter painter(&image);
            NotchFileThumbnail(QUrl(QString::fromLatin1(url))).paint(painter, area, Qt::white);
        }
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                (area.contains(x, y) ? inside : outside) += 1;
            }
        }
        EXPECT_GT(inside, 40) << url;
        EXPECT_EQ(outside, 0) << url;
    }
}
