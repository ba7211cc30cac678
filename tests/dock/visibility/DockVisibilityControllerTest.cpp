#include "dock/visibility/DockVisibilityController.h"

#include "dock/model/DockStoreTestFixture.h"
#include "platform/AppNotifications.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The suspension notices posted for one panel, in order.
class SuspensionNotices {
public:
    explicit SuspensionNotices(QWidget* panel)
    {
        m_connection = QObject::connect(
            &AppNotifications::instance(), &AppNotifications::posted,
            [this, panel](const QString& name, const QVariant& object, const QVariantMap& info) {
                if (name != NotificationName::compositorSuspensionChanged || object.value<QObject*>() != panel)
                    return;
                const QVariant suspended = info.value(QStringLiteral("suspended"));
                EXPECT_EQ(suspended.typeId(), QMetaType::Bool);
                values.append(suspended.toBool());
            });
    }
    ~SuspensionNotices() { QObject::disconnect(m_connection); }

    QList<bool> values;

private:
    QMetaObject::Connection m_connection;
};

class DockVisibilityControllerTest : public pierlane::testsupport::DockStoreFixture {
protected:
    void SetUp() override
    {
        store = makeStore();
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
    }

    std::unique_ptr<DockVisibilityController> makeController(DockBehaviorPreferences preferences = {})
    {
        return std::make_unique<DockVisibilityController>(*panel, *store, preferences, DockVisibilityEnvironment(),
                                                          [this](QScreen* screen) { rebuilt.append(screen); });
    }

    std::unique_ptr<DockStore> store;
    std::unique_ptr<QWidget> panel;
    QScreen* screen = nullptr;
    QList<QScreen*> rebuilt;
};

TEST_F(DockVisibilityControllerTest, LayoutPlacesThePanelAtTheRoundedFrameAndShowsIt)
{
    auto controller = makeController();
    EXPECT_FALSE(controller->windowGate().ready());
    EXPECT_FALSE(panel->isVisible());

    controller->layout(screen, QRectF(269.6, 836.4, 900.5, 64), false, false);

    // Each edge goes to the nearest whole point: right 1170.1, bottom 900.4.
    EXPECT_EQ(panel->geometry(), QRect(QPoint(270, 836), QPoint(1169, 899)));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(controller->hidden());
    EXPECT_TRUE(controller->windowGate().ready());
    EXPECT_EQ(controller->targetScreen(), screen);
    EXPECT_TRUE(store->dockVisible());

    // A new frame moves the panel that is already shown.
    controller->layout(screen, QRectF(100, 700, 400, 50), true, false);
    EXPECT_EQ(panel->geometry(), QRect(100, 700, 400, 50));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(rebuilt.isEmpty());
}

