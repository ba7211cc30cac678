// The faces drawn from fixed data: the activity ring, the revenue and
// visitors demonstrations and the sample processor, memory and battery
// faces; their layouts at each threshold, and how the widget frame picks
// them for live and preview stores.
#include "widgets/MetricWidget.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/AppNotifications.h"
#include "widgets/BatteryCell.h"
#include "widgets/kit/MetricRing.h"
#include "widgets/kit/Readout.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Whether any pixel of the image is close to `colour`.
bool metricImageHasColour(const QImage& image, const QColor& colour)
{
    // Compares red, green and blue and ignores alpha. Each channel may differ by up to 13, which
    // lets blended edges count: a wanted 100 accepts 87 to 113. An image without pixels has no
    // match.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 14 && std::abs(pixel.green() - colour.green()) < 14 &&
                std::abs(pixel.blue() - colour.blue()) < 14)
                return true;
        }
    }
    return false;
}

QImage metricRender(QWidget& widget)
{
    // A new QImage holds undefined pixels, so it is filled before drawing. Whatever the widget
    // leaves unpainted stays black, which the test of an unknown kind depends on.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

// Tests that need a store use this suite name, since GoogleTest does not allow TEST and TEST_F in
// one suite.
class MetricWidgetFrameTest : public DockStoreFixture {};

} // namespace

// Height and width limit the layout separately. The ring is 34 across below a height of 70 and 50
// from there on, unless the face is too tight for it: 30 high gives 26, and 60 wide gives 36. The
// texts beside it need both a height of 70 and a width of 115.
TEST(MetricWidget, ActivityLayoutTable)
{
    struct Case {
        double height;
        double width;
        int progress;
        double diameter;
        const char* text;
        bool texts;
    };
    // The rows 80 by 114.9 and 69.9 by 115 each miss one limit by a tenth and lose the texts,
    // while 70 by 115 meets both exactly. The progress of 7 goes into the ring as it is, without a
    // cap.
    const Case cases[] = {
        {54, 100, 2, 34, "2", false},  {30, 100, 2, 26, "2", false},  {69, 200, 3, 34, "3", false},
        {70, 110, 0, 50, "0", false},  {80, 114.9, 7, 50, "7", false}, {70, 115, 7, 50, "7", true},
        {69.9, 115, 4, 34, "4", false}, {90, 60, 1, 36, "1", false},
    };
    for (const Case& c : cases) {
        const MetricWidget::Layout layout = MetricWidget::layout(WidgetKind::activity, {c.height, c.width}, c.progress);
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " progress " << c.progress);
        EXPECT_EQ(layout.shape, MetricWidget::Layout::Shape::activity);
        EXPECT_DOUBLE_EQ(layout.ringDiameter, c.diameter);
        EXPECT_EQ(layout.ringValue, c.progress);
        EXPECT_EQ(layout.ringText, QString::fromLatin1(c.text));
        EXPECT_EQ(layout.activityTexts, c.texts);
    }
}

