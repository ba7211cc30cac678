/*
 * Checks the open handler that the panel controller places in the dock store for as long as it is
 * in charge. Constructing the controller installs the handler and closing it removes the handler
 * and hides the panel. A copy of the handler may outlive the controller and must then refuse
 * quietly.
 */
#include "notch/NotchPanelController.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

class NotchPanelControllerTest : public pierlane::testsupport::DockStoreFixture {
protected:
    void SetUp() override { store = makeStore(); }

    std::unique_ptr<DockStore> store;
    QWidget dock;
    // The defaults come from the base fixture, which is constructed first and destroyed last, so
    // the pointer stays valid.
    NotchPreferences preferences{&defaults};
};

TEST_F(NotchPanelControllerTest, InstallsTheCompanionHandlerAndRemovesItOnClose)
{
    QWidget panel;
    panel.show();
    auto controller = std::make_unique<NotchPanelController>(*store, dock, preferences, &panel, NotchFrameAnimator());
    ASSERT_TRUE(store->companionOpenHandler);
    // Without a notch panel nothing opens, and nothing claims it did.
    EXPECT_FALSE(store->companionOpenHandler(NotchActivity::music, true));
    EXPECT_FALSE(controller->requestOpen(NotchActivity::files, false));

    controller->close();
    EXPECT_TRUE(controller->isClosed());
    EXPECT_FALSE(store->companionOpenHandler);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(NotchPanelControllerTest, AHandlerLeftBehindByAControllerThatIsGoneDoesNothing)
{
    auto controller = std::make_unique<NotchPanelController>(*store, dock, preferences, nullptr, NotchFrameAnimator());
    // A copy, so there is still something to call once the controller is gone, whatever happens to
    // the store's own handler.
    const auto handler = store->companionOpenHandler;
    controller.reset();
    ASSERT_TRUE(handler);
    // The handler has to notice that its controller no longer exists and return false instead of
    // reaching into it.
    EXPECT_FALSE(handler(NotchActivity::music, false));
}

} // namespace
