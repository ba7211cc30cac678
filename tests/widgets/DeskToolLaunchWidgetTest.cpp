// The desk-tool launcher face: its texts, its two sizes, and which clicks and
// menu items reach the tool controllers in which settings.
#include "widgets/DeskToolLaunchWidget.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "support/RecordingDeskTools.h"
#include "widgets/WidgetView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Counts every call the face makes in place of the desk tools.
struct Calls {
    int recorder = 0;
    int fullScreen = 0;
    int selectedArea = 0;
    int textRecognition = 0;
    int localUtilities = 0;
    int pdfWorkbench = 0;
    int teleprompter = 0;
    // Empty until the teleprompter is called, which keeps "not called" apart from "called with
    // false".
    std::optional<bool> models;

    // Has to name every counter, or a wrong tool opening would slip past the "no other tool opens"
    // check.
    int total() const
    {
        return recorder + fullScreen + selectedArea + textRecognition + localUtilities + pdfWorkbench + teleprompter;
    }

    // The list is positional, so its order must follow the members of Actions; the first six
    // lambdas have the same shape, and a swap would still compile. Each captures this, so a Calls
    // object must outlive the face that uses it, and the tests declare it first.
    DeskToolLaunchWidget::Actions actions()
    {
        return {
            [this] { ++recorder; },
            [this] { ++fullScreen; },
            [this] { ++selectedArea; },
            [this] { ++textRecognition; },
            [this] { ++localUtilities; },
            [this] { ++pdfWorkbench; },
            [this](bool m) {
                ++teleprompter;
                models = m;
            },
        };
    }
};

WidgetEnvironment environment(bool live, bool snapshot)
{
    WidgetEnvironment result;
    result.widgetLive = live;
    result.widgetSnapshot = snapshot;
    return result;
}

// The rows, top to bottom, in which the text column (right of the symbol and
// its spacing) has any ink.
std::pair<int, int> textRows(DeskToolLaunchWidget& face)
{
    face.resize(face.sizeHint());
    QImage image(face.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Drawing the children without the window background leaves untouched pixels transparent, so
    // alpha alone tells ink from empty ground.
    face.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The symbol's size depends on the height, so the column starts further right from 70 up: 20
    // plus the spacing instead of 17.
    const int left = int(DeskToolLaunchWidget::symbolSize(face.metrics().height) + DeskToolLaunchWidget::spacing);
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < image.width(); ++x) {
            // A threshold of 40 out of 255 passes over faint antialiased edges. One such pixel is
            // enough for the row, hence the break.
            if (qAlpha(image.pixel(x, y)) > 40) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    // Both ends are inclusive, so rows 10 to 21 make a block 12 high. Without any ink the result
    // is {-1, -1}.
    return {first, last};
}

} // namespace

TEST(DeskToolLaunchWidgetTest, TextsOfEachKind)
{
    struct Case {
        WidgetKind kind;
        QString caption;
        QString tooltip;
        QString label;
        QString hint;
    };
    const QString window = QStringLiteral("Opens a separate tool window.");
    // The clock has no tool of its own and shows the fallback: a general caption, and the kind's
    // title after "Open". Text recognition is the one row whose label differs from its tooltip and
    // whose hint isn't the shared window text.
    const std::vector<Case> cases = {
        {WidgetKind::screenRecorder, "Record screen video", "Open Screen recorder", "Open Screen recorder", window},
        // The hot key in the desktop's own key text, never the other
        // platform's key glyphs.
        {WidgetKind::ocr, "Copy screen text · Ctrl+Shift+1", "Copy screen text · Ctrl+Shift+1", "Copy text from screen",
         "Reads the entire display and copies recognized text."},
        {WidgetKind::localUtilities, "Checksums, text & time", "Open Local utilities", "Open Local utilities", window},
        {WidgetKind::pdfWorkbench, "Work with local PDFs", "Open PDF workbench", "Open PDF workbench", window},
        {WidgetKind::teleprompter, "Read at your pace", "Open Teleprompter", "Open Teleprompter", window},
        {WidgetKind::clock, "Open tool", "Open " + title(WidgetKind::clock), "Open " + title(WidgetKind::clock),
         window},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        EXPECT_EQ(DeskToolLaunchWidget::caption(c.kind), c.caption);
        EXPECT_EQ(DeskToolLaunchWidget::tooltip(c.kind), c.tooltip);
        EXPECT_EQ(DeskToolLaunchWidget::accessibilityLabel(c.kind), c.label);
        EXPECT_EQ(DeskToolLaunchWidget::accessibilityHint(c.kind), c.hint);

        DeskToolLaunchWidget face(c.kind, {70, 188}, false, nullptr);
        EXPECT_EQ(face.toolTip(), c.tooltip);
        EXPECT_EQ(face.accessibleName(), c.label);
        EXPECT_EQ(face.accessibleDescription(), c.hint);
    }
}

