// The shell hands the dock panel's surface to the strip it hosts, so that the
// strip's colours follow the plate the surface really draws: with the light
// look and no compositor the light solid plate is drawn and the strip's text
// stays dark on it; with the dark look the near-black plate and light text.

#include "app/AppDelegate.h"

#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "dock/model/DockStore.h"
#include "dock/view/DockHostingView.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockView.h"
#include "platform/WindowCompositing.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "support/TestEnvironment.h"
#include "widgets/DeskToolLaunchWidget.h"

#include "app/ShellDelegateFixture.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Switches the display's (in-memory) compositor for one scope.
class DisplayCompositor {
public:
    explicit DisplayCompositor(MemoryWindowCompositing& compositing)
        : m_compositing(compositing)
        , m_was(compositing.compositorRunning())
    {
    }
    ~DisplayCompositor() { m_compositing.setRunning(m_was); }
    void setRunning(bool running) { m_compositing.setRunning(running); }

private:
    MemoryWindowCompositing& m_compositing;
    bool m_was;
};

class AppDelegateColourScheme : public ::testing::Test {
public:
    AppDelegate& make() { return m_application.build(); }

    TestApplication m_application;
};

DeskToolLaunchWidget* deskTool(const AppDelegate& delegate)
{
    return delegate.dock() ? delegate.dock()->findChild<DeskToolLaunchWidget*>() : nullptr;
}

} // namespace

TEST_F(AppDelegateColourScheme, TheStripFollowsThePlateThePanelDraws)
{
    // The test application's compositing is the in-memory one.
    auto* display = dynamic_cast<MemoryWindowCompositing*>(&m_application.root().compositing());
    ASSERT_NE(display, nullptr);
    DisplayCompositor compositor(*display);
    compositor.setRunning(true);

    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    DockConfiguration configuration = delegate.store().configuration();
    configuration.appearance = DockAppearance::light;
    configuration.material = DockMaterial::frosted;
    configuration.widgets = {DockWidget::create(WidgetKind::screenRecorder)};
    delegate.store().setConfiguration(configuration);
    delegate.updatePanel(nullptr, false, false);

    ASSERT_NE(delegate.surface(), nullptr);
    ASSERT_NE(delegate.hosting(), nullptr);
    ASSERT_NE(delegate.hosting()->rootView(), nullptr);
    EXPECT_EQ(delegate.hosting()->rootView()->panelSurface(), delegate.surface());
    ASSERT_TRUE(waitUntil([&] { return deskTool(delegate) != nullptr; }));
    EXPECT_EQ(delegate.surface()->provider(), DockSurfaceView::Provider::frosted);
    EXPECT_FALSE(deskTool(delegate)->environment().darkAppearance);

    // Without a compositor the surface draws the light solid plate, and the
    // text on it stays dark.
    compositor.setRunning(false);
    EXPECT_EQ(delegate.surface()->provider(), DockSurfaceView::Provider::solid);
    EXPECT_TRUE(delegate.surface()->drawsLightSolid());
    spinFor(200);
    ASSERT_NE(deskTool(delegate), nullptr);
    EXPECT_FALSE(deskTool(delegate)->environment().darkAppearance);

    // The dark look: the near-black plate, and the text on it turns light.
    configuration.appearance = DockAppearance::dark;
    delegate.store().setConfiguration(configuration);
    delegate.updatePanel(nullptr, false, false);
    EXPECT_EQ(delegate.surface()->provider(), DockSurfaceView::Provider::solid);
    EXPECT_FALSE(delegate.surface()->drawsLightSolid());
    ASSERT_TRUE(waitUntil([&] { return deskTool(delegate) && deskTool(delegate)->environment().darkAppearance; }));

    // Light again with a compositor: the translucent look, dark text.
    configuration.appearance = DockAppearance::light;
    delegate.store().setConfiguration(configuration);
    compositor.setRunning(true);
    delegate.updatePanel(nullptr, false, false);
    EXPECT_EQ(delegate.surface()->provider(), DockSurfaceView::Provider::frosted);
    ASSERT_TRUE(waitUntil([&] { return deskTool(delegate) && !deskTool(delegate)->environment().darkAppearance; }));
}
