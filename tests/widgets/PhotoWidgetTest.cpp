// The photo widget's face: its label in each state, the copy it reads, how
// the picture fills the tile, the placeholder, and the click.
#include <QApplication>
#include "widgets/PhotoWidget.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/PhotoAssets.h"
#include "dock/model/PhotoFixtures.h"
#include "platform/DataFolder.h"
#include "widgets/WidgetView.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Gives each test its own data folder and a store whose displayed dock holds a photo widget
// without a photo. Tests change that widget through the store and build faces from a fresh copy of
// it.
class PhotoWidgetTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    QUuid widgetID;
    // Counts how often the store asked for the open panel, which is how the tests see that a click
    // got through.
    int panels = 0;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The override is in place before the store is made and is cleared only after the store is
        // gone, so the store never lives without it.
        DataFolder::setOverride(documentFolder());
        // Saving an image does not create missing folders, so the copies need theirs beforehand.
        ASSERT_TRUE(QDir().mkpath(photoFolder()));
        store = makeStore();
        // Stands in for the real dialog, which would block the test. The empty answer means
        // nothing was chosen, so a click is counted and leaves the widget as it was.
        store->runOpenPanel = [this](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
            ++panels;
            return std::nullopt;
        };
        const DockContentTarget shown = store->displayedContentTarget();
        store->addWidget(WidgetKind::photo, shown);
        const std::optional<DockConfiguration> configuration = store->contentConfiguration(shown);
        ASSERT_TRUE(configuration.has_value());
        // Finds the new widget by its kind. If the dock held several photo widgets, the last one
        // would be taken.
        for (const DockWidget& widget : configuration->widgets) {
            if (widget.kind == WidgetKind::photo)
                widgetID = widget.id;
        }
        ASSERT_FALSE(widgetID.isNull());
    }
    void TearDown() override
    {
        // The store goes first, while the override it was created under still applies.
        store.reset();
        DataFolder::clearOverride();
    }

    QString photoFolder() const { return documentFolder() + QStringLiteral("/Photos"); }

    // Returns a copy of the widget as the store has it now. Call it again after a change, since an
    // older copy does not follow. If the widget is gone the result is a default one, whose id will
    // not match.
    DockWidget widget() const
    {
        const std::optional<DockConfiguration> configuration =
            store->contentConfiguration(store->displayedContentTarget());
        // The conditional yields a temporary list, which the loop keeps alive until it ends.
        for (const DockWidget& entry : configuration ? configuration->widgets : QList<DockWidget>{}) {
            if (entry.id == widgetID)
                return entry;
        }
        return {};
    }

    // Stores `image` as a copy and points the widget at it.
    QUuid setPhoto(const QImage& image, const QString& name = QStringLiteral("picture.png"))
    {
        const QUuid id = QUuid::createUuid();
        // The file is written before the widget points at it, because a face that is already open
        // starts reading as soon as the store changes. EXPECT is used since ASSERT cannot return
        // from a function that has a result.
        EXPECT_TRUE(image.save(PhotoAssets{photoFolder()}.path(id), "PNG"));
        setPhotoID(id, name);
        return id;
    }
    // Sets the id without writing a file, so a test can also point the widget at a copy that is
    // missing or broken.
    void setPhotoID(const QUuid& id, const QString& name)
    {
        EXPECT_TRUE(store->updateWidget(widgetID, store->displayedContentTarget(), [&](DockWidget& entry) {
            entry.photoAssetID = id;
            entry.photoName = name;
        }));
    }

    // The copy is read in the background, so picture, label and failure state are final only once
    // this returns true.
    static bool waitForCopy(const PhotoWidget& face)
    {
        return waitUntil([&] { return !face.loading(); });
    }

    // Starts from a clear image, so pixels that the face leaves alone, such as those outside its
    // rounded corners, keep an alpha of 0.
    static QImage render(PhotoWidget& face, int width, int height)
    {
        face.resize(width, height);
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        face.render(&image);
        return image;
    }

    // Counts pixels with an alpha above 80 of 255, so symbols, letters and pictures count while a
    // faint tile fill does not. The area must lie inside the image; its bottom and right edges are
    // included.
    static int inkPixels(const QImage& image, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 80)
                    ++count;
            }
        }
        return count;
    }

    // Sends both halves of a click directly to the face at a position in its own coordinates,
    // without the event loop.
    static void click(PhotoWidget& face, QPointF at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, face.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&face, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, face.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&face, &release);
    }
};

