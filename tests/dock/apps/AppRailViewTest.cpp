// The rails of application icons: which icons and overflow entries they show,
// the feedback of an icon, the holds that keep the dock revealed, the launch
// bounce and the dots.
#include "dock/apps/AppIconButton.h"
#include "dock/apps/AppLaunchBounce.h"
#include "dock/apps/AppRailView.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "foundation/StandardizedPath.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"
#include "widgets/kit/WidgetStyle.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Builds a running app whose path follows the same "/apps/NAME.desktop" pattern as the shortcuts
// below, which is what lets a pinned icon and a running app be matched. The last field is true for
// a positive id.
RunningDockApp app(qint32 id, const QString& name, bool active = false)
{
    return {id, name, QStringLiteral("/apps/%1.desktop").arg(name), active, id > 0};
}

QStringList titles(const QList<AppRailView::Slot>& icons)
{
    QStringList result;
    for (const AppRailView::Slot& slot : icons)
        result.append(slot.title);
    return result;
}

QStringList titles(const QList<AppRailView::OverflowEntry>& entries)
{
    QStringList result;
    for (const AppRailView::OverflowEntry& entry : entries)
        result.append(entry.title);
    return result;
}

// Builds the layout a rail is given, without computing it from a screen. A fold button takes up
// one slot however many apps it hides: 3 visible and 2 folded give (3 + 1) * 50 = 200, and 3
// visible with none folded give 150.
DockComposition composition(int pinnedVisible, int pinnedOverflow, int runningVisible, int runningOverflow)
{
    DockComposition result;
    result.pinnedVisible = pinnedVisible;
    result.pinnedOverflow = pinnedOverflow;
    result.runningVisible = runningVisible;
    result.runningOverflow = runningOverflow;
    result.iconSize = 40;
    // Must agree with the factor 50 in the two width formulas below.
    result.slotWidth = 50;
    result.gap = 8;
    result.pinnedWidth = (pinnedVisible + (pinnedOverflow > 0 ? 1 : 0)) * 50;
    result.runningWidth = (runningVisible + (runningOverflow > 0 ? 1 : 0)) * 50;
    return result;
}

} // namespace

