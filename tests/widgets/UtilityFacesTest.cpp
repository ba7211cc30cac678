// The system controls, search and apps faces: their size rules, the label and
// state of every button, which operation each button reaches, and the apps
// face's context menu. The kit's programs are scripts in a temporary folder.
#include "widgets/AppsWidget.h"
#include "widgets/SearchWidget.h"
#include "platform/memory/MemorySystemControls.h"
#include "widgets/SystemControlsWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/DockSearchField.h"
#include "widgets/WidgetView.h"
#include "support/UtilityServicesSupport.h"
#include "widgets/utility/FakeProgram.h"
#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/WebSearchService.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Gives each test a DockStore with the utility services built on top of it. The faces take both by
// reference, so a test creates its face as a local that goes away before the fixture is torn down.
class UtilityFacesTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    std::unique_ptr<UtilityServicesOver> utility;
    // The tests build paths in this folder but write no files there, so a shortcut made from such
    // a path names an application that does not exist.
    QTemporaryDir programs;

    void SetUp() override
    {
        store = makeStore();
        utility = std::make_unique<UtilityServicesOver>(*store);
        // The tests follow this pointer without checking it, so setting up stops here if it is
        // null.
        ASSERT_NE(utility->utilities(), nullptr);
    }

    // Lets go of the services while the store they were built on still exists.
    void TearDown() override { utility.reset(); }

    // Each radio program logs its arguments and succeeds.
    void setShortcuts(const QStringList& paths)
    {
        // Changes a copy and hands the whole configuration back, which is what makes a face
        // already on screen follow. The shortcuts keep the order of the paths, and an empty list
        // removes them all.
        DockConfiguration configuration = store->configuration();
        configuration.shortcuts.clear();
        for (const QString& path : paths)
            configuration.shortcuts.append(AppShortcut::create(path));
        store->setConfiguration(configuration);
    }
};

QStringList controlLabels(const SystemControlsWidget& face)
{
    QStringList labels;
    for (const CircularControl* control : face.controls())
        labels.append(control->label());
    return labels;
}

} // namespace

TEST(SystemControlsRules, captionsAndDiametersFollowHeightAndWidth)
{
    struct Case {
        double height;
        double width;
        bool captions;
        double diameter;
    };
    // Both rules need a height of at least 70. From there, a width of 240 gives the 32 circles and
    // a width of 300 adds the captions. So 239 wide stays at 27, 299 wide has large circles
    // without captions, and 69 high has neither, even at 400 wide.
    const std::vector<Case> cases = {
        {69, 400, false, 27}, {70, 299, false, 32}, {70, 239, false, 27},
        {70, 300, true, 32},  {70, 240, false, 32}, {100, 500, true, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.height).arg(c.width).toStdString());
        EXPECT_EQ(SystemControlsWidget::showsCaptions(c.height, c.width), c.captions);
        EXPECT_EQ(SystemControlsWidget::controlDiameter(c.height, c.width), c.diameter);
    }
    // The separator is written even when the network has no name, which leaves the label ending in
    // a space. When Wi-Fi is off, the name is left out.
    EXPECT_EQ(SystemControlsWidget::wifiLabel(true, QString()), QStringLiteral("Turn Wi-Fi off \u00B7 "));
    EXPECT_EQ(SystemControlsWidget::wifiLabel(true, QStringLiteral("Home")), QStringLiteral("Turn Wi-Fi off \u00B7 Home"));
    EXPECT_EQ(SystemControlsWidget::wifiLabel(false, QStringLiteral("Home")), QStringLiteral("Turn Wi-Fi on"));
}