// The figure, caption and change are fixed for each kind; only the height alters the layout. From
// 70 on the readout grows from 17 to 24 and the trend appears.
TEST(MetricWidget, DemoLayoutTable)
{
    struct Case {
        WidgetKind kind;
        double height;
        double readout;
        bool trend;
        const char* figure;
        const char* caption;
        const char* change;
    };
    const Case cases[] = {
        {WidgetKind::revenue, 54, 17, false, "$12,450", "net revenue · demo", "+12.8%"},
        {WidgetKind::revenue, 69.9, 17, false, "$12,450", "net revenue · demo", "+12.8%"},
        {WidgetKind::revenue, 70, 24, true, "$12,450", "net revenue · demo", "+12.8%"},
        {WidgetKind::visitors, 54, 17, false, "1.2M", "visitors · demo", "+8.4%"},
        {WidgetKind::visitors, 90, 24, true, "1.2M", "visitors · demo", "+8.4%"},
    };
    for (const Case& c : cases) {
        const MetricWidget::Layout layout = MetricWidget::layout(c.kind, {c.height, 150}, 3);
        SCOPED_TRACE(testing::Message() << rawValue(c.kind).toStdString() << " " << c.height);
        EXPECT_EQ(layout.shape, MetricWidget::Layout::Shape::demo);
        // The demo part is optional, so its presence is asserted before the lines below read it.
        ASSERT_TRUE(layout.demo);
        // The captions contain a middle dot outside ASCII, so the literals are decoded as UTF-8.
        EXPECT_EQ(layout.demo->figure, QString::fromUtf8(c.figure));
        EXPECT_EQ(layout.demo->caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(layout.demo->change, QString::fromUtf8(c.change));
        EXPECT_EQ(layout.readoutSize, c.readout);
        EXPECT_EQ(layout.trend, c.trend);
    }
}

TEST(MetricWidget, SampleResourceFaces)
{
    // The three sample faces share this series, and their values are set apart from it: the
    // processor shows 34 although the series ends at 11.
    const std::vector<double> history{4, 6, 5, 15, 16, 14, 30, 27, 34, 18, 16, 6, 9, 7, 12, 11};
    struct Case {
        WidgetKind kind;
        double value;
        const char* label;
    };
    const Case cases[] = {
        {WidgetKind::battery, 78, "Battery · demo"},
        {WidgetKind::cpu, 34, "CPU · demo"},
        {WidgetKind::memory, 61, "Memory · demo"},
    };
    for (const Case& c : cases) {
        const WidgetMetrics metrics{80, 140};
        const MetricWidget::Layout layout = MetricWidget::layout(c.kind, metrics, 3);
        ASSERT_EQ(layout.shape, MetricWidget::Layout::Shape::resource);
        ASSERT_TRUE(layout.resource);
        // Refers into the layout above, which has to outlive it, and is valid only because the
        // resource was asserted to be present.
        const ResourceWidgetFace& face = *layout.resource;
        EXPECT_EQ(face.kind, c.kind);
        EXPECT_EQ(face.value, std::optional<double>(c.value));
        EXPECT_EQ(face.maximum, 100);
        EXPECT_EQ(face.history, history);
        EXPECT_FALSE(face.charging);
        EXPECT_TRUE(face.sample);
        EXPECT_EQ(face.metrics, metrics);
        EXPECT_EQ(face.label(), QString::fromUtf8(c.label));
    }
    // The caption belongs to the sizes the face works out from its metrics, here for a full-height
    // processor face.
    EXPECT_EQ(MetricWidget::layout(WidgetKind::cpu, {80, 140}, 3).resource->sizes().caption,
              std::optional<QString>(QStringLiteral("Sample history")));
    // No sample storage face; kinds it does not know draw nothing.
    for (WidgetKind kind : {WidgetKind::storage, WidgetKind::clock, WidgetKind::weather}) {
        const MetricWidget::Layout layout = MetricWidget::layout(kind, {80, 140}, 3);
        // An unsupported kind gives the empty shape with neither optional part set, so callers can
        // tell it apart without an error.
        EXPECT_EQ(layout.shape, MetricWidget::Layout::Shape::empty) << rawValue(kind).toStdString();
        EXPECT_FALSE(layout.resource);
        EXPECT_FALSE(layout.demo);
    }
}

// The ring takes its value and text straight from the progress. The value 7 exceeds the maximum of
// 5 and is kept, so the number shown stays true to the count.
TEST(MetricWidget, ActivityRingFollowsProgress)
{
    AppNotifications notifications;
    MetricWidget face(WidgetKind::activity, {80, 140}, 7, notifications);
    face.resize(140, 80);
    face.show();
    ASSERT_TRUE(face.ring());
    EXPECT_EQ(face.ring()->value(), 7);
    EXPECT_EQ(face.ring()->maximum(), 5);
    EXPECT_EQ(face.ring()->text(), QStringLiteral("7"));
    EXPECT_EQ(face.ring()->accent(), WidgetStyle::green());
    EXPECT_EQ(face.ring()->diameter(), 50);
    EXPECT_FALSE(face.ring()->symbol());
    EXPECT_FALSE(face.activityTextsRect().isEmpty());
    // Changing the progress updates the ring on the existing face, and both value and text must
    // follow.
    face.setProgress(0);
    EXPECT_EQ(face.ring()->value(), 0);
    EXPECT_EQ(face.ring()->text(), QStringLiteral("0"));
    EXPECT_EQ(face.readout(), nullptr);
    EXPECT_EQ(face.resourceView(), nullptr);

    // At 110 wide the face is below the 115 the texts need, so the ring stands alone.
    MetricWidget narrow(WidgetKind::activity, {80, 110}, 2, notifications);
    narrow.resize(110, 80);
    narrow.show();
    EXPECT_TRUE(narrow.activityTextsRect().isEmpty());
    // The ring alone is centred.
    EXPECT_NEAR(narrow.ring()->geometry().center().x(), 55, 1);
}

// Looks for a colour in the rendered picture, so it notices a face that is laid out correctly but
// paints nothing.
TEST(MetricWidget, EveryFaceRendersAtCompactAndFullSize)
{
    AppNotifications notifications;
    struct Case {
        WidgetKind kind;
        QColor ink; // a colour only the face's own drawing puts there
    };
    const Case cases[] = {
        {WidgetKind::activity, WidgetStyle::green()},
        {WidgetKind::revenue, WidgetStyle::withOpacity(WidgetStyle::green(), 1)},
        {WidgetKind::visitors, WidgetStyle::green()},
        {WidgetKind::cpu, WidgetStyle::cyan()},
        {WidgetKind::memory, WidgetStyle::purple()},
    };
    for (const Case& c : cases) {
        for (const QSize& size : {QSize(100, 54), QSize(150, 80)}) {
            // QSize takes the width first and the metrics take the height first, so the two are
            // swapped here.
            MetricWidget face(c.kind, {double(size.height()), double(size.width())}, 3, notifications);
            face.resize(size);
            face.show();
            const QImage image = metricRender(face);
            SCOPED_TRACE(testing::Message() << rawValue(c.kind).toStdString() << " " << size.height());
            if (c.kind == WidgetKind::revenue || c.kind == WidgetKind::visitors) {
                // The change text and trend line in green only from 70 high.
                EXPECT_EQ(metricImageHasColour(image, c.ink), size.height() >= 70);
                // The readout must lie wholly inside the face, at 17 in the compact size as well
                // as at 24 in the full one.
                ASSERT_TRUE(face.readout());
                EXPECT_EQ(face.readout()->size(), size.height() >= 70 ? 24 : 17);
                EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(face.readout()->geometry()));
            } else {
                EXPECT_TRUE(metricImageHasColour(image, c.ink));
            }
        }
    }
}

