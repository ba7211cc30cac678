// The calendar store through its module: nothing is loaded until the store is
// first asked about, the module's store answers for the iCalendar files and
// its changes come through, and without the module the store answers as one
// that cannot be reached.
#include "platform/ModuleCalendarStore.h"

#include "platform/DataFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

using namespace pierlane;
using Access = CalendarStore::Access;
using Kind = CalendarStore::Kind;

namespace {

// One event, 12:00 to 13:00 UTC on 5 January 2026. The tests look for its UID, title, location and
// start, and the windows they ask for all contain that hour, so a change here must be followed in
// the expectations below.
const char* const kModuleIcsLunch = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//PierLane tests//EN
BEGIN:VEVENT
UID:lunch@test
DTSTAMP:20260101T000000Z
DTSTART:20260105T120000Z
DTEND:20260105T130000Z
SUMMARY:Lunch with Ana
LOCATION:Canteen
END:VEVENT
END:VCALENDAR
)";

// The task carries neither a completion date nor a status, so it counts as incomplete until
// complete() is called with its UID.
const char* const kModuleIcsTodo = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//PierLane tests//EN
BEGIN:VTODO
UID:rent@test
DTSTAMP:20260101T000000Z
SUMMARY:Pay rent
PRIORITY:1
END:VTODO
END:VCALENDAR
)";

// The store takes folders to search, not a module file, so the file name is cut from the built
// module's path.
QString calendarModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_calendar_files")).absolutePath();
}

// Times are built in UTC like the ones in the calendar texts, so the windows and the start
// comparison do not shift with the machine's time zone.
QDateTime calendarUtc(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc());
}

// Gives each test a calendar folder path inside its own temporary directory. SetUp() only names
// the folder: it exists once write() or the test itself makes it, and the test of the access
// request depends on starting without it.
class ModuleCalendarStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_folder = m_root.filePath(QStringLiteral("Calendars"));
    }

    // Makes the parent folders first, so a name such as "lists/chores.ics" works, and replaces a
    // file of the same name. The file closes on return, which puts the bytes on disk before the
    // caller goes on. A failed ASSERT leaves only this helper, not the test that called it.
    void write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir m_root;
    QString m_folder;
};

} // namespace

TEST_F(ModuleCalendarStoreTest, LoadsNothingBeforeTheStoreIsAskedAbout)
{
    write(QStringLiteral("home.ics"), kModuleIcsLunch);
    ModuleCalendarStore store(m_folder, {calendarModuleFolder()});
    EXPECT_FALSE(store.isLoaded());
    // The folder is known to the proxy itself, so asking for it does not count as a question that
    // loads the module.
    EXPECT_EQ(store.folder(), m_folder);
}

TEST_F(ModuleCalendarStoreTest, TheFirstQuestionLoadsTheModuleWhoseStoreReadsTheFiles)
{
    write(QStringLiteral("home.ics"), kModuleIcsLunch);
    // The task lies one folder down, so finding it below shows that subfolders are read as well.
    write(QStringLiteral("lists/chores.ics"), kModuleIcsTodo);
    ModuleCalendarStore store(m_folder, {calendarModuleFolder()});
    // The folder already exists, so access is full without a request.
    EXPECT_EQ(store.access(Kind::events), Access::full);
    EXPECT_TRUE(store.isLoaded());

    // Parsing the files takes the module's iCalendar reader.
    const CalendarStore::EventFetch fetch = store.events(calendarUtc(2026, 1, 5), calendarUtc(2026, 1, 6));
    EXPECT_TRUE(fetch.problems.isEmpty()) << fetch.problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(fetch.events.size(), 1u);
    EXPECT_EQ(fetch.events[0].calendarItemIdentifier, QStringLiteral("lunch@test"));
    EXPECT_EQ(fetch.events[0].title, QStringLiteral("Lunch with Ana"));
    EXPECT_EQ(fetch.events[0].location, QStringLiteral("Canteen"));
    EXPECT_EQ(fetch.events[0].startDate, calendarUtc(2026, 1, 5, 12));

    const CalendarStore::ReminderFetch reminders = store.incompleteReminders();
    ASSERT_EQ(reminders.reminders.size(), 1u);
    EXPECT_EQ(reminders.reminders[0].title, QStringLiteral("Pay rent"));
    EXPECT_EQ(reminders.reminders[0].priority, 1);
    // Completing goes by the UID. The next read no longer lists the task, and an identifier that
    // no file holds is answered with false.
    EXPECT_TRUE(store.complete(QStringLiteral("rent@test")));
    EXPECT_TRUE(store.incompleteReminders().reminders.empty());
    EXPECT_FALSE(store.complete(QStringLiteral("missing@test")));
}