TEST_F(UtilityFacesTest, systemControlsShowFiveLabelledButtonsWithCaptionsOnlyWhenLarge)
{
    UtilityKit& kit = *utility->utilities();
    // 70 high and 320 wide passes both limits, so this row has large circles and captions.
    SystemControlsWidget large(*store, kit, WidgetMetrics{70, 320}, 320);
    EXPECT_EQ(large.toolTip(), SystemControlsWidget::rowHelp);
    ASSERT_EQ(large.controls().size(), 5);
    const QStringList labels = controlLabels(large);
    // The first label is left out because it ends in the network name, which this test does not
    // fix; the line after it checks just its beginning.
    EXPECT_EQ(labels.mid(1), QStringList({QStringLiteral("Turn Bluetooth off"), QStringLiteral("Open Displays"),
                                          QStringLiteral("Turn Focus on"), QStringLiteral("Open Keyboard settings")}));
    EXPECT_TRUE(labels.front().startsWith(QStringLiteral("Turn Wi-Fi off \u00B7 ")));
    QStringList symbols;
    for (const CircularControl* control : large.controls()) {
        symbols.append(control->symbol());
        EXPECT_EQ(control->accessibleName(), control->label());
        EXPECT_EQ(control->controlSize(), 32);
        EXPECT_FALSE(control->filled());
    }
    EXPECT_EQ(symbols, QStringList({QStringLiteral("wifi"), QStringLiteral("gearshape"), QStringLiteral("sun.max.fill"),
                                    QStringLiteral("moon.fill"), QStringLiteral("keyboard")}));
    QStringList captions;
    for (const QLabel* caption : large.captions())
        captions.append(caption->text());
    EXPECT_EQ(captions, QStringList({QStringLiteral("Wi-Fi"), QStringLiteral("BT"), QStringLiteral("Display"),
                                     QStringLiteral("Focus"), QStringLiteral("Keys")}));

    // One point under the height limit, so the large width cannot bring the captions or the larger
    // circles back.
    SystemControlsWidget small(*store, kit, WidgetMetrics{69, 400}, 400);
    EXPECT_TRUE(small.captions().isEmpty());
    for (const CircularControl* control : small.controls())
        EXPECT_EQ(control->controlSize(), 27);
    // A wider widget is laid out again.
    SystemControlsWidget growing(*store, kit, WidgetMetrics{70, 200}, 200);
    EXPECT_EQ(growing.controls().front()->controlSize(), 27);
    // Going from 200 to 320 crosses the limits for the circles and for the captions in one step,
    // so both have to be applied to a row that already exists.
    growing.setWidgetWidth(320);
    EXPECT_EQ(growing.controls().front()->controlSize(), 32);
    EXPECT_EQ(growing.captions().size(), 5);
}

TEST_F(UtilityFacesTest, eachSystemControlReachesItsOperationAndShowsTheNewState)
{
    UtilityKit& kit = *utility->utilities();
    // The in-memory controls replace the kit's own before any button is clicked, so no radio of
    // the machine is switched, and they record each call for the check further down.
    auto controls = std::make_shared<MemorySystemControls>();
    kit.setSystemControls(controls);
    QUrl opened;
    // Records the address instead of opening it, and reports success.
    store->openURL = [&opened](const QUrl& url) {
        opened = url;
        return true;
    };
    SystemControlsWidget face(*store, kit, WidgetMetrics{70, 320}, 320);
    ASSERT_TRUE(kit.wifiOn());

    face.controls().at(0)->click();
    // The click returns before the change is done, so the kit's state is waited for. The label is
    // then read without another wait, which means that the row must be redrawn together with the
    // state change.
    ASSERT_TRUE(waitUntil([&] { return !kit.wifiOn(); }));
    // The row is drawn again from the kit's state.
    EXPECT_EQ(face.controls().at(0)->label(), QStringLiteral("Turn Wi-Fi on"));
    EXPECT_EQ(face.controls().at(0)->symbol(), QStringLiteral("wifi.slash"));
    EXPECT_FALSE(face.controls().at(0)->selected());

    face.controls().at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return !kit.bluetoothOn(); }));
    EXPECT_EQ(face.controls().at(1)->label(), QStringLiteral("Turn Bluetooth on"));

    face.controls().at(3)->click();
    ASSERT_TRUE(waitUntil([&] { return kit.focusOn(); }));
    EXPECT_EQ(face.controls().at(3)->label(), QStringLiteral("Turn Focus off"));
    EXPECT_TRUE(face.controls().at(3)->selected());

    QStringList changes;
    // Readings are recorded in the same list, so the calls that start with "set" are picked out.
    // What is left must be three changes in the order of the clicks, with none sent twice.
    for (const QString& call : controls->calls())
        if (call.startsWith(QLatin1String("set")))
            changes.append(call);
    EXPECT_EQ(changes, QStringList({QStringLiteral("setWifiPower off"), QStringLiteral("setBluetoothPower off"),
                                    QStringLiteral("setDoNotDisturb on")}));

    // The answer to the displays button is compared with the status before the click, because its
    // exact wording is not what this step checks.
    const QString statusBefore = kit.systemStatus();
    face.controls().at(2)->click();
    EXPECT_NE(kit.systemStatus(), statusBefore) << "the displays button answers through the kit";

    // The keyboard button says there is nothing to open, and opens nothing.
    face.controls().at(4)->click();
    EXPECT_EQ(kit.systemStatus(), QStringLiteral("No settings pane to open on this system"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UtilityFacesTest, searchFaceRunsTheSameSearchFromReturnAndTheGoButton)
{
    const QString noBrowser = QStringLiteral("No default web browser is set. Set one in your desktop\u2019s default applications settings, or "
                              "with \u201Cxdg-settings set default-web-browser\u201D and the browser\u2019s .desktop file.");
    // An empty browser name makes each search end in the same message, so both ways of starting
    // one can be compared without opening a browser.
    WebSearchService::Environment environment;
    environment.defaultBrowser = [] { return QString(); };
    utility->owner.webSearch()->setEnvironment(environment);

    SearchWidget face(*store, utility->services().webSearch, store->notifications(), WidgetMetrics{60, 200}, WidgetEnvironment{});
    ASSERT_NE(face.field(), nullptr);
    EXPECT_EQ(face.placeholder(), nullptr);
    EXPECT_EQ(face.field()->placeholderText(), QStringLiteral("Search web\u2026"));
    EXPECT_EQ(face.goButton()->label(), QStringLiteral("Search in default browser"));
    EXPECT_EQ(face.goButton()->accessibleName(), QStringLiteral("Search in default browser"));
    EXPECT_EQ(face.goButton()->symbol(), QStringLiteral("arrow.right"));
    // The face is 60 high and gets the 26 button; from the line below, a height of 70 gives 30.
    EXPECT_EQ(face.goButton()->controlSize(), 26);
    EXPECT_EQ(SearchWidget::goDiameter(70), 30);

    // The text is set in the store and not typed. The last check of this test shows that the field
    // takes it over.
    store->setSearchText(QStringLiteral("pierlane"));
    face.goButton()->click();
    // The browser is looked for off the main thread; the answer comes later.
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return store->message().has_value(); }));
    EXPECT_EQ(store->message(), noBrowser);
    // A search that fails keeps its text, so the user can try again.
    EXPECT_EQ(store->searchText(), QStringLiteral("pierlane"));

    // Without clearing the first answer, the next wait would pass at once on the old message and
    // Return would go unchecked.
    store->setMessage(std::nullopt);
    QTest::keyClick(face.field(), Qt::Key_Return);
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return store->message().has_value(); }));
    EXPECT_EQ(store->message(), noBrowser);
    EXPECT_EQ(face.field()->text(), QStringLiteral("pierlane"));
}

