// The view bitmap writer offscreen: the picture's size with the caption
// strip, the caption, the view framed at exactly its size, the appearance,
// the file's name and replacement, and each way a write fails: no folder,
// an inner folder of the name missing, a folder that is a file, a bitmap
// too large to make. No window is ever shown, and the view goes with the
// call.
#include "devtools/render/NativeViewBitmap.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// A view that fills itself with one colour.
class Swatch : public QWidget {
public:
    explicit Swatch(QColor colour)
        : m_colour(colour)
    {
    }

protected:
    // Filling the whole rect() gives each pixel of the view's final geometry the one colour, so
    // the tests can read the view's place and size straight from the picture.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// The caller owns the result, which is the form write and compose take. The default red is the
// colour isRed looks for.
std::unique_ptr<QWidget> swatch(QColor colour = Qt::red)
{
    return std::make_unique<Swatch>(colour);
}

// The limits leave some room around pure red instead of asking for an exact value. The alpha is
// not looked at.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) < 15 && qBlue(pixel) < 15;
}

class NativeViewBitmapTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test's body from running, so no test goes on to write
    // below a folder that was not made.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QUrl folder() const { return QUrl::fromLocalFile(m_folder.path()); }
    // Reads a written picture back by the name given to write. A file that is missing or
    // unreadable gives a null image of size 0 by 0, which shows up in the size checks.
    QImage written(const QString& name) const
    {
        return QImage(m_folder.filePath(name + QStringLiteral("-view-bitmap.png")), "PNG");
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot would also break the
    // comparisons. Folders are not listed.
    QStringList files() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); }

    // Each test has its own fixture and so its own folder, which is removed with its contents when
    // the fixture goes.
    QTemporaryDir m_folder;
};

TEST_F(NativeViewBitmapTest, ThePictureIsTheViewUnderTheCaptionStrip)
{
    NativeToolsPreview::write(swatch(), QSizeF(880, 740), QStringLiteral("script-editor"), folder(),
                              NativeColorScheme::dark);
    EXPECT_EQ(files(), QStringList{QStringLiteral("script-editor-view-bitmap.png")});
    const QImage image = written(QStringLiteral("script-editor"));
    // The height is the view's 740 points plus the strip's 40, at one pixel to the point. The
    // check is fatal because the pixel reads below need these bounds.
    ASSERT_EQ(image.size(), QSize(880, 780));
    // The strip on top, the view's frame below it, to every edge.
    EXPECT_FALSE(isRed(image.pixel(440, 39)));
    // The four corners of the frame, rows 40 to 779 and columns 0 to 879, and a point well inside
    // it. A gap or margin on any side would leave a corner that is not red.
    for (QPoint point : {QPoint(0, 40), QPoint(879, 40), QPoint(0, 779), QPoint(879, 779), QPoint(440, 400)})
        EXPECT_TRUE(isRed(image.pixel(point))) << point.x() << "," << point.y();
}