TEST(PhotoWidgetShape, CornerRadiusFollowsTheTileHeight)
{
    struct Case {
        double height;
        double radius;
    };
    // The radius is 0.22 of the height, held between 12 and 20. A height of 80 gives 17.6 and 90.9
    // gives 19.998, while 54.5 would give 11.99 and is raised to 12, and 100 would give 22 and is
    // cut to 20.
    const Case cases[] = {{20, 12}, {40, 12}, {54.5, 12}, {80, 17.6}, {90.9, 19.998}, {100, 20}, {240, 20}};
    for (const Case& c : cases)
        EXPECT_NEAR(PhotoWidget::cornerRadius(c.height), c.radius, 1e-9) << c.height;
}

TEST(PhotoWidgetShape, CaptionOnlyOnWideTiles)
{
    // The limit itself belongs to the wide side: 135 shows the caption and 134.9 does not.
    const std::pair<double, bool> cases[] = {{90, false}, {120, false}, {134.9, false}, {135, true}, {320, true}};
    for (const auto& [width, shown] : cases)
        EXPECT_EQ(PhotoWidget::showsCaption(width), shown) << width;
}

TEST_F(PhotoWidgetTest, LabelFollowsEachState)
{
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);

    struct Case {
        const char* what;
        std::function<void()> setup;
        QString label;
        bool image;
        // Separate from having no image: a widget without a photo has neither a picture nor a
        // failure.
        bool failed;
    };
    const std::vector<Case> cases{
        {"no photo", [] {}, QStringLiteral("Choose a photo"), false, false},
        {"photo shown", [&] { setPhoto(red, QStringLiteral("Red.png")); }, QStringLiteral("Change photo: Red.png"), true,
         false},
        {"copy missing", [&] { setPhotoID(QUuid::createUuid(), QStringLiteral("Lost.png")); },
         QStringLiteral("Photo unavailable \u00b7 choose another image"), false, true},
        {"copy not a picture",
         [&] {
             const QUuid id = QUuid::createUuid();
             // Inside a lambda, ASSERT leaves only the lambda. The case would go on with no photo
             // set and fail on its label as well.
             ASSERT_TRUE(writePhotoFixture(PhotoAssets{photoFolder()}.path(id), "garbage"));
             setPhotoID(id, QStringLiteral("Broken.png"));
         },
         QStringLiteral("Photo unavailable \u00b7 choose another image"), false, true},
        {"copy too large to be a copy",
         [&] {
             // A valid PNG with only 50,000 pixels in all, but 5000 on one side is enough to have
             // it refused.
             QImage big(5000, 10, QImage::Format_RGB32);
             big.fill(Qt::blue);
             setPhoto(big, QStringLiteral("Big.png"));
         },
         QStringLiteral("Photo unavailable \u00b7 choose another image"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one store, so the photo of the previous case is removed first.
        store->updateWidget(widgetID, store->displayedContentTarget(), [](DockWidget& entry) {
            entry.photoAssetID.reset();
            entry.photoName.reset();
        });
        c.setup();
        // Built after the setup, so the face meets the state from its start instead of following a
        // change.
        PhotoWidget face(*store, widget(), 150, 100);
        ASSERT_TRUE(waitForCopy(face));
        EXPECT_EQ(face.label(), c.label);
        EXPECT_EQ(face.toolTip(), c.label);
        EXPECT_EQ(face.accessibleName(), c.label);
        EXPECT_EQ(face.hasImage(), c.image);
        EXPECT_EQ(face.failed(), c.failed);
    }
}

TEST_F(PhotoWidgetTest, ChoiceUnderWayDisablesEveryPhotoWidgetButLabelsOnlyItsOwn)
{
    PhotoWidget face(*store, widget(), 150, 100);
    EXPECT_TRUE(face.clickable());

    // The choice belongs to some other widget. This face stops taking clicks but keeps its own
    // label.
    store->setPhotoImporting({QUuid::createUuid()});
    EXPECT_FALSE(face.clickable());
    EXPECT_EQ(face.label(), QStringLiteral("Choose a photo"));

    store->setPhotoImporting({widgetID});
    EXPECT_FALSE(face.clickable());
    EXPECT_EQ(face.label(), QStringLiteral("Loading photo\u2026"));
    EXPECT_EQ(face.toolTip(), QStringLiteral("Loading photo\u2026"));
    // A click while the choice is still under way must not open a second panel.
    click(face, QPointF(75, 50));
    EXPECT_EQ(panels, 0);

    store->setPhotoImporting({});
    EXPECT_EQ(face.label(), QStringLiteral("Choose a photo"));
}

TEST_F(PhotoWidgetTest, ClickInsideTheTileOpensTheChoice)
{
    PhotoWidget face(*store, widget(), 150, 100);
    face.resize(150, 100);
    // At height 100 the corner radius is 20, with its centre at (20, 20). The point (1, 1) is
    // about 26.9 away from it, so it is inside the widget's rectangle but outside the tile.
    click(face, QPointF(1, 1)); // outside the rounded corner
    EXPECT_EQ(panels, 0);
    click(face, QPointF(75, 50));
    EXPECT_EQ(panels, 1);
}

TEST_F(PhotoWidgetTest, PictureFillsTheTileCroppedNotStretched)
{
    // Three bands: red, a wide green middle, blue. Filling a square tile
    // keeps the picture's shape, so only the middle shows.
    struct Case {
        const char* what;
        QSize picture;
        bool bandsAcross;
    };
    const Case cases[] = {{"wide picture", QSize(200, 100), true}, {"tall picture", QSize(100, 200), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage bands(c.picture, QImage::Format_RGB32);
        QPainter painter(&bands);
        // The bands run along the longer side. A picture 200 long fills a tile of 100 at its own
        // scale and shows 50 to 150, exactly the green half. If it were squeezed instead, the
        // sample at 8 would come from 16, in the red band, and the one at 91 from the blue band.
        const int length = c.bandsAcross ? c.picture.width() : c.picture.height();
        const int breadth = c.bandsAcross ? c.picture.height() : c.picture.width();
        const auto band = [&](int from, int to, const QColor& colour) {
            painter.fillRect(c.bandsAcross ? QRect(from, 0, to - from, breadth) : QRect(0, from, breadth, to - from),
                             colour);
        };
        band(0, length / 4, Qt::red);
        band(length / 4, length * 3 / 4, Qt::green);
        band(length * 3 / 4, length, Qt::blue);
        // Painting has to end before the image is saved and before it goes out of scope.
        painter.end();
        setPhoto(bands);

        PhotoWidget face(*store, widget(), 100, 100);
        ASSERT_TRUE(waitForCopy(face));
        ASSERT_TRUE(face.hasImage());
        const QImage shown = render(face, 100, 100);
        const QPoint nearStart = c.bandsAcross ? QPoint(8, 50) : QPoint(50, 8);
        const QPoint nearEnd = c.bandsAcross ? QPoint(91, 50) : QPoint(50, 91);
        EXPECT_TRUE(nearPhotoColour(shown.pixelColor(nearStart), Qt::green, 30));
        EXPECT_TRUE(nearPhotoColour(shown.pixelColor(nearEnd), Qt::green, 30));
        EXPECT_TRUE(nearPhotoColour(shown.pixelColor(50, 50), Qt::green, 30));
        // The corners are clipped round.
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    }
}

TEST_F(PhotoWidgetTest, PlaceholderNamesItselfOnlyWhenWide)
{
    struct Case {
        int width;
        bool caption;
    };
    // The two widths lie on either side of the caption limit of 135.
    const Case cases[] = {{120, false}, {160, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        PhotoWidget face(*store, widget(), c.width, 80);
        // There is no photo to read, so the face can be drawn at once without waiting.
        const QImage shown = render(face, c.width, 80);
        // The symbol sits in the middle (alone) or on the left of the row.
        EXPECT_GT(inkPixels(shown, QRect(0, 30, c.width, 20)), 0);
        // Right of the middle: the caption's letters, or nothing.
        const int textInk = inkPixels(shown, QRect(c.width / 2 + 12, 30, c.width / 2 - 14, 20));
        // The area begins 12 pixels right of the middle to keep clear of a centred symbol. At
        // width 120 it covers x 72 to 117 and must be empty; at 160 it covers 92 to 157 and must
        // hold letters.
        EXPECT_EQ(textInk > 0, c.caption) << textInk;
    }
}

TEST_F(PhotoWidgetTest, FaceFollowsTheStoreAndDropsStaleReads)
{
    PhotoWidget face(*store, widget(), 100, 100);
    EXPECT_EQ(face.label(), QStringLiteral("Choose a photo"));
    // Counts finished loads from here on, before any photo is set.
    QSignalSpy loads(&face, &PhotoWidget::loaded);

    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(40, 40, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Two changes before the first read can come back: only the last counts.
    setPhoto(red, QStringLiteral("red.png"));
    setPhoto(blue, QStringLiteral("blue.png"));
    ASSERT_TRUE(waitForCopy(face));
    // The read of the red copy was overtaken, so it must neither report a load nor replace the
    // blue picture.
    EXPECT_EQ(loads.size(), 1);
    EXPECT_EQ(face.label(), QStringLiteral("Change photo: blue.png"));
    EXPECT_TRUE(nearPhotoColour(render(face, 100, 100).pixelColor(50, 50), Qt::blue, 10));

    // The photo cleared: back to the placeholder.
    store->clearPhoto(widgetID);
    // Checked without waiting: clearing needs no read, so the picture has to go at once.
    EXPECT_FALSE(face.hasImage());
    EXPECT_EQ(face.label(), QStringLiteral("Choose a photo"));
}

TEST_F(PhotoWidgetTest, PreviewStoreShowsSampleArtworkAndIgnoresClicks)
{
    auto preview = makeStore(true);
    int previewPanels = 0;
    // The preview store is separate from the fixture's and needs its own panel hook and counter.
    preview->runOpenPanel = [&](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
        ++previewPanels;
        return std::nullopt;
    };
    // This widget is never added to a store; the face works from the entry it is given.
    DockWidget entry = DockWidget::create(WidgetKind::photo);
    PhotoWidget sample(*preview, entry, 100, 100);
    PhotoWidget placeholder(*store, widget(), 100, 100);
    EXPECT_FALSE(sample.clickable());
    click(sample, QPointF(50, 50));
    EXPECT_EQ(previewPanels, 0);

    // The artwork covers the tile; the placeholder is nearly clear there.
    const QImage artwork = render(sample, 100, 100);
    const QImage quiet = render(placeholder, 100, 100);
    // The area has 400 pixels, so more than 300 means that the artwork reaches well into the
    // corner, where the placeholder has no pixel above the same alpha limit.
    EXPECT_GT(inkPixels(artwork, QRect(10, 10, 20, 20)), 300);
    EXPECT_EQ(inkPixels(quiet, QRect(10, 10, 20, 20)), 0);
}

TEST_F(PhotoWidgetTest, WidgetFrameBuildsThePhotoFace)
{
    WidgetView view(*store, withSessionServices(*store), widget(), 150, std::nullopt, std::nullopt);
    // Searches the whole tree of children, so it does not matter how deep the frame puts the face.
    // The view owns what is found.
    auto* face = view.findChild<PhotoWidget*>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->widget().id, widgetID);
    EXPECT_EQ(face->label(), QStringLiteral("Choose a photo"));
}

} // namespace
