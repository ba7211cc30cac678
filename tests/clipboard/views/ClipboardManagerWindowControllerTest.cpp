// The clipboard history window: made once and kept, brought forward (and
// restored when minimised) by every show, nothing in presentation mode, its
// closing clearing the service's selection and its activation announced,
// its frame kept in the user defaults, and the view's state kept across
// closing and reopening.

#include "clipboard/views/ClipboardManagerWindowController.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "platform/AppNotifications.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace window_test {

// Everything a window controller needs, held by the test. The environment's callbacks capture this
// object, so it must outlive the controllers that make() returns; the tests declare the host first
// for that reason.
struct WindowHost {
    explicit WindowHost(const QList<ClipboardManagerItem>& clips = {textClip(QStringLiteral("one"), 2),
                                                              textClip(QStringLiteral("two"), 1)})
        : harness(clips)
    {
    }

    // Each call builds a new controller on the same service and the same defaults, so a second
    // call stands for a later run of the app that finds what the first one stored.
    std::unique_ptr<ClipboardManagerWindowController> make()
    {
        ClipboardManagerWindowEnvironment env;
        env.defaults = &harness.defaults;
        // The flag is read at the time of the call, so a test can change presenting after the
        // controller has been made.
        env.presentationMode = [this] { return presenting; };
        env.registerWindow = [this](QWidget* window) { registered.append(window); };
        env.view.notifications = &notifications;
        return std::make_unique<ClipboardManagerWindowController>(*harness.service, env);
    }

    ClipboardViewsHarness harness;
    AppNotifications notifications;
    bool presenting = false;
    QList<QWidget*> registered;
};

} // namespace window_test

using namespace window_test;

TEST(ClipboardManagerWindowController, MakesOneWindowOnceAndBringsItForward)
{
    WindowHost host;
    auto controller = host.make();
    // Making the controller creates no window; the first show() does.
    EXPECT_EQ(controller->window(), nullptr);
    controller->show();
    QWidget* window = controller->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(1080, 580));
    EXPECT_EQ(window->minimumSize(), QSize(520, 460));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Clipboard"));
    EXPECT_EQ(window->objectName(), QStringLiteral("PierLane.ClipboardManager"));
    // Exactly one entry, so the window is registered once, and the second show() below must not
    // add to it.
    EXPECT_EQ(host.registered, QList<QWidget*>{window});
    ASSERT_NE(controller->view(), nullptr);
    EXPECT_EQ(controller->view()->window(), window);
    // The addresses are compared: the view works on the host's own service, so what it changes
    // there is seen by everyone else.
    EXPECT_EQ(&controller->view()->service(), host.harness.service.get());

    controller->show();
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(host.registered.size(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

TEST(ClipboardManagerWindowController, PresentationModeDropsTheRequest)
{
    WindowHost host;
    auto controller = host.make();
    host.presenting = true;
    controller->show();
    // The request is dropped before any window is made or registered, not merely left hidden.
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_TRUE(host.registered.isEmpty());
    host.presenting = false;
    controller->show();
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST(ClipboardManagerWindowController, ClosingKeepsTheWindowAndItsStateAndActivationGivesTheSelectionBack)
{
    WindowHost host;
    ClipboardManagerService& service = *host.harness.service;
    auto controller = host.make();
    controller->show();
    QWidget* window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ClipboardManagerView* view = controller->view();
    view->setQuery(QStringLiteral("one"));
    // The query leaves one clip. If it left none, value(0) would give a default item instead of
    // reading past the end, and the selection check below would fail.
    const QUuid one = view->filtered().value(0).id;
    view->select(one);
    ASSERT_EQ(service.selectedID(), one);

    window->close();
    EXPECT_FALSE(window->isVisible());
    // Only the service's selection is cleared. The view keeps its own, which is why the clip is
    // open again after the next show().
    EXPECT_FALSE(service.selectedID());

    // Made after the window was closed, so it holds only what the reopening posts and not the
    // notice from the first show.
    QSignalSpy posted(&host.notifications, &AppNotifications::posted);
    controller->show();
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(controller->view(), view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(view->query(), QStringLiteral("one"));
    EXPECT_EQ(view->selectedID(), one);
    // The selection comes back by way of the activation notice, which need not have been handled
    // yet when the window turns active, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return service.selectedID() == one; }));
    bool announced = false;
    // Other notices may be posted as well, so the loop looks for the one by name. Entry 0 is the
    // name and entry 1 the payload, here the window itself.
    for (const QList<QVariant>& notice : posted) {
        if (notice.at(0).toString() == QStringLiteral("PierLane.ClipboardManager.becameKey")) {
            announced = true;
            EXPECT_EQ(notice.at(1).value<QWidget*>(), window);
        }
    }
    EXPECT_TRUE(announced);
}

TEST(ClipboardManagerWindowController, AMinimisedWindowIsRestored)
{
    WindowHost host;
    auto controller = host.make();
    controller->show();
    QWidget* window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Adding the flag to the current state keeps any other state the window has.
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(window->isMinimized());
    controller->show();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

TEST(ClipboardManagerWindowController, TheFrameIsKeptUnderItsAutosaveName)
{
    struct Row {
        const char* name;
        const char* stored;
        std::optional<QRect> restored;
    };
    // The text is x, y, width and height. "40 60 300 200" reads well but is refused, because it is
    // smaller than the least size of 520 by 460.
    const Row rows[] = {
        {"a saved frame", "40 60 700 500", QRect(40, 60, 700, 500)},
        {"smaller than the least size", "40 60 300 200", std::nullopt},
        {"not a frame", "wide", std::nullopt},
        {"three numbers", "1 2 3", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ClipboardManagerWindowController::frameFromText(QString::fromLatin1(row.stored)), row.restored)
            << row.name;

    WindowHost host;
    {
        // The inner block destroys the first controller, so the second can learn the frame only
        // from the defaults.
        auto controller = host.make();
        controller->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        controller->window()->setGeometry(50, 70, 800, 520);
        controller->window()->close();
    }
    const std::optional<QRect> kept = ClipboardManagerWindowController::frameFromText(
        host.harness.defaults.value(QStringLiteral("PierLane.ClipboardManager.Frame")).toString());
    ASSERT_TRUE(kept);
    // Only the size is compared, since a window manager may put a window somewhere other than
    // asked.
    EXPECT_EQ(kept->size(), QSize(800, 520));
    auto again = host.make();
    again->show();
    // Without the stored frame this would be the 1080 by 580 of a first opening.
    EXPECT_EQ(again->window()->size(), QSize(800, 520));
}
