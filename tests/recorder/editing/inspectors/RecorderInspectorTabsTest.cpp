// The inspector panel hosts the Captions, Layers and Intelligence tabs: each
// of those tabs shows its own inspector and no other, and choosing another
// tab replaces it.

#include "InspectorBench.h"

#include "recorder/editing/inspectors/RecorderAssistInspector.h"
#include "recorder/editing/inspectors/RecorderCaptionInspector.h"
#include "recorder/editing/inspectors/RecorderContextInspector.h"
#include "recorder/editing/inspectors/RecorderLayersInspector.h"

#include <QLabel>

using namespace pierlane;
using namespace pierlane::test;

namespace {

class InspectorTabsTest : public testing::Test, protected InspectorBench {};

// Counts are kept rather than flags, so a second inspector of the same kind left behind fails the
// comparison as surely as one of the wrong kind.
struct Hosted {
    int captions = 0;
    int layers = 0;
    int assist = 0;
    friend bool operator==(const Hosted&, const Hosted&) = default;
};

// findChildren searches the whole subtree and also returns hidden widgets, so an earlier inspector
// that was merely hidden inside the content would still be counted here.
Hosted hostedBy(const RecorderContextInspector& panel)
{
    QWidget* content = panel.content();
    return {int(content->findChildren<RecorderCaptionInspector*>().size()),
            int(content->findChildren<RecorderLayersInspector*>().size()),
            int(content->findChildren<RecorderAssistInspector*>().size())};
}

} // namespace

TEST_F(InspectorTabsTest, EachOfTheThreeTabsShowsItsOwnInspector)
{
    ASSERT_TRUE(loadTake(addTake(QStringLiteral("take.mp4"), Take().lasting(6))));
    struct Row {
        RecorderInspectorTab tab;
        const char* heading;
        Hosted hosted;
    };
    // The Background row comes last on purpose of its zeros: it follows Intelligence, so it also
    // shows that a tab without one of the three inspectors clears the previous one away.
    const Row rows[] = {
        {RecorderInspectorTab::captions, "Captions", {1, 0, 0}},
        {RecorderInspectorTab::layers, "Layers", {0, 1, 0}},
        {RecorderInspectorTab::assist, "Intelligence", {0, 0, 1}},
        {RecorderInspectorTab::frame, "Background", {0, 0, 0}},
    };
    // The panel opens on a tab that is not among the rows, so the first row is a real change of
    // tab too.
    RecorderContextInspector panel(appearance, model(), RecorderInspectorTab::settings);
    panel.resize(264, 900);
    panel.show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.heading);
        panel.setTab(row.tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.heading()->text(), QString::fromUtf8(row.heading));
        EXPECT_EQ(hostedBy(panel), row.hosted);
    }
}
