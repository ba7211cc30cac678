// The contact sheet: its fixed table of faces, its measurements and the
// picture it writes.
#include "widgets/WidgetContactSheet.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/WidgetView.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Sheet = WidgetContactSheet;

bool isGrey(QRgb pixel, int level)
{
    return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - level) <= 1 && std::abs(qGreen(pixel) - level) <= 1 &&
           std::abs(qBlue(pixel) - level) <= 1;
}

// How many pixels of the image inside `area` (in pixels) are not the grey.
int pixelsOtherThan(const QImage& image, const QRect& area, int grey)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isGrey(image.pixel(x, y), grey))
                ++count;
        }
    }
    return count;
}

QRect scaled(const QRect& rect, double scale)
{
    return QRect(int(std::lround(rect.x() * scale)), int(std::lround(rect.y() * scale)),
                 int(std::lround(rect.width() * scale)), int(std::lround(rect.height() * scale)));
}

class WidgetContactSheetTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    void SetUp() override { store = makeStore(true); }
};

} // namespace

TEST(WidgetContactSheetTable, RowsMeasureAsTheLayoutRequires)
{
    const std::vector<std::pair<double, double>> expected{{754, 88}, {754, 88}, {754, 98}, {680, 88}, {402, 88}};
    const auto& rows = Sheet::rows();
    ASSERT_EQ(rows.size(), expected.size());
    size_t faces = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_DOUBLE_EQ(Sheet::rowWidth(rows[i]), expected[i].first);
        EXPECT_DOUBLE_EQ(Sheet::rowHeight(rows[i]), expected[i].second);
        for (const Sheet::Face& face : rows[i]) {
            SCOPED_TRACE(rawValue(face.kind).toStdString());
            EXPECT_DOUBLE_EQ(face.widgetWidth, defaultWidth(face.kind)) << "every face shows the default width";
            EXPECT_DOUBLE_EQ(face.previewHeight, expected[i].second) << "a row's faces share one height";
        }
        faces += rows[i].size();
    }
    EXPECT_EQ(faces, 16u);
    EXPECT_EQ(rows[0].front().kind, WidgetKind::battery);
    EXPECT_EQ(rows[4].back().kind, WidgetKind::files);

    EXPECT_DOUBLE_EQ(Sheet::sheetSize().width(), 810);
    EXPECT_GT(Sheet::headerHeight(), 0);
    EXPECT_DOUBLE_EQ(Sheet::sheetSize().height(), Sheet::headerHeight() + 88 * 4 + 98 + 5 * 18 + 6 + 56);
}

TEST_F(WidgetContactSheetTest, FacesSitInTheirRowsAtTheirSizes)
{
    Sheet sheet(*store);
    EXPECT_EQ(sheet.size(), QSize(810, int(std::ceil(Sheet::sheetSize().height()))));
    ASSERT_EQ(sheet.faces().size(), 16);

    int index = 0;
    double top = 28 + Sheet::headerHeight() + 6;
    for (const auto& row : Sheet::rows()) {
        top += 18;
        int left = 28;
        for (const Sheet::Face& face : row) {
            const WidgetView* view = sheet.faces()[index++];
            SCOPED_TRACE(rawValue(face.kind).toStdString());
            EXPECT_EQ(view->widget().kind, face.kind);
            EXPECT_DOUBLE_EQ(view->widget().width, face.widgetWidth);
            EXPECT_DOUBLE_EQ(view->widgetWidth(), face.frameWidth);
            EXPECT_DOUBLE_EQ(view->widgetHeight(), face.previewHeight);
            EXPECT_EQ(view->geometry(), QRect(left, int(top), int(face.frameWidth), int(face.previewHeight)));
            left += int(face.frameWidth) + 12;
        }
        top += Sheet::rowHeight(row);
    }
    EXPECT_DOUBLE_EQ(top + 28, Sheet::sheetSize().height());

    // The drawer's environment reaches every face.
    WidgetEnvironment snapshot;
    snapshot.widgetSnapshot = true;
    snapshot.darkAppearance = true;
    sheet.setEnvironment(snapshot);
    for (const WidgetView* view : sheet.faces())
        EXPECT_EQ(view->environment(), snapshot);
}

TEST_F(WidgetContactSheetTest, WritesThePictureAtTheScale)
{
    QTemporaryDir output(privateRoot() + QStringLiteral("/sheet-XXXXXX"));
    ASSERT_TRUE(output.isValid());
    for (bool dark : {true, false}) {
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(QStringLiteral("dark %1, scale %2").arg(dark).arg(scale).toStdString());
            Sheet sheet(*store);
            WidgetEnvironment environment;
            environment.widgetSnapshot = true;
            environment.darkAppearance = dark;
            sheet.setEnvironment(environment);

            const QString path = output.filePath(QStringLiteral("sheet-%1-%2.png").arg(dark).arg(scale));
            EXPECT_EQ(sheet.renderPNG(path, scale), std::nullopt);
            QImage image(path);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), int(std::ceil(810 * scale)));
            EXPECT_EQ(image.height(), int(std::ceil(std::ceil(Sheet::sheetSize().height()) * scale)));

            // The fixed grey card, whatever the scheme.
            EXPECT_TRUE(isGrey(image.pixel(2, 2), 232));
            EXPECT_TRUE(isGrey(image.pixel(image.width() - 3, image.height() - 3), 232));
            // The header's title ink is there, darker than the card.
            const QRect header = scaled(QRect(28, 28, 300, int(Sheet::headerHeight())), scale);
            EXPECT_GT(pixelsOtherThan(image, header, 232), 0);
            // Every face leaves a picture in its frame.
            for (const WidgetView* face : sheet.faces()) {
                SCOPED_TRACE(rawValue(face->widget().kind).toStdString());
                EXPECT_GT(pixelsOtherThan(image, scaled(face->geometry(), scale), 232),
                          face->width() * face->height() * scale * scale / 4);
            }
            // The gap between two faces of a row stays grey.
            const QRect gap = sheet.faces()[0]->geometry();
            EXPECT_TRUE(isGrey(image.pixel(int((gap.right() + 7) * scale), int(gap.center().y() * scale)), 232));
        }
    }
}

TEST_F(WidgetContactSheetTest, ReportsAFileThatCannotBeWritten)
{
    QTemporaryDir output(privateRoot() + QStringLiteral("/sheet-XXXXXX"));
    ASSERT_TRUE(output.isValid());
    Sheet sheet(*store);
    const QString path = output.filePath(QStringLiteral("missing/sheet.png"));
    const std::optional<QString> error = sheet.renderPNG(path, 2);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(sheet.renderPNG(output.filePath(QStringLiteral("sheet.png")), 0).has_value());
    EXPECT_FALSE(QFileInfo::exists(output.filePath(QStringLiteral("sheet.png"))));
}
