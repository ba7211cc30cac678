// The contact sheet: its fixed table of faces, its measurements and the
// picture it writes.
#include "widgets/WidgetContactSheet.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/WidgetView.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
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

// The sheet's faces as the layout lays them out: row by row, kind, widget
// width, frame width and preview height in points.
struct SheetFaceRow {
    int row;
    WidgetKind kind;
    double widgetWidth;
    double frameWidth;
    double previewHeight;
};

const std::vector<SheetFaceRow>& sheetFaceTable()
{
    using K = WidgetKind;
    static const std::vector<SheetFaceRow> table{
        {1, K::battery, 64, 116, 88},    {1, K::cpu, 136, 162, 88},      {1, K::memory, 64, 116, 88},
        {1, K::controls, 200, 324, 88},  {2, K::music, 200, 306, 88},    {2, K::focus, 124, 194, 88},
        {2, K::weather, 100, 230, 88},   {3, K::reminders, 250, 322, 98}, {3, K::calendar, 180, 282, 98},
        {3, K::activity, 60, 126, 98},   {4, K::stopwatch, 160, 226, 88}, {4, K::water, 100, 140, 88},
        {4, K::fileSearch, 210, 290, 88}, {5, K::clock, 90, 110, 88},     {5, K::apps, 152, 160, 88},
        {5, K::files, 72, 108, 88},
    };
    return table;
}

// One face drawn on its own, at the scale, over the card's grey: what the
// sheet must show inside that face's frame.
QImage loneFace(DockStore& store, const WidgetServices& services, const SheetFaceRow& face,
               const WidgetEnvironment& environment, double scale)
{
    DockWidget widget = DockWidget::create(face.kind);
    widget.width = face.widgetWidth;
    WidgetView view(store, withSessionServices(store, services), widget, face.frameWidth, face.previewHeight, std::nullopt);
    view.setEnvironment(environment);
    view.resize(int(face.frameWidth), int(face.previewHeight));
    QImage image(int(std::lround(face.frameWidth * scale)), int(std::lround(face.previewHeight * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(232, 232, 232));
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The share of pixels of `area` in `sheet` that match `face` to within two
// levels per channel, leaving out a margin of `margin` pixels along the edges
// (where the rounded corners let the face's shadow show on the sheet).
double matchingShare(const QImage& sheet, const QRect& area, const QImage& face, int margin)
{
    int matching = 0;
    int total = 0;
    for (int y = margin; y < std::min(area.height(), face.height()) - margin; ++y) {
        for (int x = margin; x < std::min(area.width(), face.width()) - margin; ++x) {
            const QRgb a = sheet.pixel(area.left() + x, area.top() + y);
            const QRgb b = face.pixel(x, y);
            ++total;
            if (std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
                std::abs(qBlue(a) - qBlue(b)) <= 2)
                ++matching;
        }
    }
    return total ? double(matching) / total : 0;
}

class WidgetContactSheetTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    std::unique_ptr<DockLiveServices> live;
    WidgetServices services;
    void SetUp() override
    {
        store = makeStore(true);
        live = std::make_unique<DockLiveServices>(*store);
        services = withLiveServices(*live, withSessionServices(*store));
    }
};

} // namespace

TEST(WidgetContactSheetTable, RowsMeasureAsTheLayoutRequires)
{
    // Every face, in order, as the layout's table gives it.
    std::vector<Sheet::Face> laidOut;
    for (const auto& row : Sheet::rows())
        laidOut.insert(laidOut.end(), row.begin(), row.end());
    ASSERT_EQ(laidOut.size(), sheetFaceTable().size());
    for (size_t i = 0; i < laidOut.size(); ++i) {
        const SheetFaceRow& want = sheetFaceTable()[i];
        SCOPED_TRACE(rawValue(want.kind).toStdString());
        EXPECT_EQ(laidOut[i].kind, want.kind);
        EXPECT_DOUBLE_EQ(laidOut[i].widgetWidth, want.widgetWidth);
        EXPECT_DOUBLE_EQ(laidOut[i].frameWidth, want.frameWidth);
        EXPECT_DOUBLE_EQ(laidOut[i].previewHeight, want.previewHeight);
    }
    std::vector<size_t> perRow;
    for (const auto& row : Sheet::rows())
        perRow.push_back(row.size());
    EXPECT_EQ(perRow, (std::vector<size_t>{4, 3, 3, 3, 3}));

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
    Sheet sheet(*store, nullptr, services);
    EXPECT_EQ(sheet.size(), QSize(810, int(std::ceil(Sheet::sheetSize().height()))));
    ASSERT_EQ(sheet.faces().size(), 16);

    int index = 0;
    double top = 28 + Sheet::headerHeight() + 6;
    int left = 28;
    int row = 0;
    for (const SheetFaceRow& face : sheetFaceTable()) {
        if (face.row != row) {
            if (row != 0)
                top += face.row == 4 ? 98 : 88; // the row just left: row 3 is the tall one
            top += 18;
            left = 28;
            row = face.row;
        }
        const WidgetView* view = sheet.faces()[index++];
        SCOPED_TRACE(rawValue(face.kind).toStdString());
        EXPECT_EQ(view->widget().kind, face.kind);
        EXPECT_DOUBLE_EQ(view->widget().width, face.widgetWidth);
        EXPECT_DOUBLE_EQ(view->widget().width, defaultWidth(face.kind));
        EXPECT_FALSE(view->widget().compact);
        EXPECT_DOUBLE_EQ(view->widget().heightFraction, 1);
        EXPECT_DOUBLE_EQ(view->widgetWidth(), face.frameWidth);
        EXPECT_DOUBLE_EQ(view->widgetHeight(), face.previewHeight);
        EXPECT_EQ(view->geometry(), QRect(left, int(top), int(face.frameWidth), int(face.previewHeight)));
        left += int(face.frameWidth) + 12;
    }
    top += 88; // row 5
    EXPECT_DOUBLE_EQ(top + 28, Sheet::sheetSize().height());
    // Each face shows a widget of its own.
    QSet<QUuid> identifiers;
    for (const WidgetView* view : sheet.faces())
        identifiers.insert(view->widget().id);
    EXPECT_EQ(identifiers.size(), 16);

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
            Sheet sheet(*store, nullptr, services);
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
            // Every frame holds its own kind's face at its own size, exactly as
            // that face draws on its own: not another kind's face, not an
            // empty frame, not a face at another size or scale.
            ASSERT_EQ(sheet.faces().size(), qsizetype(sheetFaceTable().size()));
            for (size_t i = 0; i < sheetFaceTable().size(); ++i) {
                const SheetFaceRow& want = sheetFaceTable()[i];
                SCOPED_TRACE(rawValue(want.kind).toStdString());
                const QRect frame = scaled(sheet.faces()[qsizetype(i)]->geometry(), scale);
                EXPECT_GT(pixelsOtherThan(image, frame, 232), frame.width() * frame.height() / 4);
                const int margin = int(std::lround(14 * scale));
                const double own = matchingShare(image, frame, loneFace(*store, services, want, environment, scale), margin);
                EXPECT_GT(own, 0.999);
                // A neighbour of another kind does not match this frame.
                const SheetFaceRow& other = sheetFaceTable()[(i + 1) % sheetFaceTable().size()];
                SheetFaceRow otherAtThisSize = other;
                otherAtThisSize.frameWidth = want.frameWidth;
                otherAtThisSize.previewHeight = want.previewHeight;
                const double foreign =
                    matchingShare(image, frame, loneFace(*store, services, otherAtThisSize, environment, scale), margin);
                EXPECT_LT(foreign, own - 0.005) << own;
            }
            // The gap between two faces of a row stays grey.
            const QRect gap = sheet.faces()[0]->geometry();
            EXPECT_TRUE(isGrey(image.pixel(int((gap.right() + 7) * scale), int(gap.center().y() * scale)), 232));
        }
    }
}

