// What the frame draws inside itself: one face per kind with its inputs,
// which kinds draw a face of their own and which still the frame's stand-in,
// the still samples of preview stores, the shelf counter, the callbacks handed
// to faces, and every kind's frame drawn offscreen at three widths.
#include "widgets/WidgetContent.h"

#include "clipboard/ClipboardManagerService.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchActivity.h"
#include "music/NowPlayingService.h"
#include "support/RecordingDeskTools.h"
#include "widgets/ClipboardManagerWidget.h"
#include "widgets/DeskToolLaunchWidget.h"
#include "widgets/FileShelfCounter.h"
#include "widgets/kit/Readout.h"
#include "widgets/WidgetFrame.h"
#include "widgets/WidgetView.h"
#include "support/UtilityServicesSupport.h"
#include "widgets/AreaWidgetServices.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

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

// A store beside the clipboard history and the now-playing service the
// application hands every face (inert ones: off, nothing saved, nothing
// playing).
class WidgetContentTest : public DockStoreFixture {
protected:
    ClipboardManagerService clipboard;
    NowPlayingService nowPlaying;
    WidgetServices services{&clipboard, &nowPlaying};
};

WidgetContent::Face contentFaceOf(WidgetKind kind, bool previewStore)
{
    return WidgetContent::face(widgetOf(kind), defaultWidth(kind), 88, previewStore);
}

// The kinds whose own face is drawn today, the one-action utility faces
// among them; every other kind still shows the frame's stand-in (its symbol
// over its title).
const std::vector<WidgetKind> kindsWithAFaceOfTheirOwn = {
    WidgetKind::files,          WidgetKind::search,       WidgetKind::screenRecorder, WidgetKind::ocr,
    WidgetKind::localUtilities, WidgetKind::pdfWorkbench, WidgetKind::teleprompter, WidgetKind::controls,
    WidgetKind::apps,           WidgetKind::downloads,
    WidgetKind::calendar,       WidgetKind::focus,          WidgetKind::clock,
    WidgetKind::reminders,      WidgetKind::folder,
    WidgetKind::music,
    WidgetKind::weather,
    WidgetKind::stopwatch,      WidgetKind::water,          WidgetKind::habits,
    WidgetKind::github,         WidgetKind::tokens,
    WidgetKind::recording,      WidgetKind::fileSearch,
    WidgetKind::activity,       WidgetKind::revenue,        WidgetKind::visitors,
    WidgetKind::photo,
    WidgetKind::battery,        WidgetKind::cpu,            WidgetKind::memory,       WidgetKind::storage,
    WidgetKind::quickNote,      WidgetKind::emoji,
    // The clipboard history's face on a live dock, the utility one in a preview.
    WidgetKind::clipboard,
    // Every utility widget, those with layouts of their own too.
    WidgetKind::stayAwake, WidgetKind::colorDrop, WidgetKind::network, WidgetKind::cleanLink,
    WidgetKind::trash, WidgetKind::worldClock, WidgetKind::countdown, WidgetKind::shot,
    WidgetKind::volume, WidgetKind::qrCode, WidgetKind::calculator, WidgetKind::units,
    WidgetKind::appearanceToggle, WidgetKind::shareClip, WidgetKind::uptime, WidgetKind::wordCount,
    WidgetKind::base64, WidgetKind::hashClip, WidgetKind::ports, WidgetKind::hideDesktop,
    WidgetKind::powerTime, WidgetKind::hostPeek, WidgetKind::jsonPretty, WidgetKind::uuidMake,
    WidgetKind::stamp, WidgetKind::weekNumber, WidgetKind::localIP, WidgetKind::brightness,
    WidgetKind::soundSettings, WidgetKind::lockScreen, WidgetKind::sleepMac, WidgetKind::urlEncode,
    WidgetKind::urlDecode, WidgetKind::caseFold, WidgetKind::trimClip, WidgetKind::sortLines,
    WidgetKind::uniqueLines, WidgetKind::reverseLines, WidgetKind::bluetooth, WidgetKind::focusToggle,
    WidgetKind::hiddenFiles, WidgetKind::ejectDisks, WidgetKind::passMake, WidgetKind::netPulse,
    WidgetKind::finderPath, WidgetKind::slugClip, WidgetKind::joinLines, WidgetKind::loadAvg,
    WidgetKind::processCount, WidgetKind::emptyCaches, WidgetKind::wrapClip, WidgetKind::fileURI,
    WidgetKind::muteMic, WidgetKind::nightShift, WidgetKind::pingHost, WidgetKind::extractURLs,
    WidgetKind::emptyDownloads, WidgetKind::markdownWrap, WidgetKind::randomHex, WidgetKind::brewOutdated,
    WidgetKind::lineCount, WidgetKind::titleCase, WidgetKind::diskFree, WidgetKind::terminalHere,
    WidgetKind::flushDNS, WidgetKind::hostName, WidgetKind::sentenceCase, WidgetKind::revealFinder,
    WidgetKind::userName, WidgetKind::invertClip, WidgetKind::shotsFolder, WidgetKind::caffeinate,
};