TEST(DeskToolLaunchWidgetTest, CaptionAndLargerSymbolFromHeightSeventy)
{
    // 70 itself belongs to the larger layout: at 69 there is no caption and the symbol is 17, at
    // 70 there is a caption and the symbol is 20.
    EXPECT_FALSE(DeskToolLaunchWidget::showsCaption(69));
    EXPECT_TRUE(DeskToolLaunchWidget::showsCaption(70));
    EXPECT_DOUBLE_EQ(DeskToolLaunchWidget::symbolSize(69), 17);
    EXPECT_DOUBLE_EQ(DeskToolLaunchWidget::symbolSize(70), 20);

    DeskToolLaunchWidget titleOnly(WidgetKind::pdfWorkbench, {69, 188}, false, nullptr);
    DeskToolLaunchWidget withCaption(WidgetKind::pdfWorkbench, {70, 188}, false, nullptr);
    const auto [titleTop, titleBottom] = textRows(titleOnly);
    const auto [captionTop, captionBottom] = textRows(withCaption);
    ASSERT_GE(titleTop, 0);
    ASSERT_GE(captionTop, 0);
    const int titleHeight = titleBottom - titleTop + 1;
    // The caption adds a second line under the title: the inked block is
    // taller by at least the caption's spacing and a few rows of letters.
    EXPECT_GT(captionBottom - captionTop + 1, titleHeight + DeskToolLaunchWidget::lineSpacing + 4);

    // pixelSize() is -1 for a font set in points, so these checks pin the unit as well as the
    // number.
    EXPECT_EQ(titleOnly.titleFont().pixelSize(), 12);
    EXPECT_EQ(titleOnly.titleFont().weight(), QFont::Medium);
    EXPECT_EQ(titleOnly.captionFont().pixelSize(), 10);
    EXPECT_EQ(titleOnly.captionFont().weight(), QFont::Normal);
}

// A suite name of its own, because GoogleTest doesn't allow TEST and TEST_F to share one.
class DeskToolLaunchWidgetFrameTest : public DockStoreFixture {};

TEST_F(DeskToolLaunchWidgetFrameTest, CompactWidgetNeverShowsACaption)
{
    auto store = makeStore();
    DockConfiguration tall = store->displayedConfiguration();
    // A height of 120 with 6 padding and the full height fraction makes the widget at least 70
    // high. The missing caption must therefore come from compact, which lowers the height in
    // view.metrics() but not widgetHeight().
    tall.height = 120;
    tall.padding = 6;
    DockWidget widget = DockWidget::create(WidgetKind::ocr);
    widget.heightFraction = 1;
    widget.compact = true;
    WidgetView view(*store, withSessionServices(*store), widget, 188);
    view.setContentConfiguration(tall);
    ASSERT_GE(view.widgetHeight(), 70) << "the widget itself is tall";

    DeskToolLaunchWidget compact(WidgetKind::ocr, view.metrics(), false, nullptr);
    DeskToolLaunchWidget full(WidgetKind::ocr, {view.widgetHeight(), 188}, false, nullptr);
    EXPECT_FALSE(DeskToolLaunchWidget::showsCaption(compact.metrics().height));
    EXPECT_DOUBLE_EQ(DeskToolLaunchWidget::symbolSize(compact.metrics().height), 17);
    const auto [compactTop, compactBottom] = textRows(compact);
    const auto [fullTop, fullBottom] = textRows(full);
    // Both differences are one less than the number of rows, so the ones cancel: the full face
    // must span over 4 rows more. A compact span of 10 needs a full span of at least 15.
    EXPECT_LT(compactBottom - compactTop + 4, fullBottom - fullTop) << "only the full-height face has a caption";
}

