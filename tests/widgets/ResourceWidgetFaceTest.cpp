// The resource face: its texts, colours, fraction and accessibility, the
// sizes of each layout at every height and width threshold, the capacity
// bar, the history graph, and the view it is drawn in.
#include "widgets/ResourceWidgetFace.h"

#include "foundation/Animation.h"
#include "platform/AppNotifications.h"
#include "widgets/BatteryCell.h"
#include "widgets/kit/WidgetStyle.h"

#include "support/PaintCounter.h"
#include "support/TestEnvironment.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace pierlane;
using pierlane::testsupport::spinFor;

namespace {

ResourceWidgetFace resourceFaceOf(WidgetKind kind, std::optional<double> value, double maximum = 100,
                                  bool charging = false, bool sample = false, double height = 80, double width = 120)
{
    ResourceWidgetFace face;
    face.kind = kind;
    face.value = value;
    face.maximum = maximum;
    face.charging = charging;
    face.sample = sample;
    face.metrics = WidgetMetrics{height, width};
    return face;
}

// Whether any pixel of `image` inside `rect` is close to `colour`.
bool resourceImageHasColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    for (int y = std::max(rect.top(), 0); y <= std::min(rect.bottom(), image.height() - 1); ++y) {
        for (int x = std::max(rect.left(), 0); x <= std::min(rect.right(), image.width() - 1); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 12 && std::abs(pixel.green() - colour.green()) < 12 &&
                std::abs(pixel.blue() - colour.blue()) < 12)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(ResourceWidgetFace, ReadingRoundsHalvesAwayFromZero)
{
    struct Case {
        std::optional<double> value;
        const char* expected;
    };
    const Case cases[] = {
        {42.5, "43"}, {42.49, "42"}, {0, "0"}, {-0.4, "0"}, {99.5, "100"}, {184, "184"}, {12345.6, "12346"},
        {std::nullopt, "—"}, {std::numeric_limits<double>::quiet_NaN(), "—"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resourceFaceOf(WidgetKind::cpu, c.value).reading(), QString::fromUtf8(c.expected));
}

TEST(ResourceWidgetFace, AccentTable)
{
    struct Case {
        WidgetKind kind;
        std::optional<double> value;
        bool charging;
        QColor expected;
    };
    const Case cases[] = {
        {WidgetKind::storage, 10, false, WidgetStyle::orange()},
        {WidgetKind::memory, 10, false, WidgetStyle::purple()},
        {WidgetKind::cpu, 10, false, WidgetStyle::cyan()},
        {WidgetKind::clock, 10, false, WidgetStyle::cyan()},
        {WidgetKind::battery, 20, false, WidgetStyle::orange()},
        {WidgetKind::battery, 20.5, false, WidgetStyle::green()},
        {WidgetKind::battery, 5, true, WidgetStyle::green()},
        {WidgetKind::battery, 0, false, WidgetStyle::orange()},
        {WidgetKind::battery, std::nullopt, false, WidgetStyle::green()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resourceFaceOf(c.kind, c.value, 100, c.charging).accent(), c.expected)
            << rawValue(c.kind).toStdString() << " " << c.value.value_or(-1);
}

TEST(ResourceWidgetFace, LabelRulesInOrder)
{
    struct Case {
        WidgetKind kind;
        std::optional<double> value;
        bool charging;
        bool sample;
        const char* expected;
    };
    const Case cases[] = {
        {WidgetKind::memory, 61, false, true, "Memory · demo"},
        {WidgetKind::battery, std::nullopt, false, true, "Battery · demo"},
        {WidgetKind::battery, std::nullopt, true, false, "No battery"},
        {WidgetKind::cpu, std::nullopt, false, false, "Reading…"},
        {WidgetKind::storage, std::nullopt, false, false, "Reading…"},
        {WidgetKind::storage, 184, false, false, "GB used"},
        {WidgetKind::battery, 80, true, false, "Charging"},
        {WidgetKind::battery, 80, false, false, "Battery"},
        {WidgetKind::cpu, 42, false, false, "CPU"},
        {WidgetKind::memory, 42, false, false, "Memory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resourceFaceOf(c.kind, c.value, 100, c.charging, c.sample).label(), QString::fromUtf8(c.expected));
}

TEST(ResourceWidgetFace, FractionTable)
{
    struct Case {
        std::optional<double> value;
        double maximum;
        double expected;
    };
    const Case cases[] = {
        {std::nullopt, 100, 0}, {50, 100, 0.5}, {184, 460, 0.4}, {150, 100, 1}, {-5, 100, 0},
        {0.3, 0.5, 0.3},        {0.3, 0, 0.3},  {2, 0.5, 1},     {std::numeric_limits<double>::quiet_NaN(), 100, 0},
        {10, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(resourceFaceOf(WidgetKind::memory, c.value, c.maximum).fraction(), c.expected)
            << c.value.value_or(-1) << " / " << c.maximum;
}

TEST(ResourceWidgetFace, AccessibilityTexts)
{
    struct Case {
        ResourceWidgetFace face;
        const char* label;
        const char* value;
    };
    const Case cases[] = {
        {resourceFaceOf(WidgetKind::cpu, 42.4), "CPU", "42 percent. CPU"},
        {resourceFaceOf(WidgetKind::cpu, 42.5), "CPU", "43 percent. CPU"},
        {resourceFaceOf(WidgetKind::battery, 80, 100, true), "Battery", "80 percent. Charging"},
        {resourceFaceOf(WidgetKind::storage, 184, 460), "Storage", "184 gigabytes used. GB used"},
        {resourceFaceOf(WidgetKind::battery, std::nullopt), "Battery", "No battery"},
        {resourceFaceOf(WidgetKind::memory, std::nullopt), "Memory", "Reading…"},
        {resourceFaceOf(WidgetKind::memory, 61, 100, false, true), "Memory", "61 percent. Memory · demo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.face.accessibilityLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(c.face.accessibilityValue(), QString::fromUtf8(c.value));
    }
}

TEST(ResourceWidgetFace, SizesAtEveryThreshold)
{
    using Sizes = ResourceWidgetFace::Sizes;
    const QString recent = QStringLiteral("Recent activity");
    const QString sampleHistory = QStringLiteral("Sample history");
    struct Case {
        WidgetKind kind;
        double height;
        double width;
        bool sample;
        Sizes expected;
    };
    const Case cases[] = {
        // Processor: compact below 70, caption from 76.
        {WidgetKind::cpu, 60, 120, false, {3, 18, 9, std::nullopt, std::nullopt, false, false}},
        {WidgetKind::cpu, 69.9, 120, false, {3, 18, 9, std::nullopt, std::nullopt, false, false}},
        {WidgetKind::cpu, 70, 120, false, {7, 23, 18, std::nullopt, std::nullopt, false, false}},
        {WidgetKind::cpu, 75.9, 120, false, {7, 23, 18, std::nullopt, std::nullopt, false, false}},
        {WidgetKind::cpu, 76, 120, false, {7, 23, 18, recent, std::nullopt, false, false}},
        {WidgetKind::cpu, 76, 120, true, {7, 23, 18, sampleHistory, std::nullopt, false, false}},
        // Battery: the cell from 48 (12 high while compact), the label from 70 x 100.
        {WidgetKind::battery, 47.9, 120, false, {3, 17, 0, std::nullopt, std::nullopt, false, true}},
        {WidgetKind::battery, 48, 120, false, {3, 17, 0, std::nullopt, 12.0, false, true}},
        {WidgetKind::battery, 60, 120, false, {3, 17, 0, std::nullopt, 12.0, false, true}},
        {WidgetKind::battery, 70, 99.9, false, {5, 22, 0, std::nullopt, 15.0, false, true}},
        {WidgetKind::battery, 70, 100, false, {5, 22, 0, std::nullopt, 15.0, true, true}},
        // Capacity: centred below 95 wide, label from 70 x 100.
        {WidgetKind::memory, 60, 94.9, false, {4, 17, 0, std::nullopt, std::nullopt, false, true}},
        {WidgetKind::memory, 60, 95, false, {4, 17, 0, std::nullopt, std::nullopt, false, false}},
        {WidgetKind::storage, 69, 200, false, {4, 17, 0, std::nullopt, std::nullopt, false, false}},
        {WidgetKind::storage, 70, 99, false, {7, 22, 0, std::nullopt, std::nullopt, false, false}},
        {WidgetKind::storage, 70, 100, false, {7, 22, 0, std::nullopt, std::nullopt, true, false}},
        {WidgetKind::clock, 80, 120, false, {7, 22, 0, std::nullopt, std::nullopt, true, false}},
    };
    for (const Case& c : cases) {
        ResourceWidgetFace face = resourceFaceOf(c.kind, 50, 100, false, c.sample, c.height, c.width);
        const Sizes sizes = face.sizes();
        SCOPED_TRACE(testing::Message() << rawValue(c.kind).toStdString() << " " << c.height << " x " << c.width);
        EXPECT_EQ(sizes.spacing, c.expected.spacing);
        EXPECT_EQ(sizes.readoutSize, c.expected.readoutSize);
        EXPECT_EQ(sizes.stripHeight, c.expected.stripHeight);
        EXPECT_EQ(sizes.caption, c.expected.caption);
        EXPECT_EQ(sizes.cellHeight, c.expected.cellHeight);
        EXPECT_EQ(sizes.labelLine, c.expected.labelLine);
        EXPECT_EQ(sizes.readoutCentred, c.expected.readoutCentred);
    }
}

TEST(ResourceWidgetFace, LayoutAndSuffixByKind)
{
    struct Case {
        WidgetKind kind;
        ResourceWidgetFace::Layout layout;
        const char* suffix;
    };
    const Case cases[] = {
        {WidgetKind::cpu, ResourceWidgetFace::Layout::processor, "%"},
        {WidgetKind::battery, ResourceWidgetFace::Layout::battery, "%"},
        {WidgetKind::memory, ResourceWidgetFace::Layout::capacity, "%"},
        {WidgetKind::storage, ResourceWidgetFace::Layout::capacity, ""},
        {WidgetKind::weather, ResourceWidgetFace::Layout::capacity, "%"},
    };
    for (const Case& c : cases) {
        const ResourceWidgetFace face = resourceFaceOf(c.kind, 10);
        EXPECT_EQ(face.layout(), c.layout);
        EXPECT_EQ(face.suffix(), QString::fromLatin1(c.suffix));
    }
}

TEST(ResourceWidgetFace, SegmentsCountAndLight)
{
    struct CountCase {
        double width;
        int expected;
    };
    const CountCase counts[] = {{0, 5}, {20, 5}, {35.9, 5}, {36, 6}, {59, 9}, {96, 16}, {101.9, 16}, {200, 16},
                                {std::numeric_limits<double>::quiet_NaN(), 5}};
    for (const CountCase& c : counts)
        EXPECT_EQ(ResourceWidgetFace::segmentCount(c.width), c.expected) << c.width;

    struct LitCase {
        int count;
        double fraction;
        int expected;
    };
    const LitCase lit[] = {{10, 0.5, 5}, {10, 0.51, 6}, {10, 0, 0}, {10, 1, 10}, {10, 0.001, 1}, {5, 0.4, 2}, {16, 0.4, 7}};
    for (const LitCase& c : lit)
        EXPECT_EQ(ResourceWidgetFace::litSegments(c.count, c.fraction), c.expected) << c.count << " " << c.fraction;
}

TEST(ResourceWidgetFace, HistoryGraphPoints)
{
    ResourceWidgetFace face = resourceFaceOf(WidgetKind::cpu, 30);
    const QRectF strip(0, 10, 100, 18);
    face.history = {};
    EXPECT_TRUE(face.historyPath(strip).isEmpty());
    face.history = {40};
    EXPECT_TRUE(face.historyPath(strip).isEmpty());
    // Scaled to the series' own peak: 0 on the bottom edge, the peak on the top.
    face.history = {0, 50, 25};
    const QPainterPath path = face.historyPath(strip);
    ASSERT_FALSE(path.isEmpty());
    const int last = path.elementCount() - 1;
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 28));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(50, 10));
    EXPECT_EQ(QPointF(path.elementAt(last)), QPointF(100, 19));
}

TEST(ResourceWidgetFaceView, PlacesTheBatteryCellOnlyWhereTheLayoutHasOne)
{
    AppNotifications notifications;
    struct Case {
        WidgetKind kind;
        double height;
        std::optional<QSizeF> cell;
    };
    const Case cases[] = {
        {WidgetKind::battery, 80, QSizeF(29, 15)}, {WidgetKind::battery, 60, QSizeF(29, 12)},
        {WidgetKind::battery, 47, std::nullopt},   {WidgetKind::memory, 80, std::nullopt},
        {WidgetKind::cpu, 80, std::nullopt},
    };
    for (const Case& c : cases) {
        ResourceWidgetFaceView view(resourceFaceOf(c.kind, 80, 100, true, false, c.height, 120), notifications);
        view.resize(120, int(c.height));
        view.show();
        SCOPED_TRACE(testing::Message() << rawValue(c.kind).toStdString() << " " << c.height);
        ASSERT_EQ(view.batteryCell() != nullptr, c.cell.has_value());
        if (c.cell) {
            EXPECT_EQ(view.batteryCell()->size(), c.cell->toSize());
            EXPECT_DOUBLE_EQ(view.batteryCell()->fill(), 0.8);
            EXPECT_TRUE(view.batteryCell()->charging());
            EXPECT_EQ(view.batteryCell()->x(), qRound((120 - 29) / 2.0));
        }
    }
}

TEST(ResourceWidgetFaceView, CellFollowsTheFaceAndStaysStillForSamples)
{
    AppNotifications notifications;
    ResourceWidgetFaceView view(resourceFaceOf(WidgetKind::battery, 78, 100, false, true, 80, 120), notifications);
    view.resize(120, 80);
    view.show();
    ASSERT_TRUE(view.batteryCell());
    EXPECT_TRUE(view.batteryCell()->sample());
    EXPECT_FALSE(view.batteryCell()->animationCondition());
    // No reading: an empty cell in green that does not animate.
    view.setFace(resourceFaceOf(WidgetKind::battery, std::nullopt, 100, false, false, 80, 120));
    EXPECT_FALSE(view.batteryCell()->hasReading());
    EXPECT_DOUBLE_EQ(view.batteryCell()->fill(), 0);
    EXPECT_EQ(view.batteryCell()->accent(), WidgetStyle::green());
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Battery"));
    EXPECT_EQ(view.accessibleDescription(), QStringLiteral("No battery"));
    // Shrunk below 48 points, the cell goes.
    view.setFace(resourceFaceOf(WidgetKind::battery, 50, 100, false, false, 40, 120));
    EXPECT_EQ(view.batteryCell(), nullptr);
}

TEST(ResourceWidgetFaceView, RedrawsOnlyForChangesItShows)
{
    AppNotifications notifications;
    ResourceWidgetFace memory = resourceFaceOf(WidgetKind::memory, 50);
    ResourceWidgetFaceView view(memory, notifications);
    // A new processor history does not change a memory face.
    memory.history = {1, 2, 3};
    EXPECT_FALSE(view.setFace(memory));
    memory.charging = true;
    EXPECT_FALSE(view.setFace(memory));
    memory.value = 51;
    EXPECT_TRUE(view.setFace(memory));
    EXPECT_FALSE(view.setFace(memory));

    ResourceWidgetFace cpu = resourceFaceOf(WidgetKind::cpu, 50);
    ResourceWidgetFaceView processor(cpu, notifications);
    cpu.history = {1, 2, 3};
    EXPECT_TRUE(processor.setFace(cpu));

    ResourceWidgetFace battery = resourceFaceOf(WidgetKind::battery, 50);
    ResourceWidgetFaceView cell(battery, notifications);
    battery.history = {4, 5};
    EXPECT_FALSE(cell.setFace(battery));
    battery.charging = true;
    EXPECT_TRUE(cell.setFace(battery));
    EXPECT_EQ(cell.face().label(), QStringLiteral("Charging"));
}

TEST(ResourceWidgetFaceView, CapacityBarLightsItsShare)
{
    AppNotifications notifications;
    // Storage 184 of 460 GB across 120 points: 16 segments, 7 lit in orange.
    ResourceWidgetFaceView view(resourceFaceOf(WidgetKind::storage, 184, 460, false, false, 80, 120), notifications);
    view.resize(120, 80);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    const QRectF bar = view.barRect();
    ASSERT_EQ(bar.width(), 120);
    const double segment = (120 - 2 * 15) / 16.0;
    const int y = int(bar.center().y());
    for (int i = 0; i < 16; ++i) {
        const int x = int(i * (segment + 2) + segment / 2);
        const bool lit = resourceImageHasColour(image, QRect(x, y, 1, 1), WidgetStyle::orange());
        EXPECT_EQ(lit, i < 7) << "segment " << i;
    }
}

TEST(ResourceWidgetFaceView, RendersEveryKindAtCompactAndFullSize)
{
    AppNotifications notifications;
    const WidgetKind kinds[] = {WidgetKind::cpu, WidgetKind::memory, WidgetKind::battery, WidgetKind::storage};
    const QSize sizes[] = {QSize(90, 54), QSize(140, 80)};
    for (WidgetKind kind : kinds) {
        for (const QSize& size : sizes) {
            ResourceWidgetFace face = resourceFaceOf(kind, 60, 100, false, false, size.height(), size.width());
            face.history = {10, 40, 20, 60};
            ResourceWidgetFaceView view(face, notifications);
            view.resize(size);
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            view.render(&image);
            // The accent shows: the graph, the lit segments or the cell's
            // liquid (drawn at 80 % over the black).
            const QColor accent = face.accent();
            const QColor shown = kind == WidgetKind::battery
                                     ? QColor::fromRgbF(accent.redF() * 0.8f, accent.greenF() * 0.8f, accent.blueF() * 0.8f)
                                     : accent;
            EXPECT_TRUE(resourceImageHasColour(image, image.rect(), shown))
                << rawValue(kind).toStdString() << " " << size.width() << " x " << size.height();
            // Every piece lies inside the face.
            const QRectF bounds(QPointF(0, 0), QSizeF(size));
            for (const QRectF& piece : {view.readoutRect(), view.barRect(), view.stripRect(), view.cellRect()}) {
                if (!piece.isEmpty()) {
                    EXPECT_TRUE(bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(piece))
                        << rawValue(kind).toStdString() << " " << size.height();
                }
            }
        }
    }
}

TEST(ResourceWidgetFaceView, NewReadingRollsInUnlessMotionIsReduced)
{
    AppNotifications notifications;
    struct Case {
        bool reduceMotion;
        double from;
        double to;
        bool rolls;
    };
    const Case cases[] = {
        {false, 42, 57, true}, {true, 42, 57, false}, {false, 42, 42.3, false}, // same rounded reading
    };
    for (const Case& c : cases) {
        ResourceWidgetFaceView view(resourceFaceOf(WidgetKind::memory, c.from), notifications);
        WidgetEnvironment environment;
        environment.reduceMotion = c.reduceMotion;
        view.setEnvironment(environment);
        EXPECT_FALSE(view.readingTransitionRunning());
        view.setFace(resourceFaceOf(WidgetKind::memory, c.to));
        EXPECT_EQ(view.readingTransitionRunning(), c.rolls) << c.reduceMotion << " " << c.to;
        EXPECT_EQ(view.face().reading(), QString::number(std::round(c.to)));
    }
}

namespace {

// Notes the area of every paint a widget receives.
class PaintAreas : public QObject {
public:
    QList<QRect> areas;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            areas.append(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

} // namespace

// A new reading rolls in over 0.3 s: the frames of the roll repaint the
// readout, not the graph, the title or the caption beside it.
TEST(ResourceWidgetFaceView, TheRollRepaintsOnlyTheReadout)
{
    AppNotifications notifications;
    ResourceWidgetFaceView view(resourceFaceOf(WidgetKind::cpu, 12, 100, false, false, 80, 160), notifications);
    view.resize(160, 80);
    view.show();
    spinFor(200);
    PaintAreas painted;
    view.installEventFilter(&painted);
    ResourceWidgetFace next = view.face();
    next.value = 47;
    next.history = {12, 47};
    ASSERT_TRUE(view.setFace(next));
    ASSERT_TRUE(view.readingTransitionRunning());
    spinFor(500);
    ASSERT_FALSE(view.readingTransitionRunning());
    ASSERT_GE(painted.areas.size(), 3);
    // The new reading's first paint shows everything that changed (the
    // graph too); every frame after it is the readout's.
    const QRect readout = view.readoutRect().toAlignedRect();
    for (qsizetype i = 1; i < painted.areas.size(); ++i)
        EXPECT_TRUE(readout.contains(painted.areas[i])) << "frame " << i;
}

namespace {

// The view's roll, held at `progress` (0 the old reading, 1 the new one).
void holdRollAt(ResourceWidgetFaceView& view, double progress)
{
    auto* roll = view.findChild<Animator*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(roll, nullptr);
    roll->jumpTo(progress);
}

QImage wholePaintOf(ResourceWidgetFaceView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    return image;
}

} // namespace

// A frame of the roll repaints the readout alone, over what lay beneath it,
// from what the view kept of its layout: the picture is the one a whole paint
// of a new view at the same moment of the roll gives, pixel for pixel, also
// after the view was resized or given another font before the reading came.
TEST(ResourceWidgetFaceView, EachFrameOfTheRollDrawsWhatAWholePaintDraws)
{
    AppNotifications notifications;
    struct Case {
        WidgetKind kind;
        QSize size;
        double from;
        double to;
        std::optional<QSize> before; // laid out at this size first
        bool otherFont;
    };
    const Case cases[] = {
        {WidgetKind::cpu, QSize(160, 80), 12, 47, std::nullopt, false},
        {WidgetKind::cpu, QSize(120, 64), 9, 100, QSize(160, 80), false},
        {WidgetKind::cpu, QSize(90, 54), 100, 3, std::nullopt, true},
        {WidgetKind::memory, QSize(120, 64), 41, 58, QSize(90, 54), false},
        // Short: no cell, whose own motion would run on beside the roll.
        {WidgetKind::battery, QSize(120, 44), 80, 79, std::nullopt, false},
        {WidgetKind::storage, QSize(120, 80), 184, 190, std::nullopt, true},
    };
    const double moments[] = {0, 0.2, 0.5, 0.8, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + " " + std::to_string(c.size.width()) + " x "
                     + std::to_string(c.size.height()));
        const double maximum = c.kind == WidgetKind::storage ? 460 : 100;
        const auto faceAt = [&](double value) {
            ResourceWidgetFace face = resourceFaceOf(c.kind, value, maximum, false, false, c.size.height(),
                                                     c.size.width());
            face.history = {10, 40, value};
            return face;
        };
        QFont otherFont = QFont();
        otherFont.setFamily(QStringLiteral("DejaVu Serif"));

        ResourceWidgetFaceView live(faceAt(c.from), notifications);
        if (c.before) {
            live.resize(*c.before);
            wholePaintOf(live);
        }
        live.resize(c.size);
        QImage frame = wholePaintOf(live);
        if (c.otherFont) {
            live.setFont(otherFont);
            frame = wholePaintOf(live);
        }
        ASSERT_TRUE(live.setFace(faceAt(c.to)));
        // The new reading's first paint is a whole one (the graph changed too).
        frame = wholePaintOf(live);
        for (double moment : moments) {
            SCOPED_TRACE(moment);
            holdRollAt(live, moment);
            const QRect readout = live.readoutRect().toAlignedRect();
            {
                QPainter beneath(&frame);
                beneath.setCompositionMode(QPainter::CompositionMode_Source);
                beneath.fillRect(readout, Qt::black);
            }
            live.render(&frame, readout.topLeft(), QRegion(readout));

            ResourceWidgetFaceView fresh(faceAt(c.from), notifications);
            if (c.otherFont)
                fresh.setFont(otherFont);
            fresh.resize(c.size);
            ASSERT_TRUE(fresh.setFace(faceAt(c.to)));
            holdRollAt(fresh, moment);
            const QImage whole = wholePaintOf(fresh);
            EXPECT_EQ(frame, whole);
            ASSERT_EQ(live.batteryCell(), nullptr);
            EXPECT_EQ(live.readingTransitionRunning(), moment < 1);
        }
    }
}

// The roll as text: the old reading leaves upward by half a line as it fades
// out, the new one rises by as much into place as it fades in, both where
// the new reading with its "%" is placed at the end of the readout; the
// view draws exactly what drawing those texts gives.
TEST(ResourceWidgetFaceView, TheRollDrawsTheTwoReadingsAsText)
{
    AppNotifications notifications;
    // The processor's readout at 80 points high: 23-point figures, to the
    // right of "CPU".
    ResourceWidgetFaceView view(resourceFaceOf(WidgetKind::cpu, 8, 100, false, false, 80, 160), notifications);
    view.resize(160, 80);
    ResourceWidgetFace next = view.face();
    next.value = 63;
    ASSERT_TRUE(view.setFace(next));
    const QRectF readout = view.readoutRect();
    const QFont reading = ResourceWidgetFaceView::readingFont(view.font(), 23);
    const QFont suffix = ResourceWidgetFaceView::suffixFont(view.font(), 23);
    const QFontMetricsF readingMetrics(reading);
    const double readingWidth = readingMetrics.horizontalAdvance(QStringLiteral("63"));
    const double x = readout.right() - (readingWidth + 1 + QFontMetricsF(suffix).horizontalAdvance(QStringLiteral("%")));
    const double baseline = readout.top() + readingMetrics.ascent();
    const double travel = readingMetrics.height() / 2;
    const bool dark = WidgetEnvironment{}.darkAppearance;
    for (double moment : {0.0, 0.25, 0.5, 0.9}) {
        SCOPED_TRACE(moment);
        holdRollAt(view, moment);
        QImage drawn(view.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        view.render(&drawn, readout.toAlignedRect().topLeft(), QRegion(readout.toAlignedRect()));
        QImage expected(view.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(readout);
            painter.setFont(reading);
            painter.setPen(WidgetStyle::primary(dark));
            painter.setOpacity(1 - moment);
            painter.drawText(QPointF(x, baseline - moment * travel), QStringLiteral("8"));
            painter.setOpacity(moment);
            painter.drawText(QPointF(x, baseline + (1 - moment) * travel), QStringLiteral("63"));
            painter.setOpacity(1);
            painter.setFont(suffix);
            painter.setPen(WidgetStyle::secondary(dark));
            painter.drawText(QPointF(x + readingWidth + 1, baseline), QStringLiteral("%"));
        }
        const QRect area = readout.toAlignedRect();
        EXPECT_EQ(drawn.copy(area), expected.copy(area));
    }
}

// A frame of the roll repaints the columns of the two readings alone: not
// the "%" after them, nor the blank readout between "CPU" and the figure.
TEST(ResourceWidgetFaceView, TheRollRepaintsTheReadingsNotTheSuffixBeside)
{
    AppNotifications notifications;
    struct Case {
        double from;
        double to;
    };
    // A wider reading leaving, a wider one coming, two of one width.
    const Case cases[] = {{8, 63}, {100, 3}, {41, 58}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.from)) + " to " + std::to_string(int(c.to)));
        ResourceWidgetFaceView view(resourceFaceOf(WidgetKind::cpu, c.from, 100, false, false, 80, 160),
                                    notifications);
        view.resize(160, 80);
        view.show();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 150)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        PaintAreas painted;
        view.installEventFilter(&painted);
        ResourceWidgetFace next = view.face();
        next.value = c.to;
        ASSERT_TRUE(view.setFace(next));
        waited.restart();
        while (waited.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(view.readingTransitionRunning());
        ASSERT_GE(painted.areas.size(), 3);

        // Where the figures stand: 23-point digits ending where the "%" starts,
        // one point before it, at the right of the readout.
        const QRectF readout = view.readoutRect();
        const QFontMetricsF reading(ResourceWidgetFaceView::readingFont(view.font(), 23));
        const QFontMetricsF suffix(ResourceWidgetFaceView::suffixFont(view.font(), 23));
        const QString shown = QString::number(c.to);
        const QString left = QString::number(c.from);
        const double x = readout.right() - (reading.horizontalAdvance(shown) + 1 + suffix.horizontalAdvance(QStringLiteral("%")));
        const double widest = std::max(reading.horizontalAdvance(shown), reading.horizontalAdvance(left));
        // The digits' ink lies within their advance but for a pixel; three
        // more hold the antialiasing and the rounding to whole pixels.
        const int firstColumn = int(std::floor(x)) - 4;
        const int lastColumn = int(std::ceil(x + widest)) + 4;
        for (qsizetype i = 1; i < painted.areas.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(painted.areas[i].left(), firstColumn);
            EXPECT_LE(painted.areas[i].right(), lastColumn);
            EXPECT_TRUE(readout.toAlignedRect().contains(painted.areas[i]));
        }
        // The roll moves nothing to the right of the figure that stays, when
        // it is the wider one.
        if (reading.horizontalAdvance(shown) >= reading.horizontalAdvance(left)) {
            const int percentColumn = int(std::ceil(x + reading.horizontalAdvance(shown) + 1)) + 3;
            for (qsizetype i = 1; i < painted.areas.size(); ++i)
                EXPECT_LT(painted.areas[i].right(), percentColumn + 4) << "frame " << i;
        }
    }
}

// The roll's frames, each repainting only what the view asks for over the
// frame shown before it, show what a whole paint of the same moment shows,
// pixel for pixel, in every layout, for readings wider and narrower than the
// one they replace, with another font, at moments across the roll.
TEST(ResourceWidgetFaceView, TheRollsSmallRepaintsAddUpToWholePaints)
{
    AppNotifications notifications;
    struct Case {
        WidgetKind kind;
        QSize size;
        double from;
        double to;
        bool otherFont;
    };
    const Case cases[] = {
        {WidgetKind::cpu, QSize(160, 80), 12, 47, false},
        {WidgetKind::cpu, QSize(120, 64), 9, 100, false},
        {WidgetKind::cpu, QSize(90, 54), 100, 3, true},
        {WidgetKind::memory, QSize(120, 64), 41, 58, false},
        {WidgetKind::memory, QSize(80, 80), 7, 99, false}, // centred readout
        {WidgetKind::battery, QSize(120, 44), 80, 79, false},
        {WidgetKind::storage, QSize(120, 80), 184, 1290, true},
    };
    const double moments[] = {0, 0.05, 0.2, 0.45, 0.7, 0.93, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + " " + std::to_string(c.size.width()) + " x "
                     + std::to_string(c.size.height()) + " to " + std::to_string(int(c.to)));
        const double maximum = c.kind == WidgetKind::storage ? 2000 : 100;
        const auto faceAt = [&](double value) {
            ResourceWidgetFace face =
                resourceFaceOf(c.kind, value, maximum, false, false, c.size.height(), c.size.width());
            face.history = {10, 40, value};
            return face;
        };
        QFont otherFont;
        otherFont.setFamily(QStringLiteral("DejaVu Serif"));

        ResourceWidgetFaceView live(faceAt(c.from), notifications);
        if (c.otherFont)
            live.setFont(otherFont);
        live.resize(c.size);
        live.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(live.setFace(faceAt(c.to)));
        holdRollAt(live, moments[0]);
        // The new reading's whole repaint is shown before the frames.
        QCoreApplication::processEvents();
        QImage frame = wholePaintOf(live);
        PaintAreas asked;
        live.installEventFilter(&asked);
        for (size_t m = 1; m < std::size(moments); ++m) {
            SCOPED_TRACE(moments[m]);
            asked.areas.clear();
            holdRollAt(live, moments[m]);
            QCoreApplication::processEvents();
            ASSERT_EQ(asked.areas.size(), 1);
            const QRect area = asked.areas.front();
            {
                QPainter beneath(&frame);
                beneath.setCompositionMode(QPainter::CompositionMode_Source);
                beneath.fillRect(area, Qt::black);
            }
            live.render(&frame, area.topLeft(), QRegion(area));
            asked.areas.clear();

            ResourceWidgetFaceView fresh(faceAt(c.from), notifications);
            if (c.otherFont)
                fresh.setFont(otherFont);
            fresh.resize(c.size);
            ASSERT_TRUE(fresh.setFace(faceAt(c.to)));
            holdRollAt(fresh, moments[m]);
            EXPECT_EQ(frame, wholePaintOf(fresh));
        }
    }
}

// Each frame of the roll is drawn as the roll's value moves, within the
// animation timer's turn of the event loop: the picture on screen when the
// value has moved is the one of that value, not of the value before.
TEST(ResourceWidgetFaceView, EachFrameOfTheRollIsDrawnAsTheRollMoves)
{
    AppNotifications notifications;
    ResourceWidgetFaceView view(resourceFaceOf(WidgetKind::memory, 20, 100, false, false, 64, 120), notifications);
    view.resize(120, 64);
    view.show();
    spinFor(150);
    auto* roll = view.findChild<Animator*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(roll, nullptr);

    // The roll's value at each paint the view receives.
    class PaintedMoments : public QObject {
    public:
        explicit PaintedMoments(const Animator& roll)
            : m_roll(roll)
        {
        }
        std::vector<double> moments;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                moments.push_back(m_roll.value());
            return false;
        }

    private:
        const Animator& m_roll;
    } painted(*roll);
    view.installEventFilter(&painted);

    bool started = false;
    int ticks = 0;
    int drawnInTick = 0;
    // Connected after the view's own handler, so it hears each move after it.
    QObject::connect(roll, &Animator::valueChanged, &view, [&](double value) {
        if (!started || !roll->isRunning())
            return;
        ++ticks;
        if (!painted.moments.empty() && painted.moments.back() == value)
            ++drawnInTick;
    });
    ResourceWidgetFace next = view.face();
    next.value = 75;
    ASSERT_TRUE(view.setFace(next));
    started = true;
    spinFor(500);
    ASSERT_FALSE(view.readingTransitionRunning());
    EXPECT_GE(ticks, 4) << "the roll was not drawn frame by frame";
    EXPECT_EQ(drawnInTick, ticks);
    ASSERT_FALSE(painted.moments.empty());
    EXPECT_EQ(painted.moments.back(), 1.0) << "the roll's end is on screen";
}

namespace {

// A window whose own picture is a plaid of two colours, beneath the face it
// holds: a picture kept at the wrong place or left from before shows.
class PlaidBackdrop : public QWidget {
public:
    QColor from = QColor(30, 90, 160);
    QColor to = QColor(200, 120, 40);

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), from);
        for (int x = 0; x < width(); x += 6)
            painter.fillRect(QRect(x, 0, 3, height()), to);
        for (int y = 0; y < height(); y += 10)
            painter.fillRect(QRect(0, y, width(), 4), QColor(from.red(), to.green(), from.blue()));
    }
};

// A half-clear mark: the face's paints are not cut where it lies.
class TranslucentMark : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(250, 20, 20, 140));
    }
};

