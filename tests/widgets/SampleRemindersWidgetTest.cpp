// The reminders face of a preview store: how many rows show at which
// height, what completing a reminder changes, and that the change stays in
// that store.
#include "widgets/LiveRemindersWidget.h"
#include "widgets/RemindersWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/WidgetView.h"
#include "widgets/AreaWidgetServices.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Gives the item a fresh random id on each call, so two items with the same title still count as
// different reminders. The title is read as Latin-1, so keep it to plain ASCII.
LocalReminder sampleReminderItem(const char* title, bool urgent, bool complete = false)
{
    LocalReminder reminder;
    reminder.id = QUuid::createUuid();
    reminder.title = QString::fromLatin1(title);
    reminder.detail = QStringLiteral("Today");
    reminder.urgent = urgent;
    reminder.complete = complete;
    return reminder;
}

// GoogleTest builds a new fixture object for each test, so the store made in SetUp starts over and
// reminders completed in one test do not reach the next through it.
class SampleRemindersTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> preview;
    void SetUp() override { preview = makeStore(true); }
};

} // namespace

// The step lies exactly at 70 and includes it: 69.9 still gets the lower layout, so the height
// must not be rounded before it is compared. The second number matches the row counts that the
// next test sees at 69 and 70.
TEST(SampleReminders, LayoutSteps)
{
    EXPECT_EQ(RemindersWidget::layout(69), (RemindersWidget::Layout{4, 1}));
    EXPECT_EQ(RemindersWidget::layout(69.9), (RemindersWidget::Layout{4, 1}));
    EXPECT_EQ(RemindersWidget::layout(70), (RemindersWidget::Layout{7, 3}));
    EXPECT_EQ(RemindersWidget::layout(90), (RemindersWidget::Layout{7, 3}));
}

TEST_F(SampleRemindersTest, RowsFollowTheHeightAndTheList)
{
    // One more than the three rows of the full layout, so the cap shows. "Two" is urgent yet
    // expected behind "One" in the full case, which pins that urgency does not reorder the list.
    const QList<LocalReminder> four = {sampleReminderItem("One", false), sampleReminderItem("Two", true),
                                       sampleReminderItem("Three", false), sampleReminderItem("Four", false)};
    struct Case {
        const char* name;
        QList<LocalReminder> reminders;
        double height;
        QStringList titles;
    };
    const Case cases[] = {
        {"compact shows one", four, 69, {QStringLiteral("One")}},
        {"full shows three in order", four, 70, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}},
        {"a short list shows all", {four.at(1), four.at(0)}, 80, {QStringLiteral("Two"), QStringLiteral("One")}},
        {"an empty list shows none", {}, 80, {}},
    };
    for (const Case& c : cases) {
        preview->setReminders(c.reminders);
        // Built after the store is filled, so the cases do not depend on a face following later
        // changes to the list.
        RemindersWidget face(*preview, WidgetMetrics{c.height, 200});
        QStringList titles;
        for (const RemindersWidget::Row& row : face.rows())
            titles.append(row.title);
        EXPECT_EQ(titles, c.titles) << c.name;
        // The index just past the last visible row has no button, even when the store holds more:
        // at height 69 four reminders are stored, one row shows, and toggle(1) must be null.
        EXPECT_EQ(face.toggle(int(c.titles.size())), nullptr) << c.name;
        // With no rows the last index would be -1.
        if (!c.titles.isEmpty()) {
            EXPECT_NE(face.toggle(int(c.titles.size()) - 1), nullptr) << c.name;
        }
    }
}

TEST_F(SampleRemindersTest, CompletingFlipsTheLookAndOnlyThatReminder)
{
    const QList<LocalReminder> reminders = {sampleReminderItem("Call back", true), sampleReminderItem("Water", false)};
    preview->setReminders(reminders);
    RemindersWidget face(*preview, WidgetMetrics{80, 220});
    EXPECT_EQ(face.toolTip(), QStringLiteral("Local sample checklist; completion changes last for this session"));
    QList<RemindersWidget::Row> rows = face.rows();
    // Stops the test here on a wrong count, since at() below needs both rows to exist.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).symbol, QStringLiteral("circle"));
    EXPECT_TRUE(rows.at(0).urgentMark);
    EXPECT_FALSE(rows.at(1).urgentMark);
    EXPECT_EQ(face.toggle(0)->accessibleName(), QStringLiteral("Complete Call back"));

    face.toggle(0)->click();
    ASSERT_EQ(preview->reminders().size(), 2);
    EXPECT_TRUE(preview->reminders().at(0).complete);
    EXPECT_FALSE(preview->reminders().at(1).complete);
    // The earlier list is a snapshot, so the rows are read again after the click.
    rows = face.rows();
    EXPECT_EQ(rows.at(0).symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(rows.at(0).struck);
    // Completion hides the urgent mark without clearing the urgent flag; the second click below
    // brings the mark back.
    EXPECT_FALSE(rows.at(0).urgentMark);
    // A completed reminder's mark grows to 1.08.
    EXPECT_DOUBLE_EQ(face.toggleScale(0), 1.08);
    EXPECT_DOUBLE_EQ(face.toggleScale(1), 1);

    face.toggle(0)->click();
    rows = face.rows();
    EXPECT_FALSE(preview->reminders().at(0).complete);
    EXPECT_EQ(rows.at(0).symbol, QStringLiteral("circle"));
    EXPECT_FALSE(rows.at(0).struck);
    EXPECT_TRUE(rows.at(0).urgentMark);
    EXPECT_DOUBLE_EQ(face.toggleScale(0), 1);

    // A non-urgent reminder never shows the mark, done or not.
    face.toggle(1)->click();
    EXPECT_FALSE(face.rows().at(1).urgentMark);
    EXPECT_TRUE(face.rows().at(1).struck);
}

TEST_F(SampleRemindersTest, FrameBuildsTheSampleFaceOnlyForPreviews)
{
    const DockWidget widget = DockWidget::create(WidgetKind::reminders);
    WidgetView sample(*preview, withSessionServices(*preview), widget, 220, 80.0);
    auto* face = qobject_cast<RemindersWidget*>(sample.faceView());
    ASSERT_NE(face, nullptr);
    // The preview store starts with its sample reminders.
    EXPECT_FALSE(face->rows().isEmpty());
    // Grabbing renders the view without showing it, so the painting code runs too; the check
    // covers that a picture results, not what it contains.
    const QImage picture = sample.grab().toImage();
    EXPECT_FALSE(picture.isNull());

    std::unique_ptr<DockStore> live = makeStore(false);
    // Declared before the view that uses it, so it is destroyed after that view.
    DockLiveServices services(*live);
    WidgetView real(*live, withSessionServices(*live, withLiveServices(services)), widget, 220, 80.0);
    // The two casts together pin that the live face is a separate type, not a subclass of the
    // sample one.
    EXPECT_EQ(qobject_cast<RemindersWidget*>(real.faceView()), nullptr);
    EXPECT_NE(qobject_cast<LiveRemindersWidget*>(real.faceView()), nullptr);
}
