#include "app/FloatingDockPanel.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

using Phase = PermissionSettingsHandoff::Phase;

// The window system tells the application whether it is the active one.
void setFocusApplicationState(Qt::ApplicationState state)
{
    QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(state);
}

bool exposed(QWidget* window)
{
    return window->windowHandle() && window->windowHandle()->isExposed();
}

// A control with a native window of its own inside `parent`: its window
// stands inside the parent's top-level window.
QWindow* nativeControlIn(QWidget* parent)
{
    auto* control = new QWidget(parent);
    control->setAttribute(Qt::WA_NativeWindow);
    control->winId();
    return control->windowHandle();
}

// The asking window, the dock panel and the workspace, set up so that every
// condition for handing the focus back holds: the asking window is on screen,
// the application is in front with the dock panel holding the focus.
class FocusFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        handoff.install(&workspace);
        handoff.setPhase(Phase::idle);
        workspace.frontmost = self;
        setFocusApplicationState(Qt::ApplicationActive);
        ASSERT_EQ(handoff.openPermissionRequests(), 0);

        origin = std::make_unique<QWidget>();
        origin->setWindowTitle(QStringLiteral("asking window"));
        origin->resize(200, 120);
        origin->show();
        // The panel as the program configures it never takes the focus by
        // itself; here it must hold it, as it does while the user clicks it.
        panel = std::make_unique<FloatingDockPanel>(privacy, handoff, role);
        panel->resize(300, 60);
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return exposed(origin.get()) && exposed(panel.get()); }));
        ASSERT_TRUE(focus(panel.get()));
    }
    void TearDown() override
    {
        handoff.setPhase(Phase::idle);
        handoff.install(nullptr);
        setFocusApplicationState(Qt::ApplicationActive);
        EXPECT_EQ(handoff.openPermissionRequests(), 0);
    }

    static bool focus(QWidget* window)
    {
        window->activateWindow();
        return waitUntil([&] { return QApplication::activeWindow() == window; });
    }
    static bool focus(QWindow* window)
    {
        window->requestActivate();
        return waitUntil([&] { return QGuiApplication::focusWindow() == window; });
    }
    QWindow* originWindow() const { return origin->windowHandle(); }
    // Lets every focus change asked for so far arrive.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    PermissionSettingsHandoff handoff;
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    MemoryWorkspace workspace;
    AppNotifications notifications;
    const std::shared_ptr<MemoryWorkspaceApplication> self = MemoryWorkspaceApplication::make(
        static_cast<qint32>(QCoreApplication::applicationPid()), QStringLiteral("PierLane"), QString(),
        QStringLiteral("pierlane.desktop"));
    const std::shared_ptr<MemoryWorkspaceApplication> otherApp = MemoryWorkspaceApplication::make(
        4102, QStringLiteral("Editor"), QString(), QStringLiteral("org.example.Editor.desktop"));
    std::unique_ptr<QWidget> origin;
    // Offscreen there is no window manager to give the panel its role.
    AbsentDockWindowRole role;
    std::unique_ptr<FloatingDockPanel> panel;
};

} // namespace

TEST_F(FocusFixture, FocusGoesBackWhenEveryConditionHolds)
{
    PermissionFocusSession session(handoff, notifications, originWindow());
    EXPECT_EQ(session.origin(), originWindow());
    EXPECT_EQ(handoff.openPermissionRequests(), 1);
    session.finish();
    EXPECT_TRUE(session.returnedFocus());
    EXPECT_EQ(handoff.openPermissionRequests(), 0);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == origin.get(); }));
}