QImage windowPicture(QWidget& window)
{
    QPaintDevice* device = window.backingStore()->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device)->copy() : QImage();
}

} // namespace

// Inside a window, a frame of the running roll is drawn straight into the
// window's picture over what lay beneath the readings: no paint reaches the
// face or the window beneath it, and the picture is the one a composed
// repaint of the same moment gives, pixel for pixel, also after what lies
// beneath changed during the roll. Where a widget lies above the readings,
// the frames are composed through the window as before and leave it on top.
TEST(ResourceWidgetFaceView, RollFramesInAWindowAreDrawnOverWhatLayBeneath)
{
    AppNotifications notifications;
    struct Case {
        const char* name;
        bool coverAbove;
        bool changeBeneath;
        int framePaintsGoal; // -1: at least one a frame
        // The mask of a widget the face lies in: none, rounded corners well
        // away from the readings (many rectangles, the readings whole in
        // them), or a hole over the readings.
        enum class Mask { none, roundedAround, holeOverReadings } mask = Mask::none;
    };
    const Case cases[] = {
        {"nothing above", false, false, 0},
        {"beneath changes during the roll", false, true, 0},
        {"a widget above the readings", true, false, -1},
        {"inside a rounded mask", false, false, 0, Case::Mask::roundedAround},
        {"a mask with a hole over the readings", false, false, -1, Case::Mask::holeOverReadings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaidBackdrop window;
        window.resize(200, 120);
        QWidget* holder = &window;
        if (c.mask != Case::Mask::none) {
            holder = new QWidget(&window);
            holder->setGeometry(window.rect());
        }
        auto* face = new ResourceWidgetFaceView(resourceFaceOf(WidgetKind::memory, 20, 100, false, false, 64, 120),
                                                notifications, holder);
        face->setGeometry(17, 23, 120, 64);
        if (c.mask == Case::Mask::roundedAround) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(holder->rect()), 14, 14);
            const QRegion rounded(outline.toFillPolygon().toPolygon());
            ASSERT_GT(rounded.rectCount(), 10);
            holder->setMask(rounded);
        } else if (c.mask == Case::Mask::holeOverReadings) {
            const QRect readout = face->readoutRect().toAlignedRect().translated(face->pos());
            holder->setMask(QRegion(holder->rect()) - QRegion(readout.left() + 5, readout.top() + 8, 3, 3));
        }
        if (c.coverAbove) {
            auto* cover = new TranslucentMark(&window);
            const QRect readout = face->readoutRect().toAlignedRect().translated(face->pos());
            cover->setGeometry(readout.left() + 4, readout.top() + 6, 9, 9);
        }
        window.show();
        spinFor(150);
        auto* roll = face->findChild<Animator*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(roll, nullptr);
        testsupport::PaintCounter windowPaints;
        testsupport::PaintCounter facePaints;
        windowPaints.watch(&window);
        facePaints.watch(face);

        bool started = false;
        int ticks = 0;
        int framePaints = 0;
        int mismatches = 0;
        QObject::connect(roll, &Animator::valueChanged, face, [&] {
            if (!started || !roll->isRunning())
                return;
            ++ticks;
            framePaints += windowPaints.paints + facePaints.paints;
            const QImage shown = windowPicture(window);
            face->repaint(face->rollRect());
            if (shown.isNull() || shown != windowPicture(window))
                ++mismatches;
            if (c.changeBeneath && ticks == 2) {
                window.from = QColor(10, 160, 60);
                window.to = QColor(90, 20, 200);
                window.repaint();
            }
            windowPaints.paints = 0;
            facePaints.paints = 0;
        });
        ResourceWidgetFace next = face->face();
        next.value = 75;
        ASSERT_TRUE(face->setFace(next));
        // The new reading's whole repaint is drawn before the frames.
        window.repaint();
        windowPaints.paints = 0;
        facePaints.paints = 0;
        started = true;
        spinFor(500);
        ASSERT_FALSE(face->readingTransitionRunning());
        EXPECT_GE(ticks, 4) << "the roll was not drawn frame by frame";
        EXPECT_EQ(mismatches, 0);
        if (c.framePaintsGoal >= 0)
            EXPECT_EQ(framePaints, c.framePaintsGoal);
        else
            EXPECT_GE(framePaints, ticks);
    }
}
