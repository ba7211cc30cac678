// The calendar widget of a preview store: the frame builds the sample face,
// which reaches no calendar service; a live store gets the live face.
#include "widgets/LiveCalendarWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/CalendarEventFace.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/WidgetView.h"
#include "widgets/AreaWidgetServices.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class SampleCalendarTest : public DockStoreFixture {};

} // namespace

TEST_F(SampleCalendarTest, APreviewStoreGetsTheSampleFaceAndNoCalendarService)
{
    const DockWidget widget = DockWidget::create(WidgetKind::calendar);
    // Drawn without any calendar service: the sample face reads none.
    std::unique_ptr<DockStore> preview = makeStore(true);
    WidgetView sample(*preview, withSessionServices(*preview, WidgetServices()), widget, 240, 80.0);
    auto* face = qobject_cast<LiveCalendarWidget*>(sample.faceView());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->accessibleName(), QStringLiteral("Sample calendar"));
    ASSERT_NE(face->eventFace(), nullptr);
    EXPECT_EQ(face->eventFace()->displayTitle(), WidgetSampleData::event().title.value());

    std::unique_ptr<DockStore> live = makeStore(false);
    DockLiveServices services(*live);
    WidgetView real(*live, withSessionServices(*live, withLiveServices(services)), widget, 240, 80.0);
    auto* liveFace = qobject_cast<LiveCalendarWidget*>(real.faceView());
    ASSERT_NE(liveFace, nullptr);
    EXPECT_NE(liveFace->accessibleName(), QStringLiteral("Sample calendar"));
}