TEST(AppRailContent, PinnedRailShowsShortcutsAndFoldsTheRestUpToTheMaximum)
{
    // The standard configuration may bring shortcuts of its own, so they are cleared before the
    // seven known ones go in.
    DockConfiguration configuration = DockConfiguration::standard();
    configuration.shortcuts.clear();
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
        configuration.shortcuts.append(AppShortcut::create(QStringLiteral("/apps/%1.desktop").arg(QLatin1String(name))));
    configuration.pinnedAppLimit = 5;
    // Checks that the limit is taken as set, since the expected overflow below rests on it.
    ASSERT_EQ(configuration.maximumPinnedApps(), 5);
    // A is not running, B is active and C runs in the background, so the three visible icons cover
    // three different states.
    const RunningAppsSnapshot snapshot{{app(10, "B", true), app(11, "C")}, {}};

    // The composition decides the split: of seven shortcuts the first three are icons and the next
    // two are folded. F and G lie past the limit of 5 and appear in neither list.
    const AppRailView::Content content = AppRailView::content(configuration, composition(3, 2, 0, 0), true, snapshot, {});
    EXPECT_EQ(titles(content.icons), (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(content.icons[0].running);
    EXPECT_TRUE(content.icons[1].active);
    EXPECT_TRUE(content.icons[2].running);
    EXPECT_FALSE(content.icons[2].active);
    EXPECT_EQ(content.overflowCount, 2);
    EXPECT_EQ(titles(content.overflow), (QStringList{"D", "E"})) << "nothing past the maximum";
    EXPECT_EQ(content.overflowToolTip, QStringLiteral("More pinned apps"));

    // No overflow in the composition means no folded entries, even though shortcuts remain after
    // the third.
    const AppRailView::Content none = AppRailView::content(configuration, composition(3, 0, 0, 0), true, snapshot, {});
    EXPECT_EQ(none.overflowCount, 0);
    EXPECT_TRUE(none.overflow.isEmpty());
}

TEST(AppRailContent, RunningRailKeepsTheActiveAppVisible)
{
    // The active app stands last, where a plain cut after two icons would hide it.
    const QList<RunningDockApp> right{app(1, "A"), app(2, "B"), app(3, "C"), app(4, "D", true)};
    const DockConfiguration configuration = DockConfiguration::standard();
    const AppRailView::Content content = AppRailView::content(configuration, composition(0, 0, 2, 2), false, {}, right);
    // The result reads like a swap of D with the last icon that fits: A, B, C, D becomes A, D, C,
    // B. The first two are shown, and the rest is folded in that order, hence C before B.
    EXPECT_EQ(titles(content.icons), (QStringList{"A", "D"}));
    EXPECT_EQ(titles(content.overflow), (QStringList{"C", "B"}));
    EXPECT_EQ(content.overflowToolTip, QStringLiteral("2 more running or recent apps"));
    EXPECT_EQ(content.icons[1].key, standardizedPath(QStringLiteral("/apps/D.desktop")));

    // With room for all four the order stays as it came; the active app moves only when it would
    // be folded away.
    const AppRailView::Content all = AppRailView::content(configuration, composition(0, 0, 4, 0), false, {}, right);
    EXPECT_EQ(titles(all.icons), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(all.overflow.isEmpty());
}

TEST(AppRailContent, FeedbackSeparatorAndLabels)
{
    struct Case {
        bool hovered, pressed, reduce;
        AppRailView::Feedback expected;
    };
    // Each expected pair is scale and lift. A press wins over a hover, so 0.94 without lift also
    // applies with the pointer over the icon, and reduced motion wins over both and leaves the
    // icon at rest.
    for (const Case& c : std::vector<Case>{{false, false, false, {1, 0}},
                                           {true, false, false, {1.045, 1.5}},
                                           {true, true, false, {0.94, 0}},
                                           {false, true, false, {0.94, 0}},
                                           {true, false, true, {1, 0}},
                                           {true, true, true, {1, 0}}}) {
        EXPECT_EQ(AppRailView::feedback(c.hovered, c.pressed, c.reduce), c.expected)
            << c.hovered << c.pressed << c.reduce;
    }
    // Running icons only. With nothing to their left there is nothing to separate them from.
    DockComposition strip = composition(0, 0, 2, 0);
    EXPECT_FALSE(AppRailView::showsSeparator(false, strip)) << "no pins and no widgets";
    EXPECT_FALSE(AppRailView::showsSeparator(true, composition(2, 0, 2, 0))) << "the pinned rail never has one";
    EXPECT_TRUE(AppRailView::showsSeparator(false, composition(2, 0, 2, 0)));
    // One visible widget is enough to bring the separator, even without pinned icons.
    strip.widgets.visible.append(DockWidget::create(WidgetKind::clock));
    EXPECT_TRUE(AppRailView::showsSeparator(false, strip));
    EXPECT_EQ(AppRailView::moreText(3), QStringLiteral("+3"));
    EXPECT_EQ(AppRailView::shortcutTitle(QStringLiteral("/Applications/Notes.app")), QStringLiteral("Notes"));
}

namespace {

// Gives the rail tests a real store and a real running-apps service on top of a workspace and
// defaults held in memory. The desktop entries are real files, because paths and links to them
// have to resolve.
class AppRailViewTest : public DockStoreFixture {
protected:
    QTemporaryDir apps{privateRoot() + QStringLiteral("/rail-XXXXXX")};
    MemoryWorkspace workspace;
    MemoryUserDefaults runningDefaults;
    std::unique_ptr<DockStore> store;
    // Declared after the workspace and the defaults, because its environment holds plain pointers
    // to them. Members are destroyed in reverse order, so the service goes first.
    std::unique_ptr<RunningAppsService> service;

    void SetUp() override
    {
        store = makeStore();
        RunningAppsService::Environment environment;
        environment.workspace = &workspace;
        environment.defaults = &runningDefaults;
        // A zero interval, so no test depends on how much time passes between two opens.
        environment.clickInterval = [] { return 0.0; };
        service = std::make_unique<RunningAppsService>(environment, nullptr);
        service->start();
    }

    // Creates an empty desktop entry and returns its path. Calling it again with the same name
    // gives the same path. It checks with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString entry(const QString& name)
    {
        const QString path = apps.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Launches an app in the in-memory workspace. The application is in the list before the signal
    // goes out, so a listener that reads the list finds it there. Callers wait for the service's
    // snapshot to show the app before they build a rail.
    std::shared_ptr<MemoryWorkspaceApplication> run(qint32 pid, const QString& name)
    {
        auto application = MemoryWorkspaceApplication::make(pid, name, entry(name));
        workspace.applications.append(application);
        emit workspace.didLaunchApplication(application);
        return application;
    }

    // Replaces the shortcuts as a whole by editing a copy of the configuration and handing it back
    // to the store. An empty list leaves nothing pinned.
    void pin(const QStringList& paths)
    {
        DockConfiguration configuration = store->configuration();
        configuration.shortcuts.clear();
        for (const QString& path : paths)
            configuration.shortcuts.append(AppShortcut::create(path));
        store->setConfiguration(configuration);
    }

    // Delivers the event directly and before returning, so hovering needs no real pointer and the
    // caller decides the order in which widgets hear of it.
    static void enter(QWidget* widget)
    {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
};

} // namespace

TEST_F(AppRailViewTest, PinnedDotFollowsTheRunningAppThroughALink)
{
    const auto mail = run(20, "Mail");
    workspace.frontmost = mail;
    const QString link = apps.filePath("MailLink.desktop");
    // The pin names the link while the running app reports the file behind it. The two match only
    // if both paths are resolved.
    ASSERT_TRUE(QFile::link(mail->bundle->toLocalFile(), link));
    pin({link, entry("Idle")});
    ASSERT_TRUE(waitUntil([&] { return service->snapshot().apps.size() == 1; }));

    AppRailView rail(*store, *service, composition(2, 0, 0, 0), true);
    ASSERT_EQ(rail.slotWidgets().size(), 2);
    // The active state comes from Mail being the workspace's frontmost application.
    EXPECT_TRUE(rail.slotWidgets()[0]->slot().active);
    EXPECT_FALSE(rail.slotWidgets()[1]->slot().running);
    // A composition without overflow yields a null button, so callers must check before using it.
    EXPECT_EQ(rail.overflowButton(), nullptr);

    // The active dot is drawn in the accent colour below the icon; an idle
    // app's slot keeps the same icon place with a clear dot.
    rail.resize(rail.sizeHint());
    AppRailSlot* slot = rail.slotWidgets()[0];
    // Starts fully transparent, so a coloured pixel can only come from what the slot paints.
    QImage image(slot->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Leaving DrawChildren out of the flags keeps the child widgets off the image; only the slot's
    // own painting is tested.
    slot->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Aims 43.5 below the top of a 45 high block that is centred in the slot. In a slot 55 high
    // that is 5 + 43.5 = 48.5, cut to row 48.
    const int dotY = int((slot->height() - 45.0) / 2 + 42 + 1.5);
    // rgb() drops the alpha of both colours, so only the hue of the dot is compared.
    EXPECT_EQ(image.pixelColor(slot->width() / 2, dotY).rgb(), WidgetStyle::blue().rgb());
}

TEST_F(AppRailViewTest, RunningRailOverflowOpensTheChosenApp)
{
    for (int i = 0; i < 4; ++i)
        run(30 + i, QStringLiteral("App%1").arg(i));
    // The launches reach the snapshot with a delay. A rail built earlier could start with fewer
    // apps than the composition counts on.
    ASSERT_TRUE(waitUntil([&] { return service->snapshot().apps.size() == 4; }));
    pin({});
    // None of the four apps was made frontmost, so the order stays: App0 and App1 are icons, App2
    // and App3 are folded.
    AppRailView rail(*store, *service, composition(0, 0, 2, 2), false);
    ASSERT_EQ(rail.slotWidgets().size(), 2);
    ASSERT_NE(rail.overflowButton(), nullptr);
    EXPECT_EQ(rail.overflowButton()->text(), QStringLiteral("+2"));
    EXPECT_EQ(rail.overflowButton()->toolTip(), QStringLiteral("2 more running or recent apps"));
    // The label is the system font at 10 points, medium: 10 pixels on any screen.
    EXPECT_EQ(rail.overflowButton()->font().pixelSize(), 10);
    EXPECT_EQ(rail.overflowButton()->font().weight(), QFont::Medium);

    // The caller owns the menu. Its actions can be triggered without showing it, which keeps the
    // test free of a popup's event loop.
    std::unique_ptr<QMenu> menu = rail.makeOverflowMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("App2"));
    // The second entry is App3, so a rail that opened the first entry regardless would fail on the
    // path below.
    menu->actions()[1]->trigger();
    ASSERT_EQ(workspace.opens.size(), 1);
    // The workspace records each open with the standardized path, so the expected path is
    // standardized as well.
    EXPECT_EQ(workspace.opens[0].path, standardizedPath(apps.filePath("App3.desktop")));

    // A click on an icon opens its app.
    rail.slotWidgets()[0]->button()->openApp();
    ASSERT_EQ(workspace.opens.size(), 2);
    EXPECT_EQ(workspace.opens[1].path, standardizedPath(apps.filePath("App0.desktop")));
}

TEST_F(AppRailViewTest, HoverPressAndReduceMotion)
{
    pin({entry("A"), entry("B")});
    AppRailView rail(*store, *service, composition(2, 0, 0, 0), true);
    AppRailSlot* a = rail.slotWidgets()[0];
    AppRailSlot* b = rail.slotWidgets()[1];

    enter(a);
    enter(b); // B entered before A's exit is reported
    // Moving between neighbours can deliver the enter of the new icon before the leave of the old
    // one. A late leave may clear only its own icon's hover; otherwise B would lose its highlight
    // here.
    leave(a);
    EXPECT_EQ(rail.hoveredPath(), b->slot().path);
    // The feedback is animated, so the test polls until scale and lift are close to their targets
    // rather than comparing them at once.
    ASSERT_TRUE(waitUntil([&] { return std::abs(b->iconScale() - 1.045) < 0.001 && std::abs(b->iconLift() - 1.5) < 0.01; }));

    b->button()->pressChanged(true);
    EXPECT_EQ(rail.pressedPath(), b->slot().path);
    // The pointer is still over B, yet the pressed values apply: the icon shrinks to 0.94 and
    // loses its lift.
    ASSERT_TRUE(waitUntil([&] { return std::abs(b->iconScale() - 0.94) < 0.001 && std::abs(b->iconLift()) < 0.01; }));
    b->button()->pressChanged(false);
    // No leave was sent to B, so releasing brings back the hover scale and not 1.
    ASSERT_TRUE(waitUntil([&] { return std::abs(b->iconScale() - 1.045) < 0.002; }));

    rail.setReduceMotion(true);
    // Checked without waiting: switching to reduced motion must drop running animations and jump
    // to rest, although B is still hovered.
    EXPECT_DOUBLE_EQ(b->iconScale(), 1);
    EXPECT_DOUBLE_EQ(b->iconLift(), 0);
}

TEST_F(AppRailViewTest, MenusAndTheWindowListHoldTheDockUntilTheyClose)
{
    run(20, "Mail");
    ASSERT_TRUE(waitUntil([&] { return service->snapshot().apps.size() == 1; }));
    pin({});
    {
        // The inner scope ends the rail's life before the last check of this test.
        AppRailView rail(*store, *service, composition(0, 0, 1, 0), false);
        AppRailSlot* slot = rail.slotWidgets().at(0);
        // An open menu holds the dock revealed, and closing it must give that hold back.
        slot->button()->menuVisibility(true);
        EXPECT_TRUE(store->hasDockInteraction());
        slot->button()->menuVisibility(false);
        EXPECT_FALSE(store->hasDockInteraction());

        // Selecting an app opens its window list, which takes a hold of its own.
        rail.setSelectedApp(service->snapshot().apps[0]);
        EXPECT_TRUE(store->hasDockInteraction());
        ASSERT_NE(rail.windowsPopover(), nullptr);
        // A change of space closes the window list by itself; the selection and the hold must go
        // with it, or the dock would stay revealed.
        notifications.post(NotificationName::spaceTransition);
        EXPECT_FALSE(rail.selectedApp());
        EXPECT_FALSE(store->hasDockInteraction());

        rail.setSelectedApp(service->snapshot().apps[0]);
        // Now the window list and the menu hold the dock together, and neither is closed by hand.
        // Only the rail's destruction is left to release them.
        slot->button()->menuVisibility(true);
        EXPECT_TRUE(store->hasDockInteraction());
    }
    EXPECT_FALSE(store->hasDockInteraction()) << "a rail that goes releases both holds";
}

TEST_F(AppRailViewTest, LaunchTokenBouncesOnlyWhileTheDockShows)
{
    const QString path = entry("Editor");
    pin({path});
    // The bounce needs a visible dock as well as a launch token, so the dock is shown before the
    // launch.
    store->setDockVisible(true);
    AppRailView rail(*store, *service, composition(1, 0, 0, 0), true);
    AppLaunchBounce* bounce = rail.slotWidgets()[0]->bounce();
    EXPECT_FALSE(bounce->isActive());

    service->open(path); // not running: a launch token
    // The token is the service's mark of a launch in progress; the slot's bounce follows it.
    ASSERT_TRUE(service->launchToken(path));
    EXPECT_TRUE(bounce->isActive());
    // The lift depends on the dock's height and on the icon size, which is the 40 that
    // composition() sets.
    EXPECT_NEAR(bounce->liftHeight(), AppLaunchBounce::lift(store->displayedConfiguration().height, 40), 1e-9);

    // Hiding the dock stops the animation but does not end the launch. The token is still there,
    // so the bounce resumes when the dock shows again.
    store->setDockVisible(false);
    EXPECT_FALSE(bounce->isActive());
    store->setDockVisible(true);
    EXPECT_TRUE(bounce->isActive());
    // Stops the bounce even though the launch goes on and the dock is visible.
    rail.setReduceMotion(true);
    EXPECT_FALSE(bounce->isActive());
}

TEST_F(AppRailViewTest, ARunningAppThatEndsFadesOutOfItsSlot)
{
    auto mail = run(20, "Mail");
    run(21, "Notes");
    ASSERT_TRUE(waitUntil([&] { return service->snapshot().apps.size() == 2; }));
    pin({});
    AppRailView rail(*store, *service, composition(0, 0, 2, 0), false);
    ASSERT_EQ(rail.slotWidgets().size(), 2);
    // The pointer clears itself when the widget is deleted, so the test can tell a slot that is
    // fading from one that is gone without touching freed memory.
    QPointer<AppRailSlot> leaving = rail.slotWidgets()[0];
    ASSERT_EQ(leaving->slot().title, QStringLiteral("Mail"));

    emit workspace.didTerminateApplication(mail);
    // The rail stops listing the slot as soon as the app has gone from its content, while the
    // widget itself lives on for the fade. The next checks have to run within that time.
    ASSERT_TRUE(waitUntil([&] { return rail.slotWidgets().size() == 1; }));
    EXPECT_EQ(rail.slotWidgets()[0]->slot().title, QStringLiteral("Notes"));
    ASSERT_TRUE(leaving) << "still fading where it stood";
    // A fading slot must not take clicks: its app has ended, and another slot may move under it.
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The end of the fade deletes the widget, so ended apps do not pile up as hidden children.
    ASSERT_TRUE(waitUntil([&] { return leaving.isNull(); }));
}

TEST_F(AppRailViewTest, IconsAreTitledWithTheirEntrysLocalizedName)
{
    // LC_ALL outranks the other locale variables, so the German name is chosen whatever the
    // machine's language. The setting lasts as long as this object and has to be in place before
    // the entries are read.
    ScopedEnvironment language("LC_ALL", QByteArray("de_DE.UTF-8"));
    // Desktop entries are looked up in the applications folder below the data directories, so the
    // files have to lie there and not in the fixture's own folder.
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QTemporaryDir installed(applications + QStringLiteral("/rail-XXXXXX"));
    ASSERT_TRUE(installed.isValid());
    // Writes an entry and returns its path. The file object closes on return, so the contents are
    // on disk before anything reads them.
    auto install = [&](const QString& id, const QByteArray& body) {
        const QString path = installed.filePath(id);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        return path;
    };
    // This entry has a German name and the next one does not, so the pair covers both the
    // translated title and the fallback to the plain Name.
    const QString files = install(QStringLiteral("org.example.Files.desktop"),
                                  "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\nExec=files\n");
    const QString browser = install(QStringLiteral("example-browser-esr.desktop"),
                                    "[Desktop Entry]\nType=Application\nName=Example Browser\nExec=browser\n");

    // A pinned entry and a recently used one (read from the history when the
    // service starts).
    pin({files});
    service->stop();
    // The history is read only on start, so the service is stopped before the list is written and
    // started afterwards.
    runningDefaults.setStringList(QStringLiteral("recentDockApplications"), {browser});
    service->start();
    ASSERT_TRUE(waitUntil([&] { return service->snapshot().recent.size() == 1; }));
    EXPECT_EQ(service->snapshot().recent[0].name, QStringLiteral("Example Browser"));

    AppRailView pinned(*store, *service, composition(1, 0, 0, 0), true);
    ASSERT_EQ(pinned.slotWidgets().size(), 1);
    // The title comes from the entry's contents. Going by the file name would give
    // org.example.Files instead.
    EXPECT_EQ(pinned.slotWidgets()[0]->toolTip(), QStringLiteral("Dateien"));
    AppRailView recent(*store, *service, composition(0, 0, 1, 0), false);
    ASSERT_EQ(recent.slotWidgets().size(), 1);
    EXPECT_EQ(recent.slotWidgets()[0]->toolTip(), QStringLiteral("Example Browser"));
}

TEST_F(AppRailViewTest, TheWindowListOpensOnTheScreenAboveTheDockWhereverItsIconStands)
{
    // A dock 70 points high along the bottom of the screen, whose pinned
    // rail (one icon) stands at the screen's left edge, in its middle or at
    // its right edge. The dock keeps no edge here (the screen's free area is
    // all of it), so only the placement keeps the list off the dock.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect available = screen->availableGeometry();
    const auto mail = run(20, "Mail");
    ASSERT_TRUE(waitUntil([&] { return service->snapshot().apps.size() == 1; }));
    pin({mail->bundle->toLocalFile()});
    struct Case {
        const char* name;
        // The code below compares the value with 0, -1 and -2 and uses it to pick one of three
        // placements, not as a distance.
        int dockLeft; // from the screen's left edge; negative: from its right edge
    };
    for (const Case& c : std::vector<Case>{{"left edge", 0}, {"centre", -1}, {"right edge", -2}}) {
        SCOPED_TRACE(c.name);
        QWidget dock(nullptr, Qt::FramelessWindowHint);
        const int dockWidth = 120;
        // QRect::right() is the last column inside the rectangle, hence the + 1. On an area from 0
        // to 1919 the right-hand dock starts at 1919 + 1 - 120 = 1800 and ends at 1919.
        const int left = c.dockLeft == 0 ? available.left()
                         : c.dockLeft == -1 ? available.center().x() - dockWidth / 2
                                            : available.right() + 1 - dockWidth;
        // The same rule applies to bottom(): in an area 1080 high the dock starts at 1079 + 1 - 70
        // = 1010 and fills the last 70 rows.
        const QRect dockFrame(left, available.bottom() + 1 - 70, dockWidth, 70);
        dock.setGeometry(dockFrame);
        // The dock is the rail's parent and deletes it at the end of each round, so there is no
        // delete here.
        auto* rail = new AppRailView(*store, *service, composition(1, 0, 0, 0), true, std::nullopt, &dock);
        // The rail's icon at the dock's edge that faces the screen's edge.
        rail->move(c.dockLeft == -2 ? dockWidth - rail->width() : 0, 15);
        dock.show();
        ASSERT_EQ(rail->slotWidgets().size(), 1);

        rail->setSelectedApp(service->snapshot().apps[0]);
        QWidget* popover = rail->windowsPopover();
        ASSERT_NE(popover, nullptr);
        // The list is a window of its own, so its geometry is already in screen coordinates and
        // can be compared with the dock's frame.
        const QRect frame = popover->geometry();
        // At the left and right edges a list centred on the icon could run off the screen, so it
        // has to be shifted inwards there.
        EXPECT_TRUE(available.contains(frame)) << "on the screen: " << frame.x() << "," << frame.y() << " "
                                               << frame.width() << "x" << frame.height();
        EXPECT_FALSE(frame.intersects(dockFrame)) << "off the dock: bottom " << frame.bottom() << ", dock top "
                                                  << dockFrame.top();
        const AppRailSlot* icon = rail->slotWidgets()[0];
        // The slot's position is relative to its parent; only its global corner can be compared
        // with the list's frame.
        const QRect iconFrame(icon->mapToGlobal(QPoint(0, 0)), icon->size());
        EXPECT_TRUE(frame.left() <= iconFrame.left() && frame.right() >= iconFrame.right()) << "over its icon";
        // The list grows once its windows are read: it still ends above the dock.
        popover->resize(popover->width(), popover->height() + 40);
        // Read straight after the resize, so the list has to move up as part of growing. Keeping
        // its top edge would push it 40 points down over the dock.
        EXPECT_TRUE(available.contains(popover->geometry()));
        EXPECT_FALSE(popover->geometry().intersects(dockFrame)) << "grown over the dock";
        // Closes the list before the dock it belongs to goes out of scope.
        rail->setSelectedApp(std::nullopt);
    }
}
