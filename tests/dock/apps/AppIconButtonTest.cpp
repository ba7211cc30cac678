/*
 * Drives a dock icon button with mouse, window-system and accessibility input and checks what it
 * reports through its callbacks. The fixture's callbacks append short words to one log, so a test
 * can compare a whole sequence of events, order included. Trace lines pass through an observer
 * into a shared string that holds just the latest one. A press that opens a menu does not return
 * until that menu closes, so the menus here close themselves from a zero timer; a test menu
 * without such a step would leave the press waiting.
 */
#include "dock/apps/AppIconButton.h"
#include "dock/apps/DockMotionTrace.h"
#include "support/FeedbackDiagnostics.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;

namespace {

// Members are destroyed in reverse order of declaration, and the order matters: host, which owns
// the button, goes before the trace the button points to, and trace goes before the buffer it was
// given.
class AppIconButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(200, 200);
        // The host is the parent and frees the button; the fixture's pointer does not own it.
        button = new AppIconButton(&host, &trace);
        // Later expectations rest on these numbers: 44 by 50 is the frame in the trace lines, and
        // the icon covers 10 to 54 across and 10 to 60 down, which leaves (150, 150) of the host
        // free.
        button->setGeometry(10, 10, 44, 50);
        button->setTitle(QStringLiteral("Text Editor"));
        button->openApp = [this] { log.push_back("open"); };
        button->pressChanged = [this](bool down) { log.push_back(down ? "press:true" : "press:false"); };
        button->menuVisibility = [this](bool shown) { log.push_back(shown ? "menu:true" : "menu:false"); };
        button->makeMenu = [this] { return buildMenu(); };
        // Showing the host creates the native window that the context menu test clicks on, and
        // makes the trace lines say window=true.
        host.show();
        // The lambda keeps its own share of the string instead of capturing the fixture, so the
        // string lives as long as the observer does.
        trace.setObserver([last = m_lastTrace](const QString& line) { *last = line; });
    }

    // A fresh menu that closes itself as soon as the menu loop runs, noting
    // where it appeared.
    std::unique_ptr<QMenu> buildMenu()
    {
        log.push_back("build");
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("Quit"));
        QMenu* raw = menu.get();
        // The plain address is kept for comparison and must not be dereferenced, since the menu
        // may be gone by then.
        menusBuilt.push_back(raw);
        menusAlive.push_back(raw);
        // The menu is the timer's context, so the call is dropped if the menu dies first. A menu
        // that is not visible when the timer fires records (-1, -1), which makes the position
        // checks fail.
        QTimer::singleShot(0, raw, [this, raw] {
            shownAt.push_back(raw->isVisible() ? raw->pos() : QPoint(-1, -1));
            raw->close();
        });
        return menu;
    }

    QString lastTrace() const { return *m_lastTrace; }
    std::shared_ptr<QString> m_lastTrace = std::make_shared<QString>();

    // Sends an event straight to the button with a chosen timestamp, so click counting can be
    // tested without real delays. Qt's own double click detection is bypassed: the caller must
    // pass MouseButtonDblClick for the second press itself.
    void sendMouse(QEvent::Type type, Qt::MouseButton which, QPoint pos, quint64 timestamp,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // By Qt's convention the held buttons no longer include the one being released.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(which);
        QMouseEvent event(type, pos, button->mapToGlobal(pos), which, held, modifiers,
                          QPointingDevice::primaryPointingDevice());
        event.setTimestamp(timestamp);
        QApplication::sendEvent(button, &event);
    }

    // The buttons' motion trace; the log it offers lines to keeps what a
    // feedback report would attach.
    FeedbackLogBuffer feedbackLog;
    DockMotionTrace trace{&feedbackLog};
    QWidget host;
    AppIconButton* button = nullptr;
    std::vector<std::string> log;
    std::vector<QMenu*> menusBuilt;
    // The same menus, followed: a menu gone before the next was built may
    // leave its address to it.
    std::vector<QPointer<QMenu>> menusAlive;
    std::vector<QPoint> shownAt;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(AppIconButtonTest, PlainClickPressesOpensAndReleases)
{
    // With no position given, QTest clicks the middle of the widget.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(log, (Log{"press:true", "open", "press:false"}));
    EXPECT_EQ(lastTrace(), QStringLiteral("icon mouseDown clickCount=1 control=false frame=(44.0, 50.0)"));
}

TEST_F(AppIconButtonTest, DoubleAndTripleClicksOpenOnce)
{
    const QPoint at(20, 20);
    // The times are milliseconds. Presses at 1000, 1100 and 1200 count as clicks 1, 2 and 3 in the
    // trace, but only the first reaches the callbacks.
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, at, 1000);
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, 1010);
    sendMouse(QEvent::MouseButtonDblClick, Qt::LeftButton, at, 1100);
    EXPECT_EQ(lastTrace(), QStringLiteral("icon mouseDown clickCount=2 control=false frame=(44.0, 50.0)"));
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, 1110);
    // Qt reports a third quick click as a plain press.
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, at, 1200);
    EXPECT_EQ(lastTrace(), QStringLiteral("icon mouseDown clickCount=3 control=false frame=(44.0, 50.0)"));
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, 1210);
    // The second and third presses add neither an open nor a press report, and their releases add
    // nothing either.
    EXPECT_EQ(log, (Log{"press:true", "open", "press:false"}));

    // Long after, a click is a single click again.
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, at, 60000);
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, 60010);
    EXPECT_EQ(log, (Log{"press:true", "open", "press:false", "press:true", "open", "press:false"}));
}

