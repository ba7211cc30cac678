// What the frame draws inside itself: one face per kind with its inputs, the
// still samples of preview stores, the shelf counter, the callbacks handed to
// faces, and every kind's frame drawn offscreen at three widths.
#include "widgets/WidgetContent.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "notch/NotchActivity.h"
#include "widgets/FileShelfCounter.h"
#include "widgets/Readout.h"
#include "widgets/WidgetView.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

DockWidget widgetOf(WidgetKind kind, bool compact = false)
{
    DockWidget widget = DockWidget::create(kind);
    widget.compact = compact;
    return widget;
}

using WidgetContentTest = DockStoreFixture;

} // namespace

TEST(WidgetContent, EveryKindHasItsOwnFaceAndNoFallback)
{
    QSet<QString> names;
    for (WidgetKind kind : allCases<WidgetKind>()) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const WidgetContent::Face live = WidgetContent::face(widgetOf(kind), defaultWidth(kind), 88, false);
        const WidgetContent::Face preview = WidgetContent::face(widgetOf(kind), defaultWidth(kind), 88, true);
        EXPECT_FALSE(live.name.isEmpty());
        EXPECT_FALSE(preview.name.isEmpty());
        names.insert(live.name);
    }
    // Kinds share a face only where the table groups them: the metric kinds
    // and the five desk tools.
    const auto shared = [](WidgetKind a, WidgetKind b) {
        return WidgetContent::face(widgetOf(a), 100, 88, false).name == WidgetContent::face(widgetOf(b), 100, 88, false).name;
    };
    EXPECT_TRUE(shared(WidgetKind::activity, WidgetKind::visitors));
    EXPECT_TRUE(shared(WidgetKind::battery, WidgetKind::storage));
    EXPECT_TRUE(shared(WidgetKind::ocr, WidgetKind::teleprompter));
    EXPECT_FALSE(shared(WidgetKind::activity, WidgetKind::battery));
    EXPECT_FALSE(shared(WidgetKind::trimClip, WidgetKind::titleCase));
}