TEST(DeskToolLaunchWidgetTest, EachKindOpensItsOwnTool)
{
    struct Case {
        WidgetKind kind;
        // A pointer to member lets each row name its counter; calls.*c.counter then reads it from
        // that round's own object.
        int Calls::*counter;
    };
    const std::vector<Case> cases = {
        {WidgetKind::screenRecorder, &Calls::recorder},
        {WidgetKind::ocr, &Calls::fullScreen},
        {WidgetKind::localUtilities, &Calls::localUtilities},
        {WidgetKind::pdfWorkbench, &Calls::pdfWorkbench},
        {WidgetKind::teleprompter, &Calls::teleprompter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        Calls calls;
        DeskToolLaunchWidget face(c.kind, {64, 188}, false, nullptr);
        face.setActions(calls.actions());
        face.click();
        EXPECT_EQ(calls.*c.counter, 1);
        EXPECT_EQ(calls.total(), 1) << "no other tool opens";
        // Of the kinds listed, text recognition alone has a menu; for the others makeContextMenu()
        // gives null.
        EXPECT_EQ(face.makeContextMenu() != nullptr, c.kind == WidgetKind::ocr);
    }

    Calls teleprompter;
    DeskToolLaunchWidget face(WidgetKind::teleprompter, {64, 188}, false, nullptr);
    face.setActions(teleprompter.actions());
    face.click();
    EXPECT_EQ(teleprompter.models, std::optional<bool>(false)) << "the editor opens without its model list";

    Calls other;
    // A kind with no tool: the click must reach none of the actions, although all of them are set.
    DeskToolLaunchWidget clock(WidgetKind::clock, {64, 188}, false, nullptr);
    clock.setActions(other.actions());
    clock.click();
    EXPECT_EQ(other.total(), 0);
}

TEST(DeskToolLaunchWidgetTest, ARealClickAnywhereOnTheFaceOpens)
{
    Calls calls;
    DeskToolLaunchWidget face(WidgetKind::pdfWorkbench, {64, 188}, false, nullptr);
    face.setActions(calls.actions());
    face.resize(face.sizeHint());
    face.show();
    // A point near the bottom right corner of a 188 by 64 face, sent as a mouse event and not
    // through click().
    QTest::mouseClick(&face, Qt::LeftButton, {}, QPoint(180, 60));
    EXPECT_EQ(calls.pdfWorkbench, 1) << "the trailing spacer is part of the hit area";
}

TEST(DeskToolLaunchWidgetTest, EachCallGoesToTheDeskToolsItWasGiven)
{
    RecordingDeskTools tools;
    // opening() binds each action to a call on the given tools. The recorded names come out in
    // call order, and the teleprompter's bool picks between two of them: true gives
    // "teleprompterModels", false "teleprompter".
    const DeskToolLaunchWidget::Actions actions = DeskToolLaunchWidget::Actions::opening(&tools);
    actions.showRecorder();
    actions.captureFullScreen();
    actions.captureSelectedArea();
    actions.showTextRecognition();
    actions.showLocalUtilities();
    actions.showPDFWorkbench();
    actions.showTeleprompter(true);
    actions.showTeleprompter(false);
    EXPECT_EQ(tools.calls, (QStringList{"recorder", "fullScreenText", "selectedAreaText", "textRecognition",
                                        "localUtilities", "pdfWorkbench", "teleprompterModels", "teleprompter"}));

    // Without desk tools the actions come back empty, as two of them show here. The tests that
    // click a face made with nullptr therefore set their own actions first.
    const DeskToolLaunchWidget::Actions none = DeskToolLaunchWidget::Actions::opening(nullptr);
    EXPECT_FALSE(none.showRecorder);
    EXPECT_FALSE(none.showTeleprompter);

    // A face made over the desk tools opens its own tool on a click.
    tools.calls.clear();
    DeskToolLaunchWidget face(WidgetKind::localUtilities, {64, 188}, false, &tools);
    face.resize(face.sizeHint());
    face.show();
    QTest::mouseClick(&face, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(tools.calls, QStringList{"localUtilities"});
}

TEST(DeskToolLaunchWidgetTest, PreviewsStillRendersAndSnapshotsBlockWhatTheyShould)
{
    struct Case {
        const char* name;
        bool preview;
        bool live;
        bool snapshot;
        bool clickOpens;
        bool menuActs;
    };
    // The rows fit two rules: the menu acts when the face is live and not a preview, and a click
    // needs that and no snapshot as well. "snapshot while live" is the row that tells the rules
    // apart, with the menu acting and the click not.
    const std::vector<Case> cases = {
        {"live dock", false, true, false, true, true},
        {"widget library", true, true, false, false, false},
        {"image render", false, false, false, false, false},
        {"snapshot while live", false, true, true, false, true},
        {"preview snapshot", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeskToolLaunchWidget::canOpen(c.preview, c.live, c.snapshot), c.clickOpens);
        EXPECT_EQ(DeskToolLaunchWidget::canUseMenu(c.preview, c.live), c.menuActs);

        Calls calls;
        DeskToolLaunchWidget face(WidgetKind::ocr, {64, 188}, c.preview, nullptr);
        face.setEnvironment(environment(c.live, c.snapshot));
        face.setActions(calls.actions());
        face.click();
        EXPECT_EQ(calls.fullScreen, c.clickOpens ? 1 : 0);
        EXPECT_EQ(calls.selectedArea + calls.textRecognition, 0) << "a click only ever copies the whole display";

        const std::unique_ptr<QMenu> menu = face.makeContextMenu();
        ASSERT_TRUE(menu);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 2) << "the items are listed even where they do nothing";
        EXPECT_EQ(items[0]->text(), QStringLiteral("Copy text from area… · Ctrl+Shift+2"));
        EXPECT_EQ(items[1]->text(), QStringLiteral("Choose image or region…"));
        // The counts are read after each trigger, so each entry is tied to its own action and
        // can't pass on the strength of the other.
        items[0]->trigger();
        EXPECT_EQ(calls.selectedArea, c.menuActs ? 1 : 0);
        EXPECT_EQ(calls.textRecognition, 0);
        items[1]->trigger();
        EXPECT_EQ(calls.textRecognition, c.menuActs ? 1 : 0);
        EXPECT_EQ(calls.fullScreen, c.clickOpens ? 1 : 0) << "the menu never starts the full capture";
    }
}

TEST(DeskToolLaunchWidgetTest, OtherKindsLeaveTheSecondaryClickToTheFrame)
{
    DeskToolLaunchWidget face(WidgetKind::localUtilities, {64, 188}, false, nullptr);
    face.resize(face.sizeHint());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    // Accepted to begin with, so an unaccepted event afterwards proves that the face turned it
    // down. Qt offers an ignored context menu event to the parent widget next, which is how a
    // frame around the face gets it.
    event.accept();
    QCoreApplication::sendEvent(&face, &event);
    EXPECT_FALSE(event.isAccepted());
}