TEST_F(AppIconButtonTest, ReleasedOutsideReportsThePressButDoesNotOpen)
{
    QTest::mousePress(button, Qt::LeftButton);
    // Positions are relative to the button, so (150, 150) lies well outside its 44 by 50 area when
    // the release comes.
    QTest::mouseMove(button, QPoint(150, 150));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    EXPECT_EQ(log, (Log{"press:true", "press:false"}));
}

TEST_F(AppIconButtonTest, ControlClickAndRightClickShowAFreshMenuAtThePointer)
{
    // With Control held, a left press takes the menu path: the log gets no press report and no
    // open, not even from the release.
    QTest::mousePress(button, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 6));
    EXPECT_EQ(lastTrace(), QStringLiteral("icon mouseDown clickCount=1 control=true frame=(44.0, 50.0)"));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 6));
    EXPECT_EQ(log, (Log{"build", "menu:true", "menu:false"}));

    QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
    EXPECT_EQ(lastTrace(), QStringLiteral("icon rightMouseDown frame=(44.0, 50.0) window=true"));
    QTest::mouseRelease(button, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
    EXPECT_EQ(log, (Log{"build", "menu:true", "menu:false", "build", "menu:true", "menu:false"}));

    // Fatal, because the lines below index into the vectors.
    ASSERT_EQ(menusBuilt.size(), 2u);
    // Two objects: the first gone, or still there beside the second.
    EXPECT_TRUE(menusAlive[0].isNull() || menusAlive[0].data() != menusBuilt[1]);
    ASSERT_EQ(shownAt.size(), 2u);
    EXPECT_EQ(shownAt[0], button->mapToGlobal(QPoint(5, 6)));
    EXPECT_EQ(shownAt[1], button->mapToGlobal(QPoint(7, 8)));
}

TEST_F(AppIconButtonTest, WithoutAMenuARightClickOnlyTraces)
{
    // Without a menu maker the visibility callback must stay silent too, which the empty log shows
    // for both the mouse and the accessibility route.
    button->makeMenu = nullptr;
    QTest::mousePress(button, Qt::RightButton);
    QTest::mouseRelease(button, Qt::RightButton);
    EXPECT_EQ(lastTrace(), QStringLiteral("icon rightMouseDown frame=(44.0, 50.0) window=true"));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(button->accessibilityPerformShowMenu());
    EXPECT_TRUE(log.empty());

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // The action is withdrawn from the list, so assistive tools are not offered a menu that cannot
    // open.
    EXPECT_FALSE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}

TEST_F(AppIconButtonTest, RightClickOutsideAWindowSaysSo)
{
    // No parent and never shown, so there is no window to report. No menu maker is set on it here,
    // so the press returns without entering a menu loop.
    AppIconButton loose(nullptr, &trace);
    loose.resize(30, 40);
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(&loose, &event);
    EXPECT_EQ(lastTrace(), QStringLiteral("icon rightMouseDown frame=(30.0, 40.0) window=false"));
}

TEST_F(AppIconButtonTest, AccessibilityNamesTheAppAndShowsTheMenu)
{
    // Qt owns the returned interface; the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Text Editor"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Text Editor"));
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));

    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(log, (Log{"build", "menu:true", "menu:false"}));
    ASSERT_EQ(shownAt.size(), 1u);
    // There is no pointer position here, so the menu opens at the middle of the bottom edge: 44 /
    // 2 = 22 across and 50 down.
    EXPECT_EQ(shownAt[0], button->mapToGlobal(QPoint(22, 50)));

    EXPECT_TRUE(button->accessibilityPerformShowMenu());
    // Three entries from the first menu and three from this one.
    EXPECT_EQ(log.size(), 6u);

    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(log.back(), "open");
}

TEST_F(AppIconButtonTest, UpdatesReplaceTheActionsAndTitle)
{
    std::vector<std::string> second;
    // Filled by position: title, open, menu maker, menu visibility, press. The last two both take
    // a bool, so swapping them would still compile.
    const NativeAppActionButton values{
        QStringLiteral("Files"),
        [&second] { second.push_back("open2"); },
        nullptr,
        [&second](bool shown) { second.push_back(shown ? "menu2:true" : "menu2:false"); },
        [&second](bool down) { second.push_back(down ? "press2:true" : "press2:false"); },
    };
    values.apply(*button);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Files"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Files"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The applied null menu maker replaces the fixture's one, so this click adds nothing to either
    // log.
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"press2:true", "open2", "press2:false"}));

    // With a null parent nobody else frees the new button, so the test takes ownership.
    std::unique_ptr<AppIconButton> made(values.make(nullptr));
    EXPECT_EQ(made->title(), QStringLiteral("Files"));
    EXPECT_FALSE(made->makeMenu);
    ASSERT_TRUE(made->openApp);
}