TEST_F(NativeViewBitmapTest, TheCaptionNamesThePictureAndSaysItIsNoCapture)
{
    EXPECT_EQ(NativeToolsPreview::caption(QStringLiteral("script-editor")),
              QStringLiteral("NATIVE VIEW BITMAP \u00b7 script-editor \u00b7 Not a desktop capture"));
    // compose stops before anything is drawn or written, so the label can be looked up in the
    // widget tree first and the same tree drawn afterwards.
    const std::unique_ptr<QWidget> root = NativeToolsPreview::compose(
        swatch(), QSizeF(300, 200), QStringLiteral("ocr-empty"), NativeColorScheme::light);
    // The lookup is by object name and gives null when nothing matches, so the label is checked
    // before it is used.
    auto* label = root->findChild<QLabel*>(QStringLiteral("nativeViewBitmap.caption"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("NATIVE VIEW BITMAP \u00b7 ocr-empty \u00b7 Not a desktop capture"));
    EXPECT_EQ(label->font().pixelSize(), 10);
    // The caption's text is drawn in the strip.
    const QImage image = NativeToolsPreview::draw(*root, 1);
    // Counts the pixels that differ from the strip's plain ground, which is sampled near the right
    // edge, outside the counted area. The area holds 188 by 16, or 3008 pixels. Asking for just
    // over 50 proves that text is there without tying the test to one font's shapes.
    int ink = 0;
    const QRgb ground = image.pixel(299, 2);
    for (int y = 12; y < 28; ++y) {
        for (int x = 12; x < 200; ++x)
            ink += image.pixel(x, y) != ground ? 1 : 0;
    }
    EXPECT_GT(ink, 50);
}

TEST_F(NativeViewBitmapTest, TheAppearanceDecidesTheGround)
{
    struct Case {
        NativeColorScheme scheme;
        bool dark;
    };
    for (const Case& c : {Case{NativeColorScheme::dark, true}, Case{NativeColorScheme::light, false}}) {
        const std::unique_ptr<QWidget> root =
            NativeToolsPreview::compose(swatch(), QSizeF(100, 60), QStringLiteral("x"), c.scheme);
        const QImage image = NativeToolsPreview::draw(*root, 1);
        // On a picture 100 wide this is a point at the right end of the strip, near its top.
        // Lightness runs from 0 to 255, so 128 splits dark from light, and the alpha of 255 shows
        // that the strip is opaque.
        const QColor ground = image.pixelColor(99, 2);
        EXPECT_EQ(ground.alpha(), 255);
        EXPECT_EQ(ground.lightness() < 128, c.dark);
    }
}

TEST_F(NativeViewBitmapTest, ASmallerViewIsCentredInItsFrame)
{
    auto view = swatch();
    // The maximum is below the 300 by 200 frame, so the layout cannot stretch the view to fill it
    // and has to place it.
    view->setMaximumSize(100, 50);
    const std::unique_ptr<QWidget> root =
        NativeToolsPreview::compose(std::move(view), QSizeF(300, 200), QStringLiteral("x"), NativeColorScheme::dark);
    const QImage image = NativeToolsPreview::draw(*root, 1);
    // Across, (300 - 100) / 2 = 100, so the view covers columns 100 to 199. Down, 40 + (200 - 50)
    // / 2 = 115, so it covers rows 115 to 164. The reads below take its first and last pixel, then
    // one pixel beyond each of its four sides.
    ASSERT_EQ(image.size(), QSize(300, 240));
    // The frame spans 40…240; the view 100 by 50 in its middle.
    EXPECT_TRUE(isRed(image.pixel(100, 115)));
    EXPECT_TRUE(isRed(image.pixel(199, 164)));
    EXPECT_FALSE(isRed(image.pixel(99, 140)));
    EXPECT_FALSE(isRed(image.pixel(200, 140)));
    EXPECT_FALSE(isRed(image.pixel(150, 114)));
    EXPECT_FALSE(isRed(image.pixel(150, 165)));
}

TEST_F(NativeViewBitmapTest, ThePixelsAreThePointsTimesTheScale)
{
    const std::unique_ptr<QWidget> root =
        NativeToolsPreview::compose(swatch(), QSizeF(200, 100), QStringLiteral("x"), NativeColorScheme::dark);
    // The scale applies to the strip as well: 200 by (100 + 40) points become 400 by 280 pixels,
    // and the view starts at row 80 instead of 40.
    const QImage image = NativeToolsPreview::draw(*root, 2);
    EXPECT_EQ(image.size(), QSize(400, 280));
    EXPECT_TRUE(isRed(image.pixel(399, 279)));
    EXPECT_TRUE(isRed(image.pixel(0, 80)));
    EXPECT_FALSE(isRed(image.pixel(0, 79)));
}

TEST_F(NativeViewBitmapTest, ASecondWriteOfTheNameReplacesTheFirst)
{
    NativeToolsPreview::write(swatch(Qt::red), QSizeF(50, 50), QStringLiteral("twice"), folder(),
                              NativeColorScheme::light);
    // The second write differs in colour, so the pixel read below tells which of the two pictures
    // is on disk. Row 60 is 20 rows under the strip.
    NativeToolsPreview::write(swatch(Qt::blue), QSizeF(50, 50), QStringLiteral("twice"), folder(),
                              NativeColorScheme::dark);
    EXPECT_EQ(files(), QStringList{QStringLiteral("twice-view-bitmap.png")});
    EXPECT_EQ(written(QStringLiteral("twice")).pixelColor(25, 60), QColor(Qt::blue));
}

TEST_F(NativeViewBitmapTest, EachFailureIsThrownAndLeavesNoFile)
{
    // This file serves twice: as the folder that is really a file in the third case, and as the
    // one entry that may be left at the end.
    const QString file = testsupport::writeTestFile(m_folder, QStringLiteral("plain-file"), {});
    struct Case {
        const char* what;
        QSizeF size;
        QString name;
        QUrl directory;
        bool writerFailure; // the writer's own code 1, else the file system's
    };
    const QUrl missing = QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("missing")));
    // The first three cases fail over the place to write to. The last has a good folder and name,
    // so its size alone can be the cause, and it expects the writer's own code.
    const Case cases[] = {
        {"a folder that does not exist", QSizeF(50, 50), QStringLiteral("a"), missing, false},
        {"a name whose inner folder is missing", QSizeF(50, 50), QStringLiteral("inner/a"), folder(), false},
        {"a folder that is a file", QSizeF(50, 50), QStringLiteral("a"), QUrl::fromLocalFile(file), false},
        {"a bitmap beyond the allocation limit", QSizeF(10000, 8000), QStringLiteral("a"), folder(), true},
    };
    for (const Case& c : cases) {
        // The QPointer does not own the view. It turns null when the view is destroyed, which lets
        // the test watch the view after a unique_ptr has taken it into the call.
        QPointer<QWidget> view = new Swatch(Qt::red);
        try {
            NativeToolsPreview::write(std::unique_ptr<QWidget>(view.data()), c.size, c.name, c.directory,
                                      NativeColorScheme::dark);
            // Reached when write returns normally. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const NativeToolsPreviewError& error) {
            if (c.writerFailure) {
                EXPECT_EQ(error, NativeToolsPreviewError::writer(1)) << c.what;
                EXPECT_EQ(error.localizedDescription(),
                          QStringLiteral("The operation couldn\u2019t be completed. (NativeToolsPreview error 1.)"));
            } else {
                // An empty domain is what marks a file system error here. Its text depends on the
                // system, so it is only required to be present.
                EXPECT_TRUE(error.errorDomain.isEmpty()) << c.what;
                EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.what;
            }
        }
        // Checked after the catch, because the view has to be gone when the call ends in an
        // exception too.
        EXPECT_TRUE(view.isNull()) << c.what << ": the view outlived the call";
    }
    // After all four cases just the test's own file remains, and neither missing folder has been
    // made: write does not create folders.
    EXPECT_EQ(files(), QStringList{QStringLiteral("plain-file")});
    EXPECT_FALSE(QFileInfo::exists(missing.toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("inner"))));
}

TEST_F(NativeViewBitmapTest, NoWindowIsShown)
{
    const auto visibleWindows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += widget->isVisible() ? 1 : 0;
        return count;
    };
    // Both counts are taken before the view exists, since a Swatch without a parent is itself a
    // top-level widget. Comparing with them, not with zero, keeps the test independent of widgets
    // that were already there.
    const int before = visibleWindows();
    const int windows = int(QApplication::topLevelWidgets().size());
    QPointer<QWidget> view = new Swatch(Qt::red);
    NativeToolsPreview::write(std::unique_ptr<QWidget>(view.data()), QSizeF(40, 40), QStringLiteral("hidden"),
                              folder(), NativeColorScheme::dark);
    EXPECT_EQ(visibleWindows(), before);
    // Hidden widgets count here as well, so this also catches a root widget that was left behind
    // without being shown.
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows);
    EXPECT_TRUE(view.isNull());
}

} // namespace