TEST_F(ModuleCalendarStoreTest, ReadsOnAWorkerAfterTheFirstQuestionReachTheModulesStore)
{
    write(QStringLiteral("home.ics"), kModuleIcsLunch);
    ModuleCalendarStore store(m_folder, {calendarModuleFolder()});
    // This question has to come first and on the owning thread, since a worker that asks an
    // unloaded store gets an empty answer.
    ASSERT_EQ(store.access(Kind::events), Access::full);
    // The async policy forces a real second thread. With the default policy the read could be put
    // off until get() and run on the owning thread, which would test nothing.
    std::future<std::size_t> read = std::async(std::launch::async, [&store] {
        return store.events(calendarUtc(2026, 1, 1), calendarUtc(2026, 2, 1)).events.size();
    });
    EXPECT_EQ(read.get(), 1u);
}

TEST_F(ModuleCalendarStoreTest, AWorkerAskingFirstFindsNoStoreAndLoadsNothing)
{
    write(QStringLiteral("home.ics"), kModuleIcsLunch);
    ModuleCalendarStore store(m_folder, {calendarModuleFolder()});
    // Both a read and a request for access are tried, as neither may load the module from a
    // worker: the pair expected is no events and not granted.
    std::future<std::pair<std::size_t, bool>> read = std::async(std::launch::async, [&store] {
        return std::pair{store.events(calendarUtc(2026, 1, 1), calendarUtc(2026, 2, 1)).events.size(),
                         store.requestAccess(Kind::events).granted};
    });
    // get() waits for the worker to finish, so isLoaded() is not read while the worker is still
    // asking.
    EXPECT_EQ(read.get(), (std::pair<std::size_t, bool>{0, false}));
    EXPECT_FALSE(store.isLoaded());
    // The owning thread's question still loads it.
    EXPECT_EQ(store.access(Kind::events), Access::full);
    EXPECT_TRUE(store.isLoaded());
}

TEST_F(ModuleCalendarStoreTest, TheModulesStoreAnnouncesChangesThroughTheProxy)
{
    // The folder is made before the store is asked, because a missing one would give undetermined
    // access instead of full.
    ASSERT_TRUE(QDir().mkpath(m_folder));
    ModuleCalendarStore store(m_folder, {calendarModuleFolder()});
    ASSERT_EQ(store.access(Kind::events), Access::full);
    // The spy listens on the proxy, not on the module's store, and is attached before the file is
    // written so that the change cannot slip past it.
    QSignalSpy changes(&store, &CalendarStore::changed);
    write(QStringLiteral("new.ics"), kModuleIcsLunch);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !changes.isEmpty(); }));
}

TEST_F(ModuleCalendarStoreTest, TheRequestForAccessCreatesTheFolderThroughTheModule)
{
    ModuleCalendarStore store(m_folder, {calendarModuleFolder()});
    // The module is loaded by this question, yet the folder does not exist, so access is still
    // undetermined and nothing has been created.
    EXPECT_EQ(store.access(Kind::reminders), Access::undetermined);
    const CalendarStore::AccessAnswer answer = store.requestAccess(Kind::reminders);
    EXPECT_TRUE(answer.granted);
    EXPECT_FALSE(answer.error.has_value());
    EXPECT_TRUE(QFileInfo(m_folder).isDir());
    // Access was requested for reminders, but both kinds live in the one folder, so events are
    // open too.
    EXPECT_EQ(store.access(Kind::events), Access::full);
}

TEST_F(ModuleCalendarStoreTest, WithoutTheModuleTheStoreCannotBeReached)
{
    write(QStringLiteral("home.ics"), kModuleIcsLunch);
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ModuleCalendarStore store(m_folder, {empty.path()});
    QSignalSpy changes(&store, &CalendarStore::changed);
    EXPECT_EQ(store.access(Kind::events), Access::undetermined);
    EXPECT_FALSE(store.isLoaded());
    const CalendarStore::AccessAnswer answer = store.requestAccess(Kind::events);
    EXPECT_FALSE(answer.granted);
    // The refusal comes as a plain no, without an error to show.
    EXPECT_FALSE(answer.error.has_value());
    EXPECT_TRUE(store.events(calendarUtc(2026, 1, 1), calendarUtc(2026, 2, 1)).events.empty());
    EXPECT_TRUE(store.incompleteReminders().reminders.empty());
    EXPECT_FALSE(store.complete(QStringLiteral("lunch@test")));
    // Nothing was written or removed in the folder it could not read.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("home.ics")});
    EXPECT_TRUE(changes.isEmpty());
}

TEST(ModuleCalendarStore, TheDataFoldersStoreIsItsCalendarsFolder)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    DataFolder::setOverride(data.path());
    // The store takes its folder from the override in force at this moment and keeps it, which is
    // why folder() still gives that path after the override is gone.
    const std::unique_ptr<ModuleCalendarStore> store = ModuleCalendarStore::forDataFolder();
    // Without a data folder there is no store.
    DataFolder::setOverride(std::nullopt);
    EXPECT_EQ(ModuleCalendarStore::forDataFolder(), nullptr);
    // The override outlasts this test unless it is cleared, so it is cleared before the ASSERT
    // below, which could leave the test early.
    DataFolder::clearOverride();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->folder(), data.path() + QStringLiteral("/Calendars"));
    EXPECT_FALSE(store->isLoaded());
}