TEST_F(DockVisibilityControllerTest, LayoutShowsThePanelUnlessSuspendedOrHiddenByHand)
{
    struct Case {
        const char* name;
        bool autoHide;
        bool manuallyHidden;
        bool suspended;
        bool shown;
    };
    const std::vector<Case> cases{
        {"plain", false, false, false, true},
        {"auto-hide has no slide yet and stays shown", true, false, false, true},
        {"hidden by hand", false, true, false, false},
        {"suspended", false, false, true, false},
        {"suspended and hidden by hand", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        DockBehaviorPreferences preferences;
        preferences.autoHide = c.autoHide;
        auto controller = makeController(preferences);
        if (c.manuallyHidden)
            controller->toggleManually();
        if (c.suspended)
            controller->setSuspended(true);

        controller->layout(screen, QRectF(10, 20, 300, 60), false, false);

        EXPECT_EQ(panel->isVisible(), c.shown);
        EXPECT_EQ(controller->hidden(), !c.shown);
        EXPECT_EQ(store->dockVisible(), c.shown);
        // A suspended controller only remembers the frame.
        EXPECT_EQ(controller->windowGate().ready(), !c.suspended);
        EXPECT_EQ(controller->shownFrame(), QRectF(10, 20, 300, 60));
        if (!c.suspended) {
            EXPECT_EQ(panel->geometry(), QRect(10, 20, 300, 60));
        }
    }
}

TEST_F(DockVisibilityControllerTest, SuspensionWithdrawsThePanelAndResumingShowsItAtTheLastFrame)
{
    auto controller = makeController();
    SuspensionNotices notices(panel.get());
    controller->layout(screen, QRectF(10, 20, 300, 60), false, false);
    ASSERT_TRUE(panel->isVisible());

    controller->setSuspended(true);
    EXPECT_TRUE(controller->suspended());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller->windowGate().ready());
    EXPECT_FALSE(store->dockVisible());
    EXPECT_EQ(notices.values, QList<bool>{true});

    controller->setSuspended(true); // unchanged: nothing
    EXPECT_EQ(notices.values, QList<bool>{true});

    // Layouts while suspended move nothing but are remembered.
    controller->layout(screen, QRectF(40, 50, 320, 70), false, false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(10, 20, 300, 60));

    controller->setSuspended(false);
    EXPECT_FALSE(controller->suspended());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(40, 50, 320, 70));
    EXPECT_TRUE(controller->windowGate().ready());
    EXPECT_TRUE(store->dockVisible());
    EXPECT_EQ(notices.values, (QList<bool>{true, false}));
}

TEST_F(DockVisibilityControllerTest, ResumingBeforeAnyLayoutShowsNothing)
{
    auto controller = makeController();
    controller->setSuspended(true);
    controller->setSuspended(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller->windowGate().ready());
}

TEST_F(DockVisibilityControllerTest, ResumingKeepsADockHiddenByHandHidden)
{
    auto controller = makeController();
    controller->layout(screen, QRectF(10, 20, 300, 60), false, false);
    controller->toggleManually();
    controller->setSuspended(true);
    controller->setSuspended(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(controller->manuallyHidden());
}

TEST_F(DockVisibilityControllerTest, ToggleManuallyHidesAndShowsAgain)
{
    auto controller = makeController();
    controller->layout(screen, QRectF(10, 20, 300, 60), false, false);

    controller->toggleManually();
    EXPECT_TRUE(controller->manuallyHidden());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(store->dockVisible());

    // A layout while hidden by hand moves the panel but keeps it out.
    controller->layout(screen, QRectF(30, 20, 300, 60), false, false);
    EXPECT_FALSE(panel->isVisible());

    controller->toggleManually();
    EXPECT_FALSE(controller->manuallyHidden());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(30, 20, 300, 60));
    EXPECT_TRUE(store->dockVisible());
}

TEST_F(DockVisibilityControllerTest, ToggleManuallyWhileSuspendedOnlyFlipsTheFlag)
{
    auto controller = makeController();
    controller->layout(screen, QRectF(10, 20, 300, 60), false, false);
    controller->toggleManually();
    controller->setSuspended(true);
    controller->toggleManually();
    EXPECT_FALSE(controller->manuallyHidden());
    EXPECT_FALSE(panel->isVisible());
    controller->setSuspended(false);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(DockVisibilityControllerTest, StopInvalidatesTheWindowStateAndLeavesThePanel)
{
    auto controller = makeController();
    controller->layout(screen, QRectF(10, 20, 300, 60), false, false);
    const int generation = controller->windowGate().generation();
    controller->stop();
    EXPECT_TRUE(controller->isStopped());
    EXPECT_FALSE(controller->windowGate().ready());
    EXPECT_GT(controller->windowGate().generation(), generation);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(DockVisibilityControllerTest, APanelThatIsGoneIsLeftAlone)
{
    auto controller = makeController();
    panel.reset();
    controller->layout(screen, QRectF(10, 20, 300, 60), false, false);
    controller->toggleManually();
    controller->setSuspended(true);
    controller->setSuspended(false);
    EXPECT_FALSE(controller->windowGate().ready());
}

} // namespace