TEST_F(UtilityFacesTest, aStillSearchFaceShowsPlainTextAndReleasesNoHold)
{
    WidgetEnvironment still;
    // A snapshot is a still picture, so the face shows a label where the text field would be.
    still.widgetSnapshot = true;
    SearchWidget face(*store, utility->services().webSearch, store->notifications(), WidgetMetrics{80, 200}, still);
    EXPECT_EQ(face.field(), nullptr);
    ASSERT_NE(face.placeholder(), nullptr);
    EXPECT_EQ(face.placeholder()->text(), QStringLiteral("Search web\u2026"));
    ASSERT_NE(face.goButton(), nullptr);
    EXPECT_EQ(face.goButton()->controlSize(), 30);

    // Live again: the field comes back; removed while held, the hold goes.
    face.setEnvironment(WidgetEnvironment{});
    ASSERT_NE(face.field(), nullptr);
    EXPECT_EQ(face.placeholder(), nullptr);
    // Holds the dock under the field's own token, as if the field were in use.
    store->holdInteraction(face.field()->interactionToken(), true);
    ASSERT_TRUE(store->hasDockInteraction());
    // Turning still again removes the field while it holds the dock. The hold must go with it,
    // since nothing else would release that token and the dock would stay held.
    face.setEnvironment(still);
    EXPECT_FALSE(store->hasDockInteraction());
}

TEST(AppsWidgetRules, slotsFitTheWidthAtLeastOne)
{
    struct Case {
        double width;
        double padding;
        int count;
    };
    // Padding counts on both sides and a slot is 34 wide: 100 - 24 = 76 holds two, 91 - 24 = 67 is
    // one short of two, and 84 - 16 = 68 fits two exactly. Zero, negative, NaN and infinite widths
    // all give one slot. The last two matter because converting them to an int is undefined in
    // C++.
    const std::vector<Case> cases = {
        {100, 12, 2}, {91, 12, 1}, {84, 8, 2}, {83, 8, 1}, {0, 12, 1}, {-50, 8, 1},
        {34 * 5 + 24, 12, 5}, {std::numeric_limits<double>::quiet_NaN(), 8, 1},
        {std::numeric_limits<double>::infinity(), 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.width).arg(c.padding).toStdString());
        EXPECT_EQ(AppsWidget::slotCount(c.width, c.padding), c.count);
    }
}

