// The GitHub kind's face inside the widget frame: the store's service and
// its connections action.

#include "widgets/GitHubHeatmap.h"
#include "widgets/GitHubWidget.h"
#include "widgets/WidgetView.h"

#include "dock/model/DockStoreTestFixture.h"
#include "support/UtilityServicesSupport.h"
#include "widgets/personal/GitHubService.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST_F(DockStoreFixture, GitHubKindShowsTheGitHubFace)
{
    auto store = makeStore();
    const UtilityServicesOver utility(*store);
    WidgetView view(*store, utility.services(), DockWidget::create(WidgetKind::github), 230, 88.0);
    view.resize(view.sizeHint());
    auto* face = qobject_cast<GitHubWidget*>(view.faceView());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->accessibleName(), QStringLiteral("Connect GitHub account"));
    EXPECT_EQ(face->toolTip(), utility.github()->status());
    EXPECT_TRUE(view.rect().contains(face->geometry()));

    // Without a connections action a tap does nothing; with one it asks.
    face->activate();
    int asked = 0;
    store->showConnections = [&asked] { ++asked; };
    face->click();
    EXPECT_EQ(asked, 1);

    // A still picture of an unconnected face shows the sample calendar.
    WidgetEnvironment still = view.environment();
    still.widgetSnapshot = true;
    view.setEnvironment(still);
    EXPECT_TRUE(face->sample());
    EXPECT_EQ(face->heatmap()->days().size(), 91);
    EXPECT_EQ(face->accessibleDescription(), QStringLiteral("Not connected"));
}