bool hasAFaceOfItsOwn(WidgetKind kind)
{
    return std::find(kindsWithAFaceOfTheirOwn.begin(), kindsWithAFaceOfTheirOwn.end(), kind) !=
           kindsWithAFaceOfTheirOwn.end();
}

// How much of the stand-in a frame shows: the stand-in is painted alone on a
// clear picture of the frame's size, and its fully covered pixels (the cores
// of the symbol's strokes and of the title's letters) are looked up in what
// the frame drew. A frame showing the stand-in has them all in the stand-in's
// colours; a face of its own does not draw the kind's title in those
// colours at those places.
struct StandInMatch {
    int solid = 0;
    int matching = 0;
    bool drawn() const { return solid > 0 && matching * 10 >= solid * 9; }
};

StandInMatch matchStandIn(WidgetView& view)
{
    const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage standIn(drawn.size(), QImage::Format_ARGB32);
    standIn.fill(Qt::transparent);
    {
        QPainter painter(&standIn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(view.font());
        WidgetView::paintStandInFace(painter, view.faceArea(), view.widget().kind);
    }
    StandInMatch match;
    for (int y = 0; y < standIn.height(); ++y) {
        for (int x = 0; x < standIn.width(); ++x) {
            const QRgb pixel = standIn.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            ++match.solid;
            match.matching += drawn.pixel(x, y) == pixel ? 1 : 0;
        }
    }
    return match;
}

} // namespace

TEST(WidgetContent, EveryKindNamesOneFaceSharedOnlyWhereTheTableGroupsThem)
{
    // Kinds share a face type only where the table groups them: the metric
    // kinds, the live metric kinds and the five desk tools; every other kind
    // names a face type of its own.
    const std::vector<std::vector<WidgetKind>> groups = {
        {WidgetKind::activity, WidgetKind::revenue, WidgetKind::visitors},
        {WidgetKind::battery, WidgetKind::cpu, WidgetKind::memory, WidgetKind::storage},
        {WidgetKind::screenRecorder, WidgetKind::ocr, WidgetKind::localUtilities, WidgetKind::pdfWorkbench,
         WidgetKind::teleprompter},
    };
    const auto groupOf = [&groups](WidgetKind kind) -> int {
        for (std::size_t index = 0; index < groups.size(); ++index)
            if (std::find(groups[index].begin(), groups[index].end(), kind) != groups[index].end())
                return int(index);
        return -1;
    };
    QHash<QString, WidgetKind> firstNamer;
    for (WidgetKind kind : allCases<WidgetKind>()) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const WidgetContent::Face live = contentFaceOf(kind, false);
        const WidgetContent::Face preview = contentFaceOf(kind, true);
        ASSERT_FALSE(live.name.isEmpty());
        ASSERT_FALSE(preview.name.isEmpty());
        const auto earlier = firstNamer.constFind(live.name);
        if (earlier == firstNamer.constEnd()) {
            firstNamer.insert(live.name, kind);
            continue;
        }
        const int group = groupOf(kind);
        EXPECT_TRUE(group >= 0 && group == groupOf(*earlier))
            << live.name.toStdString() << " is also the face of " << rawValue(*earlier).toStdString();
    }
    // Each group does share one face.
    for (const auto& group : groups)
        for (WidgetKind kind : group)
            EXPECT_EQ(contentFaceOf(kind, false).name, contentFaceOf(group.front(), false).name)
                << rawValue(kind).toStdString();
}