TEST_F(WidgetContactSheetTest, FacesThatFollowTheClockShowTheSampleMomentOnlyInAStillPicture)
{
    // Drawn for a still picture the clock-bound faces show the sample moment;
    // drawn live they show the current one, so their pictures differ, while a
    // face that follows no clock stays the same.
    auto render = [this](bool snapshot) {
        Sheet sheet(*store, nullptr, services);
        WidgetEnvironment environment;
        environment.widgetSnapshot = snapshot;
        environment.darkAppearance = true;
        sheet.setEnvironment(environment);
        return sheet.renderImage(1).convertToFormat(QImage::Format_ARGB32);
    };
    Sheet layout(*store, nullptr, services);
    const QImage still = render(true);
    const QImage live = render(false);
    // The time and date, the next event against the day, and the stopwatch's
    // sample lap; every other face of the sheet draws the same either way.
    const QSet<WidgetKind> followTheClock{WidgetKind::clock, WidgetKind::calendar, WidgetKind::stopwatch};
    int following = 0;
    for (int i = 0; i < layout.faces().size(); ++i) {
        const WidgetKind kind = layout.faces()[i]->widget().kind;
        SCOPED_TRACE(rawValue(kind).toStdString());
        const QRect frame = layout.faces()[i]->geometry();
        if (followTheClock.contains(kind)) {
            ++following;
            EXPECT_NE(still.copy(frame), live.copy(frame));
        } else {
            EXPECT_EQ(still.copy(frame), live.copy(frame));
        }
    }
    EXPECT_EQ(following, 3);
}

TEST_F(WidgetContactSheetTest, ReportsAFileThatCannotBeWritten)
{
    QTemporaryDir output(privateRoot() + QStringLiteral("/sheet-XXXXXX"));
    ASSERT_TRUE(output.isValid());
    Sheet sheet(*store, nullptr, services);
    const QString path = output.filePath(QStringLiteral("missing/sheet.png"));
    const std::optional<QString> error = sheet.renderPNG(path, 2);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(sheet.renderPNG(output.filePath(QStringLiteral("sheet.png")), 0).has_value());
    EXPECT_FALSE(QFileInfo::exists(output.filePath(QStringLiteral("sheet.png"))));
}