TEST_F(UtilityFacesTest, appsFaceShowsWhatFitsAndItsMenuListsEveryShortcut)
{
    setShortcuts({programs.filePath(QStringLiteral("Alpha.desktop")), programs.filePath(QStringLiteral("Beta.desktop")),
                  programs.filePath(QStringLiteral("Gamma.desktop"))});
    // 100 wide with a padding of 12 leaves 76, room for two of the three shortcuts.
    AppsWidget face(*store, 100, 12);
    ASSERT_EQ(face.buttons().size(), 2);
    EXPECT_EQ(face.buttons().at(0)->toolTip(), QStringLiteral("Alpha"));
    EXPECT_EQ(face.buttons().at(0)->accessibleName(), QStringLiteral("Open Alpha"));
    EXPECT_EQ(face.buttons().at(1)->accessibleName(), QStringLiteral("Open Beta"));
    EXPECT_EQ(face.buttons().at(0)->size(), QSize(34, 36));

    // A shortcut whose application is gone says so through the store.
    face.buttons().at(1)->click();
    EXPECT_EQ(store->message(), QStringLiteral("Beta was moved or removed. Choose it again in App shortcuts."));

    int editors = 0;
    // Counts the requests for the editor in place of opening one.
    store->showEditor = [&editors] { ++editors; };
    std::unique_ptr<QMenu> menu = face.makeContextMenu();
    const QList<QAction*> actions = menu->actions();
    // Three shortcuts, a separator and the edit entry. Gamma is in the menu although it has no
    // slot on the face, so the menu is built from the configuration and not from the buttons.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(actions.at(2)->text(), QStringLiteral("Gamma"));
    EXPECT_TRUE(actions.at(3)->isSeparator());
    EXPECT_EQ(actions.at(4)->text(), QStringLiteral("Edit shortcuts\u2026"));
    actions.at(2)->trigger();
    EXPECT_EQ(store->message(), QStringLiteral("Gamma was moved or removed. Choose it again in App shortcuts."));
    actions.at(4)->trigger();
    EXPECT_EQ(editors, 1);

    // The face follows the configuration and its width.
    setShortcuts({});
    EXPECT_TRUE(face.buttons().isEmpty());
    std::unique_ptr<QMenu> empty = face.makeContextMenu();
    // With no shortcuts the menu still offers the editor, which is the way to add the first one.
    ASSERT_EQ(empty->actions().size(), 2);
    EXPECT_TRUE(empty->actions().at(0)->isSeparator());
    setShortcuts({programs.filePath(QStringLiteral("One.desktop")), programs.filePath(QStringLiteral("Two.desktop"))});
    // 60 - 24 = 36 leaves room for one slot, so the second shortcut drops off the face.
    face.setWidgetWidth(60);
    EXPECT_EQ(face.buttons().size(), 1);

    // A configuration handed in (a profile preview) is drawn instead of the store's.
    DockConfiguration preview = store->configuration();
    preview.shortcuts = {AppShortcut::create(programs.filePath(QStringLiteral("Preview.desktop")))};
    // The icon style travels with the preview too, not just its shortcuts.
    preview.iconStyle = DockIconStyle::monochrome;
    face.setContentConfiguration(preview);
    ASSERT_EQ(face.buttons().size(), 1);
    EXPECT_EQ(face.buttons().front()->toolTip(), QStringLiteral("Preview"));
    EXPECT_TRUE(face.buttons().front()->monochrome());
    // The store changes after the preview was handed in. The preview has to stay, or an edit
    // elsewhere would replace what is being previewed.
    setShortcuts({programs.filePath(QStringLiteral("Three.desktop"))});
    EXPECT_EQ(face.buttons().front()->toolTip(), QStringLiteral("Preview"));
}

TEST_F(UtilityFacesTest, theWidgetFrameHostsEachFaceForItsKind)
{
    struct Case {
        WidgetKind kind;
        const char* type;
    };
    // The names carry the namespace because className() reports the fully qualified class. A face
    // class without the Q_OBJECT macro would report its base class here instead.
    const std::vector<Case> cases = {
        {WidgetKind::controls, "pierlane::SystemControlsWidget"},
        {WidgetKind::search, "pierlane::SearchWidget"},
        {WidgetKind::apps, "pierlane::AppsWidget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The frame is given just a widget of the kind and a width, and has to pick the matching
        // face by itself.
        WidgetView view(*store, utility->services(), DockWidget::create(c.kind), 320);
        ASSERT_NE(view.faceView(), nullptr);
        // Compares the characters, since the two strings are separate pointers.
        EXPECT_STREQ(view.faceView()->metaObject()->className(), c.type);
    }
}
