/*
 * Checks the life of the open handler that a notch controller places in the store: it is there
 * once the controller is built, opens the notch on request, and stops working when the controller
 * closes or is destroyed. Both tests build a real controller over the fixture's store. One closes
 * it and goes on using the object; the other destroys it and calls a copy of the handler.
 */
#include "notch/NotchPanelController.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"
#include "notch/CompanionNotchPanel.h"
#include "support/StoreRecorder.h"
#include "widgets/OverlayPrivacyController.h"
#include "clipboard/ClipboardManagerService.h"
#include "widgets/AreaWidgetServices.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

class NotchCompanionHandlerTest : public pierlane::testsupport::DockStoreFixture {
protected:
    void SetUp() override
    {
        // The store comes first because the recorder is built from it; as members they are
        // destroyed in the opposite order.
        store = makeStore();
        recorder = testsupport::storeRecorder(*store);
    }

    OverlayPrivacyController privacy{defaults};
    std::unique_ptr<DockStore> store;
    // The clipboard tab's history: an inert one (off, nothing saved).
    ClipboardManagerService clipboard;
    std::unique_ptr<RecorderServices> recorder;
    QWidget dock;
    NotchPreferences preferences{&defaults};

    // The store's session services, handed to the notch as the application
    // hands its own.
    NotchPanelEnvironment environment() const
    {
        NotchPanelEnvironment environment;
        environment.services = withSessionServices(*store);
        return environment;
    }
};

TEST_F(NotchCompanionHandlerTest, InstallsTheCompanionHandlerAndRemovesItOnClose)
{
    // Declared before the controller, which gets a pointer to it, so the panel is the last of the
    // two to go.
    CompanionNotchPanel panel(store->permissionHandoff());
    auto controller =
        std::make_unique<NotchPanelController>(*store, *recorder, clipboard, dock, preferences, privacy, &panel,
                                               NotchFrameAnimator(), environment());
    ASSERT_TRUE(store->companionOpenHandler);
    EXPECT_EQ(controller->panel(), &panel);
    // An explicit request turns the notch on and opens it on the tab asked.
    EXPECT_TRUE(store->companionOpenHandler(NotchActivity::clipboard, false));
    EXPECT_TRUE(preferences.enabled());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(store->notchExpanded());
    EXPECT_EQ(store->notchActivity(), std::optional<NotchActivity>(NotchActivity::clipboard));

    // Closing leaves the object alive, so it can still be asked below whether it is closed and be
    // sent another request.
    controller->close();
    EXPECT_TRUE(controller->isClosed());
    EXPECT_FALSE(store->companionOpenHandler);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(store->notchVisible());
    // Closed means closed: nothing opens any more.
    EXPECT_FALSE(controller->requestOpen(NotchActivity::files, false));
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(NotchCompanionHandlerTest, AHandlerLeftBehindByAControllerThatIsGoneDoesNothing)
{
    auto controller =
        std::make_unique<NotchPanelController>(*store, *recorder, clipboard, dock, preferences, privacy, nullptr,
                                               NotchFrameAnimator(), environment());
    // A copy, so it lives on whatever becomes of the store's own handler when the controller goes.
    const auto handler = store->companionOpenHandler;
    controller.reset();
    ASSERT_TRUE(handler);
    // The call must report failure without reaching for the destroyed controller.
    EXPECT_FALSE(handler(NotchActivity::music, false));
}

} // namespace