TEST(WidgetContent, PreviewStoresDrawStillSamplesOfTheLiveDataKinds)
{
    struct Case {
        WidgetKind kind;
        const char* live;
        const char* preview;
    };
    const std::vector<Case> cases = {
        {WidgetKind::weather, "LiveWeatherWidget", "WeatherWidget"},
        {WidgetKind::battery, "LiveMetricWidget", "MetricWidget"},
        {WidgetKind::cpu, "LiveMetricWidget", "MetricWidget"},
        {WidgetKind::memory, "LiveMetricWidget", "MetricWidget"},
        {WidgetKind::storage, "LiveMetricWidget", "LiveMetricWidget"},
        {WidgetKind::music, "LiveMediaWidget", "MediaWidget"},
        {WidgetKind::calendar, "LiveCalendarWidget", "CalendarWidget"},
        {WidgetKind::reminders, "LiveRemindersWidget", "RemindersWidget"},
        {WidgetKind::clipboard, "ClipboardManagerWidget", "ClipboardWidget"},
        {WidgetKind::quickNote, "QuickNoteWidget", "QuickNoteWidget"},
        {WidgetKind::pdfWorkbench, "DeskToolLaunchWidget", "DeskToolLaunchWidget"},
        {WidgetKind::clock, "ClockWidget", "ClockWidget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        const auto live = WidgetContent::face(widgetOf(c.kind), defaultWidth(c.kind), 88, false);
        const auto preview = WidgetContent::face(widgetOf(c.kind), defaultWidth(c.kind), 88, true);
        EXPECT_EQ(live.name, QLatin1String(c.live));
        EXPECT_EQ(preview.name, QLatin1String(c.preview));
        EXPECT_FALSE(live.sample);
        EXPECT_EQ(preview.sample, QLatin1String(c.live) != QLatin1String(c.preview));
    }
    const auto note = WidgetContent::face(widgetOf(WidgetKind::quickNote), 200, 88, true);
    EXPECT_TRUE(note.throwawayNoteStore);
    EXPECT_TRUE(note.preview);
    EXPECT_FALSE(WidgetContent::face(widgetOf(WidgetKind::quickNote), 200, 88, false).throwawayNoteStore);
    EXPECT_TRUE(WidgetContent::face(widgetOf(WidgetKind::ocr), 200, 88, true).preview);
    EXPECT_FALSE(WidgetContent::face(widgetOf(WidgetKind::ocr), 200, 88, false).preview);
}

TEST(WidgetContent, FaceMetricsApplyTheCompactCapOnlyWhereTheFaceTakesMetrics)
{
    const double clockDefault = defaultWidth(WidgetKind::clock);
    struct Case {
        const char* name;
        WidgetKind kind;
        bool compact;
        double width;
        double height;
        std::optional<double> metricsHeight;
        std::optional<double> padding;
        std::optional<double> photoHeight;
    };
    const std::vector<Case> cases = {
        {"narrower than 0.72 x default", WidgetKind::clock, false, 0.72 * clockDefault - 0.5, 88, 54, {}, {}},
        {"exactly 0.72 x default", WidgetKind::clock, false, 0.72 * clockDefault, 88, 88, {}, {}},
        {"flagged compact", WidgetKind::clock, true, clockDefault, 88, 54, {}, {}},
        {"cap never raises a low frame", WidgetKind::clock, true, clockDefault, 40, 40, {}, {}},
        {"apps below 70", WidgetKind::apps, false, defaultWidth(WidgetKind::apps), 69, {}, 8, {}},
        {"apps at 70", WidgetKind::apps, false, defaultWidth(WidgetKind::apps), 70, {}, 12, {}},
        {"compact apps", WidgetKind::apps, true, defaultWidth(WidgetKind::apps), 96, {}, 8, {}},
        {"compact photo keeps the frame", WidgetKind::photo, true, defaultWidth(WidgetKind::photo), 80, {}, {}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto face = WidgetContent::face(widgetOf(c.kind, c.compact), c.width, c.height, false);
        EXPECT_EQ(face.metrics.has_value(), c.metricsHeight.has_value());
        if (face.metrics && c.metricsHeight) {
            EXPECT_DOUBLE_EQ(face.metrics->height, *c.metricsHeight);
            EXPECT_DOUBLE_EQ(face.metrics->width, c.width);
        }
        EXPECT_EQ(face.padding, c.padding);
        EXPECT_EQ(face.height, c.photoHeight);
    }
}

TEST(WidgetContent, ShelfCounterSizesAndForm)
{
    struct Case {
        int files;
        double height;
        double width;
        WidgetContent::ShelfCounter expected;
    };
    const std::vector<Case> cases = {
        {0, 88, 72, {22, 24, true, QStringLiteral("0")}},
        {3, 69, 99, {17, 17, true, QStringLiteral("3")}},
        {12, 70, 100, {22, 24, false, QStringLiteral("12")}},
        {5, 54, 180, {17, 17, false, QStringLiteral("5")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidgetContent::shelfCounter(c.files, c.height, c.width), c.expected) << c.files << " " << c.width;
}

TEST_F(WidgetContentTest, ShelfCounterFollowsTheShelf)
{
    auto store = makeStore();
    FileShelfCounter narrow(*store, 88, 99);
    EXPECT_EQ(narrow.readout(), nullptr);
    EXPECT_EQ(narrow.counter().text, QStringLiteral("0"));

    FileShelfCounter wide(*store, 88, 100);
    ASSERT_NE(wide.readout(), nullptr);
    EXPECT_EQ(wide.readout()->label(), QStringLiteral("Files"));
    EXPECT_EQ(wide.readout()->value(), QStringLiteral("0"));

    store->setShelf({QUrl::fromLocalFile(folder.filePath("a.txt")), QUrl::fromLocalFile(folder.filePath("b.txt"))});
    EXPECT_EQ(narrow.counter().text, QStringLiteral("2"));
    EXPECT_EQ(wide.readout()->value(), QStringLiteral("2"));
}

TEST_F(WidgetContentTest, CallbacksActOnlyWhereTheStoreAllowsIt)
{
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview store" : "live store");
        auto store = makeStore(preview);
        std::vector<std::pair<NotchActivity, bool>> opened;
        int connections = 0;

        WidgetContent::openInNotch(*store);
        WidgetContent::connect(*store); // no handlers yet: nothing happens

        store->companionOpenHandler = [&](NotchActivity activity, bool transfer) {
            opened.emplace_back(activity, transfer);
            return true;
        };
        store->showConnections = [&] { ++connections; };
        WidgetContent::openInNotch(*store);
        WidgetContent::connect(*store);

        if (preview) {
            EXPECT_TRUE(opened.empty()) << "a preview store refuses the notch";
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front().first, NotchActivity::usage);
            EXPECT_FALSE(opened.front().second);
        }
        EXPECT_EQ(connections, 1);
    }
}

TEST_F(WidgetContentTest, EveryKindsFrameDrawsAtThreeWidths)
{
    auto store = makeStore();
    for (WidgetKind kind : allCases<WidgetKind>()) {
        const WidthBounds range = bounds(kind);
        for (double width : {range.lower, defaultWidth(kind), range.upper}) {
            SCOPED_TRACE(rawValue(kind).toStdString() + " at " + std::to_string(width));
            WidgetView view(*store, widgetOf(kind), width, 88.0);
            view.resize(view.sizeHint());
            const QImage image = view.grab().toImage();
            // The face leaves visible pixels, and the plate covers the frame
            // where the kind has one.
            int painted = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            EXPECT_GT(painted, 0);
            if (view.drawsSurface()) {
                EXPECT_GT(painted, (image.width() / 2) * (image.height() / 2) / 2) << "the plate covers the frame";
            }
            EXPECT_EQ(view.face().name.isEmpty(), false);
        }
    }
}