TEST_F(AppIconButtonTest, TakesTheSizeItIsGivenAndNeverTheFocus)
{
    // An invalid hint gives a layout no preferred size to work from.
    EXPECT_FALSE(button->sizeHint().isValid());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button->testAttribute(Qt::WA_ShowWithoutActivating));
    // The title set in the fixture shows up as tooltip and accessible name, not as button text.
    EXPECT_TRUE(button->text().isEmpty());
}

// Whole numbers keep one decimal, as in 44.0, while fractions keep their digits: 50.25 is not
// rounded to 50.3.
TEST(AppIconButtonFrame, TraceTextOfSizes)
{
    struct Case {
        QSizeF size;
        QString text;
    };
    const std::vector<Case> cases = {
        {{44, 50}, "(44.0, 50.0)"},
        {{0, 0}, "(0.0, 0.0)"},
        {{44.5, 50.25}, "(44.5, 50.25)"},
        {{1200, 7}, "(1200.0, 7.0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppIconButton::frameText(c.size), c.text);
}

TEST_F(AppIconButtonTest, TheMenuClosesCleanlyWhateverHappensWhileItIsOpen)
{
    // An item replaces the button's actions and the menu's parent goes away
    // while the menu is open: the closing call still reaches the action that
    // saw the opening one, and nothing is freed twice.
    std::vector<std::string> later;
    // Kept apart from host so that it can be deleted alone. As the menu's parent it deletes the
    // menu too, although the button was handed that menu in a unique_ptr.
    auto* owner = new QWidget;
    QPointer<QMenu> shown;
    button->makeMenu = [&] {
        auto menu = std::make_unique<QMenu>(owner);
        shown = menu.get();
        // Runs inside the mousePress call below, while the menu is open and the locals captured by
        // reference still exist.
        QTimer::singleShot(0, [&] {
            button->menuVisibility = [&later](bool v) { later.push_back(v ? "true" : "false"); };
            delete owner;
        });
        return menu;
    };
    QTest::mousePress(button, Qt::RightButton);
    EXPECT_TRUE(shown.isNull());
    // No build entry, because this menu maker does not go through buildMenu.
    EXPECT_EQ(log, (Log{"menu:true", "menu:false"}));
    EXPECT_TRUE(later.empty());
}

// A right click that arrives through the window system asks for a context
// menu after its press: the icon's own menu answers it, and the request goes
// no further up to the dock (whose own menu would open once the icon's closed).
TEST_F(AppIconButtonTest, ARightClickOpensOnlyTheAppsMenuNotTheDocksToo)
{
    // With this policy the host emits a signal for a context menu request that reaches it, which
    // makes stray requests countable.
    host.setContextMenuPolicy(Qt::CustomContextMenu);
    int dockMenus = 0;
    QObject::connect(&host, &QWidget::customContextMenuRequested, &host, [&dockMenus] { ++dockMenus; });
    QWindow* window = host.windowHandle();
    ASSERT_NE(window, nullptr);

    // The click goes to the window rather than the button, so Qt derives the context menu request
    // itself. The point (7, 8) on the icon is (17, 18) in the host.
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, button->mapTo(&host, QPoint(7, 8)));
    EXPECT_EQ(log, (Log{"build", "menu:true", "menu:false"}));
    EXPECT_EQ(dockMenus, 0);

    // Outside the icon the dock still answers.
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(150, 150));
    EXPECT_EQ(dockMenus, 1);
    EXPECT_EQ(log.size(), 3u);
}

// The trace lines of an icon carry its size: they reach the trace (and its
// file) but never the log a feedback report attaches.
TEST_F(AppIconButtonTest, PressesAreTracedButKeptOutOfTheFeedbackLog)
{
    // Two kinds of trace line are produced, one per mouse button, and both must stay out of the
    // buffer.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_EQ(lastTrace(), QStringLiteral("icon rightMouseDown frame=(44.0, 50.0) window=true"));
    EXPECT_TRUE(feedbackLog.recent(DockMotionTrace::uptime()).isEmpty());
}

// A button handed no trace records its presses nowhere.
TEST_F(AppIconButtonTest, WithoutATraceNothingIsRecorded)
{
    // A stack object with a parent: it is destroyed at the end of the test, before the fixture's
    // host, and so leaves the host's children before the host would delete it.
    AppIconButton untraced(&host);
    untraced.setGeometry(100, 100, 44, 50);
    untraced.show();
    QTest::mouseClick(&untraced, Qt::LeftButton);
    QTest::mouseClick(&untraced, Qt::RightButton);
    // The fixture's own button is not clicked here, so a line in the observer could only come from
    // the untraced one.
    EXPECT_TRUE(lastTrace().isEmpty());
    EXPECT_TRUE(feedbackLog.recent(DockMotionTrace::uptime()).isEmpty());
}
