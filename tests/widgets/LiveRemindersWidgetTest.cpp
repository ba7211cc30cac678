// The live reminders face: which reminders it lists, how each row reads, and
// completing a reminder through the service into the calendar store.
#include "widgets/LiveRemindersWidget.h"
#include "platform/PermissionSettingsHandoff.h"

#include "platform/AppNotifications.h"
#include "platform/memory/MemoryCalendarStore.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/CalendarService.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Publishes reminders through a memory calendar store and a calendar service, then checks what the
// reminders face and its rows make of them. The fixture's publish fills the store and waits for
// the service's list, and makeFace builds a face on that service, so publish comes first where
// rows are expected. Completing a row travels the other way, from the button through the service
// into the store, and returns as a shorter list. This fixed noon in UTC is the present moment for
// the service, the faces from makeFace and the single rows, which keeps due texts independent of
// the day the tests run.
const QDateTime kRemindersNow(QDate(2026, 12, 4), QTime(12, 0), QTimeZone::utc());

// Splits a moment into UTC calendar parts down to the minute and names UTC as their zone, so the
// machine's own zone plays no part. Seconds are dropped: 60 seconds before noon becomes 11:59.
CalendarDateComponents remindersDue(const QDateTime& at)
{
    CalendarDateComponents components;
    const QDateTime utc = at.toUTC();
    components.year = utc.date().year();
    components.month = utc.date().month();
    components.day = utc.date().day();
    components.hour = utc.time().hour();
    components.minute = utc.time().minute();
    components.timeZone = QTimeZone::utc();
    return components;
}

// Leaves the due date and priority at their defaults; without a title the reminder stays untitled.
CalendarStore::Reminder remindersItem(const QString& id, std::optional<QString> title = std::nullopt)
{
    CalendarStore::Reminder reminder;
    reminder.calendarItemIdentifier = id;
    reminder.title = std::move(title);
    return reminder;
}

// Members are built in the order they are declared and destroyed in reverse. The service refers to
// the handoff, the notifications and the store, so it has to stay last.
class LiveRemindersWidgetTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryCalendarStore> store = std::make_shared<MemoryCalendarStore>();
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    CalendarService service{handoff, notifications, store, [] { return kRemindersNow; }};

    // Replaces the store's reminders and returns once the service lists as many. The assertion
    // leaves this helper only, so a test carries on after a timeout, with the failure recorded.
    void publish(std::vector<CalendarStore::Reminder> reminders)
    {
        // Counted before the move below, which may leave the vector empty.
        const qsizetype count = qsizetype(reminders.size());
        store->setReminders(std::move(reminders));
        service.refresh();
        // The refresh finishes later. Waiting for the size alone could accept an earlier list of
        // the same length, so the refresh must also have ended.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !service.refreshInFlight() && service.reminders().size() == count; }));
    }

    std::unique_ptr<LiveRemindersWidget> makeFace(WidgetMetrics metrics)
    {
        auto face = std::make_unique<LiveRemindersWidget>(&service, metrics);
        // The face has a clock of its own beside the service's, and both must give the same
        // moment.
        face->setClock([] { return kRemindersNow; });
        face->resize(int(metrics.width), int(metrics.height));
        face->show(); // lays the face out at its size
        return face;
    }
};

// Identifiers in the order the rows stand, so comparisons check the order as well as the choice of
// reminders.
QStringList reminderRowIds(const LiveRemindersWidget& face)
{
    QStringList ids;
    for (const ReminderRow* row : face.rows())
        ids.append(row->reminder().calendarItemIdentifier);
    return ids;
}

} // namespace

TEST_F(LiveRemindersWidgetTest, CompletingARowMarksItDoneInTheStore)
{
    publish({remindersItem(QStringLiteral("a"), QStringLiteral("Buy milk")),
             remindersItem(QStringLiteral("b"), QStringLiteral("Call Sam"))});
    auto face = makeFace({80, 240});
    ASSERT_EQ(reminderRowIds(*face), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // The assertion above guarantees that a first row exists.
    face->rows().first()->completeButton()->click();
    // Completion reaches the store some time after the click. Checking "b" afterwards shows that
    // just the clicked row's reminder was marked.
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->isCompleted(QStringLiteral("a")); }));
    EXPECT_FALSE(store->isCompleted(QStringLiteral("b")));
    // The completed reminder leaves the face with the service's next list.
    ASSERT_TRUE(testsupport::waitUntil([&] { return reminderRowIds(*face) == QStringList{QStringLiteral("b")}; }));
}