TEST_F(WidgetContentTest, KindsWithAFaceOfTheirOwnDrawItAndNotTheStandIn)
{
    for (bool preview : {false, true}) {
        auto store = makeStore(preview);
        const UtilityServicesOver utility(*store);
        DockAgentServices agents(*store);
        DockLiveServices live(*store);
        const WidgetServices handed = utility.services(withLiveServices(live, withAgentServices(agents, services)));
        for (WidgetKind kind : kindsWithAFaceOfTheirOwn) {
            SCOPED_TRACE(rawValue(kind).toStdString() + (preview ? " in a preview store" : " in a live store"));
            WidgetView view(*store, withSessionServices(*store, handed), widgetOf(kind), defaultWidth(kind), 88.0);
            view.resize(view.sizeHint());
            const StandInMatch match = matchStandIn(view);
            ASSERT_GT(match.solid, 0) << "the stand-in leaves something to compare";
            EXPECT_FALSE(match.drawn()) << match.matching << " of the stand-in's " << match.solid
                                        << " solid pixels are drawn as the stand-in draws them";
        }
    }
}

TEST_F(WidgetContentTest, KindsStillWithoutAFaceOfTheirOwnDrawTheStandInSymbolAndTitle)
{
    // A kind that gains its face joins kindsWithAFaceOfTheirOwn; until then
    // the frame draws its symbol over its title.
    for (bool preview : {false, true}) {
        auto store = makeStore(preview);
        const UtilityServicesOver utility(*store);
        DockAgentServices agents(*store);
        DockLiveServices live(*store);
        const WidgetServices handed = utility.services(withLiveServices(live, withAgentServices(agents, services)));
        for (WidgetKind kind : allCases<WidgetKind>()) {
            // A preview store draws the clipboard kind's utility face and
            // the sample reminders face.
            if (hasAFaceOfItsOwn(kind) || (preview && (kind == WidgetKind::clipboard || kind == WidgetKind::reminders)))
                continue;
            SCOPED_TRACE(rawValue(kind).toStdString() + (preview ? " in a preview store" : " in a live store"));
            WidgetView view(*store, withSessionServices(*store, handed), widgetOf(kind), defaultWidth(kind), 88.0);
            view.resize(view.sizeHint());
            EXPECT_EQ(view.faceView(), nullptr);
            const StandInMatch match = matchStandIn(view);
            EXPECT_TRUE(match.drawn()) << "only " << match.matching << " of the stand-in's " << match.solid
                                       << " solid pixels are drawn as the stand-in draws them";
        }
    }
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
    // The bare number is 17 points below a height of 70, else 24, semibold:
    // as pixels, whatever the screen's font resolution.
    EXPECT_EQ(FileShelfCounter::numberFont(narrow.counter().numberSize).pixelSize(), 24);
    EXPECT_EQ(FileShelfCounter::numberFont(FileShelfCounter(*store, 69, 99).counter().numberSize).pixelSize(), 17);
    EXPECT_EQ(FileShelfCounter::numberFont(17).weight(), QFont::DemiBold);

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

TEST_F(WidgetContentTest, FacesOpenTheDeskToolsTheirServicesHand)
{
    auto store = makeStore();
    RecordingDeskTools tools;
    DeskToolsAccess access;
    WidgetServices handed = withSessionServices(*store, services);
    handed.deskTools = &access;

    // The clipboard face asks on each click: the shell installs the tools
    // after the dock is built and clears them before they go.
    WidgetView clipboardView(*store, handed, widgetOf(WidgetKind::clipboard), defaultWidth(WidgetKind::clipboard),
                             88.0);
    auto* clipboardFace = clipboardView.findChild<ClipboardManagerWidget*>();
    ASSERT_NE(clipboardFace, nullptr);
    const auto openClipboard = [clipboardFace] {
        QMenu* menu = clipboardFace->faceMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Open clipboard…"));
        menu->actions().front()->trigger();
    };
    openClipboard();
    EXPECT_TRUE(tools.calls.isEmpty()) << "no tools installed yet: nothing opens";
    access.tools = &tools;
    openClipboard();
    EXPECT_EQ(tools.calls, QStringList{QStringLiteral("clipboardHistory")});
    access.tools = nullptr;
    openClipboard();
    EXPECT_EQ(tools.calls, QStringList{QStringLiteral("clipboardHistory")}) << "cleared: nothing more opens";

    // A launch face made while the tools are installed opens its own tool.
    access.tools = &tools;
    tools.calls.clear();
    WidgetView launchView(*store, handed, widgetOf(WidgetKind::pdfWorkbench), defaultWidth(WidgetKind::pdfWorkbench),
                          88.0);
    auto* launchFace = launchView.findChild<DeskToolLaunchWidget*>();
    ASSERT_NE(launchFace, nullptr);
    launchFace->click();
    EXPECT_EQ(tools.calls, QStringList{QStringLiteral("pdfWorkbench")});
    access.tools = nullptr;
}

TEST_F(WidgetContentTest, EveryKindsFrameDrawsAtThreeWidths)
{
    auto store = makeStore();
    const UtilityServicesOver utility(*store);
    DockAgentServices agents(*store);
    DockLiveServices live(*store);
    const WidgetServices handed = utility.services(withLiveServices(live, withAgentServices(agents, services)));
    for (WidgetKind kind : allCases<WidgetKind>()) {
        const WidthBounds range = bounds(kind);
        for (double width : {range.lower, defaultWidth(kind), range.upper}) {
            SCOPED_TRACE(rawValue(kind).toStdString() + " at " + std::to_string(width));
            WidgetView view(*store, withSessionServices(*store, handed), widgetOf(kind), width, 88.0);
            view.resize(view.sizeHint());

            // The frame is as wide as the width the face is laid out at.
            const QSize size(int(std::ceil(width)), 88);
            EXPECT_EQ(view.sizeHint(), size);
            const QImage image = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.size(), size);

            // The face gets the frame less its padding, and a face drawn by a
            // view of its own is placed there.
            const double inset = WidgetFrame::horizontalPadding(kind, view.metrics().height);
            EXPECT_EQ(view.faceArea(), QRectF(inset, 0, width - 2 * inset, 88));
            if (view.faceView()) {
                EXPECT_EQ(view.faceView()->geometry(), view.faceArea().toAlignedRect());
                // A face lays its controls out in the room it was given, not
                // in the whole width of the frame: none reaches past the
                // frame's leading or trailing edge, where the dock cuts it off.
                view.show();
                QWidget* face = view.faceView();
                for (QWidget* child : face->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (!child->isVisibleTo(face) || child->isWindow())
                        continue;
                    const QRect inFrame = child->geometry().translated(face->pos());
                    EXPECT_TRUE(inFrame.left() >= 0 && inFrame.right() < view.width())
                        << child->metaObject()->className() << " spans " << inFrame.left() << "..."
                        << inFrame.right() << " of a frame " << view.width() << " wide";
                }
                view.hide();
            }

            // The plate reaches both edges, under the padding the face leaves.
            const int middle = size.height() / 2;
            if (view.drawsSurface()) {
                EXPECT_GT(qAlpha(image.pixel(0, middle)), 0) << "the plate reaches the leading edge";
                EXPECT_GT(qAlpha(image.pixel(size.width() - 1, middle)), 0) << "the plate reaches the trailing edge";
            }

            // What is drawn at every width is the kind's own face, or the
            // stand-in for a kind still without one.
            const StandInMatch match = matchStandIn(view);
            EXPECT_EQ(match.drawn(), !hasAFaceOfItsOwn(kind))
                << match.matching << " of the stand-in's " << match.solid << " solid pixels drawn as the stand-in";
        }
    }
}