TEST_F(FocusFixture, EachFailingConditionKeepsTheFocusWhereItIs)
{
    struct Case {
        const char* name;
        // Breaks one condition; answers the window that must keep the focus.
        std::function<QWidget*()> breakCondition;
    };
    std::unique_ptr<QWidget> other;
    std::unique_ptr<QDialog> dialog;
    const std::vector<Case> cases = {
        {"the asking window was hidden",
         [&] {
             origin->hide();
             return panel.get();
         }},
        {"the asking window was minimised",
         [&] {
             origin->showMinimized();
             focus(panel.get());
             return panel.get();
         }},
        {"the asking window is not on this desktop",
         [&] {
             // Shown as far as the widget knows, but not on screen.
             origin->hide();
             origin->setAttribute(Qt::WA_DontShowOnScreen);
             origin->show();
             focus(panel.get());
             return panel.get();
         }},
        {"the application is not active",
         [&] {
             setFocusApplicationState(Qt::ApplicationInactive);
             return panel.get();
         }},
        {"an application-modal window is open",
         [&] {
             dialog = std::make_unique<QDialog>();
             dialog->setWindowModality(Qt::ApplicationModal);
             dialog->setAttribute(Qt::WA_ShowWithoutActivating);
             dialog->show();
             focus(panel.get());
             return panel.get();
         }},
        {"another application is in front",
         [&] {
             workspace.frontmost = otherApp;
             return panel.get();
         }},
        {"no application is in front",
         [&] {
             workspace.frontmost = nullptr;
             return panel.get();
         }},
        {"a sheet is open on the asking window",
         [&] {
             dialog = std::make_unique<QDialog>(origin.get());
             dialog->setWindowModality(Qt::WindowModal);
             dialog->setAttribute(Qt::WA_ShowWithoutActivating);
             dialog->show();
             focus(panel.get());
             return panel.get();
         }},
        {"another window of ours took the focus",
         [&] {
             other = std::make_unique<QWidget>();
             other->resize(80, 80);
             other->show();
             focus(other.get());
             return other.get();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PermissionFocusSession session(handoff, notifications, originWindow());
        QWidget* keeper = c.breakCondition();
        settle();
        ASSERT_EQ(QApplication::activeWindow(), keeper);
        const bool wasVisible = origin->isVisible();
        const bool wasMinimized = origin->isMinimized();

        session.finish();
        settle();
        EXPECT_FALSE(session.returnedFocus());
        EXPECT_EQ(QApplication::activeWindow(), keeper);
        // Nothing is shown, restored or raised on the way.
        EXPECT_EQ(origin->isVisible(), wasVisible);
        EXPECT_EQ(origin->isMinimized(), wasMinimized);

        // Back to the state where every condition holds.
        dialog.reset();
        other.reset();
        workspace.frontmost = self;
        setFocusApplicationState(Qt::ApplicationActive);
        origin->hide();
        origin->setAttribute(Qt::WA_DontShowOnScreen, false);
        origin->showNormal();
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return exposed(origin.get()) && exposed(panel.get()); }));
        ASSERT_TRUE(focus(panel.get()));

        // And with that state restored, the same session shape does move it:
        // the case above failed for its own reason only.
        PermissionFocusSession control(handoff, notifications, originWindow());
        control.finish();
        EXPECT_TRUE(control.returnedFocus());
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == origin.get(); }));
        ASSERT_TRUE(focus(panel.get()));
    }
}

TEST_F(FocusFixture, OnlyTheLastOfOverlappingSessionsMovesFocus)
{
    PermissionFocusSession first(handoff, notifications, originWindow());
    PermissionFocusSession second(handoff, notifications, originWindow());
    EXPECT_EQ(handoff.openPermissionRequests(), 2);
    first.finish();
    settle();
    EXPECT_FALSE(first.returnedFocus());
    EXPECT_EQ(QApplication::activeWindow(), panel.get());
    EXPECT_EQ(handoff.openPermissionRequests(), 1);
    second.finish();
    EXPECT_TRUE(second.returnedFocus());
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == origin.get(); }));
}

TEST_F(FocusFixture, FinishingTwiceCountsOnce)
{
    PermissionFocusSession outer(handoff, notifications, originWindow());
    PermissionFocusSession session(handoff, notifications, originWindow());
    session.finish();
    session.finish();
    EXPECT_TRUE(session.isFinished());
    EXPECT_EQ(handoff.openPermissionRequests(), 1); // the outer one is still open
    outer.finish();
    EXPECT_EQ(handoff.openPermissionRequests(), 0);
    outer.finish();
    EXPECT_EQ(handoff.openPermissionRequests(), 0);
}

TEST_F(FocusFixture, ASessionDroppedWithoutFinishingEndsAllTheSame)
{
    {
        auto dropped = std::make_unique<PermissionFocusSession>(handoff, notifications, originWindow());
        EXPECT_EQ(handoff.openPermissionRequests(), 1);
    }
    EXPECT_EQ(handoff.openPermissionRequests(), 0);
    ASSERT_TRUE(focus(panel.get()));

    // Later requests still hand the focus back.
    PermissionFocusSession later(handoff, notifications, originWindow());
    later.finish();
    EXPECT_TRUE(later.returnedFocus());
}

TEST_F(FocusFixture, NoFocusMovesWhileTheSettingsTripLasts)
{
    for (Phase phase : {Phase::opening, Phase::inSettings}) {
        SCOPED_TRACE(static_cast<int>(phase));
        PermissionFocusSession session(handoff, notifications, originWindow());
        handoff.setPhase(phase);
        session.finish();
        settle();
        EXPECT_FALSE(session.returnedFocus());
        EXPECT_EQ(QApplication::activeWindow(), panel.get());
        EXPECT_EQ(handoff.openPermissionRequests(), 0);
        handoff.setPhase(Phase::idle);
    }
}