// Relies on the black fill of the render helper: a pixel of another colour means that the face
// painted something.
TEST(MetricWidget, UnknownKindDrawsNothing)
{
    AppNotifications notifications;
    MetricWidget face(WidgetKind::clock, {80, 140}, 3, notifications);
    face.resize(140, 80);
    const QImage image = metricRender(face);
    // Every fourth pixel in both directions is enough for a stray drawing of some size: 35 by 20
    // points on this face. The assertion stops at the first wrong one.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 0));
    }
    // A thin or invisible child could slip through the pixel grid, so the face must have no
    // children either.
    EXPECT_TRUE(face.children().isEmpty());
}

// A kind without a value in the table is checked for its widget type alone. Activity and revenue
// use the sample widget without a resource view, and storage does not use it at all.
TEST_F(MetricWidgetFrameTest, FramePicksSampleFacesInAPreviewStore)
{
    auto store = makeStore(true);
    struct Case {
        WidgetKind kind;
        bool metricWidget;
        std::optional<double> value;
    };
    const Case cases[] = {
        {WidgetKind::battery, true, 78}, {WidgetKind::cpu, true, 34}, {WidgetKind::memory, true, 61},
        {WidgetKind::activity, true, std::nullopt}, {WidgetKind::revenue, true, std::nullopt},
        {WidgetKind::storage, false, std::nullopt},
    };
    for (const Case& c : cases) {
        WidgetView view(*store, withSessionServices(*store), DockWidget::create(c.kind), 150, 80.0);
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        auto* face = qobject_cast<MetricWidget*>(view.faceView());
        EXPECT_EQ(face != nullptr, c.metricWidget);
        // Both conditions matter: the cast gives null for storage, and activity and revenue have
        // no resource figure to compare.
        if (face && c.value) {
            ASSERT_TRUE(face->resourceView());
            EXPECT_EQ(face->resourceView()->face().value, c.value);
            EXPECT_TRUE(face->resourceView()->face().sample);
        }
    }
}

// The store is set to 1 before the view exists and to 4 afterwards, which covers the first value
// and a later change.
TEST_F(MetricWidgetFrameTest, ActivityFollowsTheStoresCompletedTasks)
{
    auto store = makeStore();
    store->setCompletedTasks(1);
    WidgetView view(*store, withSessionServices(*store), DockWidget::create(WidgetKind::activity), 150, 80.0);
    // This pointer is read again after the store changes, so the test depends on the frame
    // updating the same face and not replacing it.
    auto* face = qobject_cast<MetricWidget*>(view.faceView());
    ASSERT_TRUE(face);
    ASSERT_TRUE(face->ring());
    EXPECT_EQ(face->ring()->text(), QStringLiteral("1"));
    store->setCompletedTasks(4);
    // Read directly after the setter, without waiting: the change has to reach the face within
    // that call.
    EXPECT_EQ(face->progress(), 4);
    EXPECT_EQ(face->ring()->value(), 4);
    EXPECT_EQ(face->ring()->text(), QStringLiteral("4"));
    // A live store still draws the processor widget from its service.
    WidgetView cpu(*store, withSessionServices(*store), DockWidget::create(WidgetKind::cpu), 150, 80.0);
    EXPECT_EQ(qobject_cast<MetricWidget*>(cpu.faceView()), nullptr);
}