// The limit is 70 high: 69.9 gives one row, and 70 and 80 both give three.
TEST_F(LiveRemindersWidgetTest, HeightDecidesHowManyRows)
{
    // Five reminders are more than any case shows, so the height sets the number of rows and not
    // the length of the list.
    std::vector<CalendarStore::Reminder> five;
    for (int index = 0; index < 5; ++index)
        five.push_back(remindersItem(QStringLiteral("r%1").arg(index), QStringLiteral("Item %1").arg(index)));
    publish(five);
    struct Case {
        double height;
        QStringList ids;
    };
    const std::vector<Case> cases{
        {69.9, {QStringLiteral("r0")}},
        {70, {QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2")}},
        {80, {QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto face = makeFace({c.height, 240});
        EXPECT_EQ(reminderRowIds(*face), c.ids);
        EXPECT_EQ(face->statusButton(), nullptr);
    }
}

// Builds single rows without a service or a face. Priorities 1 and 4 carry the mark, while 0, 5
// and 9 do not. An untitled reminder shows "Reminder" but is announced as "Complete reminder", in
// lower case.
TEST(ReminderRowTexts, TitleDueAndPriorityOfOneRow)
{
    // A default-constructed QLocale copies the current default. It is put back at the end because
    // the default holds for the whole process and "Dec 5" needs US English.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* name;
        std::optional<QString> title;
        std::optional<QDateTime> due;
        qint64 priority;
        QString shownTitle;
        QString label;
        QString dueText;
        bool overdue;
        bool mark;
    };
    const std::vector<Case> cases{
        {"untitled", std::nullopt, std::nullopt, 0, QStringLiteral("Reminder"), QStringLiteral("Complete reminder"),
         QString(), false, false},
        {"due a minute ago", QStringLiteral("Pay rent"), kRemindersNow.addSecs(-60), 5, QStringLiteral("Pay rent"),
         QStringLiteral("Complete Pay rent"), QStringLiteral("Overdue"), true, false},
        {"due tomorrow", QStringLiteral("Dentist"), kRemindersNow.addDays(1), 9, QStringLiteral("Dentist"),
         QStringLiteral("Complete Dentist"), QStringLiteral("Dec 5"), false, false},
        {"priority 1", QStringLiteral("Urgent"), std::nullopt, 1, QStringLiteral("Urgent"),
         QStringLiteral("Complete Urgent"), QString(), false, true},
        {"priority 4", QStringLiteral("Soon"), std::nullopt, 4, QStringLiteral("Soon"), QStringLiteral("Complete Soon"),
         QString(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderSnapshot reminder;
        reminder.calendarItemIdentifier = QStringLiteral("id");
        reminder.title = c.title;
        // A case without a due date leaves the components unset, which has to give an empty due
        // text and not an overdue one.
        if (c.due)
            reminder.dueDateComponents = remindersDue(*c.due);
        reminder.priority = c.priority;
        ReminderRow row(reminder, kRemindersNow, {});
        EXPECT_EQ(row.titleText(), c.shownTitle);
        EXPECT_EQ(row.completeButton()->accessibleName(), c.label);
        EXPECT_EQ(row.dueText(), c.dueText);
        EXPECT_EQ(row.overdue(), c.overdue);
        EXPECT_EQ(row.showsPriorityMark(), c.mark);
        EXPECT_EQ(row.circleColor(), c.overdue ? WidgetStyle::orange() : WidgetStyle::blue());
        EXPECT_EQ(row.dueColor(), c.overdue ? WidgetStyle::orange() : WidgetStyle::secondary(true));
    }
    // The loop uses EXPECT checks alone, so a failed row does not skip this restore.
    QLocale::setDefault(previous);
}

// With no rows the face offers a button with the service's status text instead. Access is
// undecided and a request would be refused, so no reminders can appear during the test.
TEST_F(LiveRemindersWidgetTest, AnEmptyListShowsTheStatusButton)
{
    store->setAccess(CalendarStore::Kind::reminders, CalendarStore::Access::undetermined);
    store->setRequestAnswer(CalendarStore::Kind::reminders, {false, std::nullopt});
    publish({});
    auto face = makeFace({80, 240});
    EXPECT_TRUE(face->rows().isEmpty());
    ASSERT_NE(face->statusButton(), nullptr);
    EXPECT_EQ(face->statusButton()->text(), service.reminderStatus());
    // Compared as a difference, so earlier connects do not matter.
    const int connects = service.connectRemindersCount();
    face->activateStatus();
    EXPECT_EQ(service.connectRemindersCount(), connects + 1);
}

// These reminders have no due date, so the face can do without the fixed clock.
TEST_F(LiveRemindersWidgetTest, RendersOffscreenCompactAndFull)
{
    publish({remindersItem(QStringLiteral("a"), QStringLiteral("Buy milk")),
             remindersItem(QStringLiteral("b"), QStringLiteral("Call Sam"))});
    for (const WidgetMetrics metrics : {WidgetMetrics{54, 200}, WidgetMetrics{80, 260}}) {
        SCOPED_TRACE(testing::Message() << metrics.height);
        LiveRemindersWidget face(&service, metrics);
        face.resize(int(metrics.width), int(metrics.height));
        EXPECT_EQ(face.rows().size(), metrics.height < 70 ? 1 : 2);
        const QImage image = face.grab().toImage();
        ASSERT_FALSE(image.isNull());
        // A face that drew nothing over its background would give a single colour, so more than
        // one shows that something was painted.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 1);
    }
}

// A null service is allowed: no rows, and a button with empty text. The fixture's own service is
// unknown to this face, and its connect count must stay as it was.
TEST_F(LiveRemindersWidgetTest, WithoutAServiceTheFaceListsNothingAndItsButtonDoesNothing)
{
    LiveRemindersWidget face(nullptr, WidgetMetrics{80, 240});
    EXPECT_TRUE(face.rows().isEmpty());
    ASSERT_NE(face.statusButton(), nullptr);
    EXPECT_TRUE(face.statusButton()->text().isEmpty());
    const int connects = service.connectRemindersCount();
    face.activateStatus();
    EXPECT_EQ(service.connectRemindersCount(), connects);
}