TEST_F(FocusFixture, RequestsFromTheDockPanelOrNoWindowHaveNoOrigin)
{
    struct Case {
        const char* name;
        QWindow* window;
    };
    QWindow* child = nativeControlIn(panel.get());
    const std::vector<Case> cases = {{"the dock panel", panel->windowHandle()},
                                     {"a control inside the dock panel", child},
                                     {"no window", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PermissionFocusSession session(handoff, notifications, c.window);
        EXPECT_EQ(session.origin(), nullptr);
        session.finish();
        settle();
        EXPECT_FALSE(session.returnedFocus());
        EXPECT_EQ(QApplication::activeWindow(), panel.get());
    }
}

TEST_F(FocusFixture, AControlInsideTheAskingWindowMakesThatWindowTheOrigin)
{
    QWindow* button = nativeControlIn(origin.get());
    ASSERT_NE(button, originWindow());
    PermissionFocusSession session(handoff, notifications, button);
    EXPECT_EQ(session.origin(), originWindow());
}

TEST_F(FocusFixture, AnAskingWindowClosedMeanwhileIsLeftAlone)
{
    PermissionFocusSession session(handoff, notifications, originWindow());
    origin.reset();
    EXPECT_EQ(session.origin(), nullptr);
    session.finish();
    settle();
    EXPECT_FALSE(session.returnedFocus());
    EXPECT_EQ(QApplication::activeWindow(), panel.get());
}

TEST_F(FocusFixture, BeginningARequestIsAnnounced)
{
    int notices = 0;
    QObject listener;
    QObject::connect(&notifications, &AppNotifications::posted, &listener,
                     [&](const QString& name) {
                         if (name == QStringLiteral("PierLane.permissionFocusBegan"))
                             ++notices;
                     });
    PermissionFocusSession first(handoff, notifications, originWindow());
    EXPECT_EQ(notices, 1);
    PermissionFocusSession second(handoff, notifications, nullptr);
    EXPECT_EQ(notices, 2);
    first.finish();
    second.finish();
    EXPECT_EQ(notices, 2); // finishing announces nothing
}

TEST_F(FocusFixture, AWindowMarkedAsTheDockPanelIsNeverAnOrigin)
{
    // Whatever window the shell marks as its dock panel, with or without a
    // widget behind it.
    QWindow marked;
    marked.setProperty("pierlaneDockPanel", true);
    marked.resize(120, 40);
    marked.show();
    ASSERT_TRUE(waitUntil([&] { return marked.isExposed(); }));
    ASSERT_TRUE(focus(&marked));

    PermissionFocusSession session(handoff, notifications, &marked);
    EXPECT_EQ(session.origin(), nullptr);
    session.finish();
    settle();
    EXPECT_FALSE(session.returnedFocus());
    EXPECT_EQ(QGuiApplication::focusWindow(), &marked);

    // Holding the focus, the marked window does not keep it from the window
    // that asked.
    PermissionFocusSession asked(handoff, notifications, originWindow());
    asked.finish();
    EXPECT_TRUE(asked.returnedFocus());
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == origin.get(); }));
}

TEST_F(FocusFixture, TheShellsDockPanelMarksItsWindow)
{
    ASSERT_NE(panel->windowHandle(), nullptr);
    EXPECT_EQ(panel->windowHandle()->property("pierlaneDockPanel"), QVariant(true));
    // The asking window is not marked.
    EXPECT_FALSE(originWindow()->property("pierlaneDockPanel").isValid());
}

// The same rules for a window with no widget behind it.
class PlainWindowFixture : public FocusFixture {
protected:
    void SetUp() override
    {
        FocusFixture::SetUp();
        asking.setTitle(QStringLiteral("plain asking window"));
        asking.resize(160, 100);
        asking.show();
        ASSERT_TRUE(waitUntil([&] { return asking.isExposed(); }));
        ASSERT_TRUE(focus(panel.get()));
    }

    QWindow asking;
};

TEST_F(PlainWindowFixture, FocusGoesBackToAPlainWindow)
{
    PermissionFocusSession session(handoff, notifications, &asking);
    EXPECT_EQ(session.origin(), &asking);
    session.finish();
    EXPECT_TRUE(session.returnedFocus());
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &asking; }));
}

TEST_F(PlainWindowFixture, AWindowModalOnThePlainWindowKeepsTheFocusWhereItIs)
{
    QWindow sheet;
    sheet.setFlags(Qt::Dialog);
    sheet.setTransientParent(&asking);
    sheet.setModality(Qt::WindowModal);
    sheet.resize(80, 60);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return sheet.isExposed(); }));
    ASSERT_TRUE(focus(panel.get()));

    PermissionFocusSession session(handoff, notifications, &asking);
    session.finish();
    settle();
    EXPECT_FALSE(session.returnedFocus());
    EXPECT_EQ(QApplication::activeWindow(), panel.get());

    // Once the sheet is gone the same request does hand the focus back.
    sheet.hide();
    PermissionFocusSession control(handoff, notifications, &asking);
    control.finish();
    EXPECT_TRUE(control.returnedFocus());
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &asking; }));
}

TEST_F(PlainWindowFixture, AMinimisedPlainWindowIsLeftAlone)
{
    asking.setWindowStates(Qt::WindowMinimized);
    ASSERT_TRUE(asking.isVisible());
    ASSERT_TRUE(focus(panel.get()));

    PermissionFocusSession session(handoff, notifications, &asking);
    session.finish();
    settle();
    EXPECT_FALSE(session.returnedFocus());
    EXPECT_EQ(QApplication::activeWindow(), panel.get());
    EXPECT_TRUE(asking.windowStates() & Qt::WindowMinimized);
}
