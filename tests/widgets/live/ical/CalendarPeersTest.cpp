// Items written by two other calendar programs (khal for events, todoman for
// to-dos) into a private folder are read by the service, and a reminder the
// service completes reads as done in todoman. Every program runs with HOME
// and its XDG folders inside a fresh temporary folder.

#include "platform/linux/IcsCalendarStore.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "widgets/live/CalendarService.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Gives each test its own folder tree with configurations that point both programs at the same
// calendars. The test body then works through runPeer(), so nothing is read from or written to the
// real home folder's configuration.
class CalendarPeersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
        m_todo = QStandardPaths::findExecutable(QStringLiteral("todoman"));
        // The program is looked up under a second command name as well, since either may be the
        // one installed.
        if (m_todo.isEmpty())
            m_todo = QStandardPaths::findExecutable(QStringLiteral("todo"));
        // GTEST_SKIP leaves SetUp here and the test body is not run, so the empty program paths
        // are never used.
        if (m_khal.isEmpty() || m_todo.isEmpty())
            GTEST_SKIP() << "khal and todoman are not installed (apt-get install khal todoman)";
        ASSERT_TRUE(m_root.isValid());
        m_calendars = m_root.filePath(QStringLiteral("Calendars"));
        for (const char* folder : {"Calendars/personal", "Calendars/tasks", "config/khal", "config/todoman", "data",
                                   "cache"})
            ASSERT_TRUE(QDir().mkpath(m_root.filePath(QString::fromLatin1(folder))));
        // arg() replaces %1 alone; the %H, %M and %Y codes have no digit after the sign and reach
        // khal unchanged. Both time zones are UTC, so the 10:00 given later is 10:00 UTC in the
        // written event.
        writeConfig(QStringLiteral("config/khal/config"),
                    QStringLiteral("[calendars]\n[[personal]]\npath = %1/personal\ntype = calendar\n"
                                   "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                                   "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                                   "longdatetimeformat = %Y-%m-%d %H:%M\nlocal_timezone = UTC\n"
                                   "default_timezone = UTC\n[default]\ndefault_calendar = personal\n")
                        .arg(m_calendars));
        // The pattern takes every folder under Calendars as a list, so "tasks" can be named as the
        // default. khal is given the personal folder alone.
        writeConfig(QStringLiteral("config/todoman/config.py"),
                    QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                                   "default_list = \"tasks\"\n")
                        .arg(m_calendars));
    }

    // A failed ASSERT leaves just this helper, not SetUp, but gtest records it as fatal and does
    // not run the test body. The file is closed, and its text written out, when it goes out of
    // scope, before any program reads it.
    void writeConfig(const QString& relative, const QString& text)
    {
        QFile file(m_root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // Runs a peer with its home and XDG folders in the temporary folder.
    QByteArray runPeer(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        // Starts from the real environment so that PATH and the like still work, then overrides
        // what decides where the programs read and write.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_root.path());
        process.start(program, arguments);
        // Closes standard input, so a program that asks a question meets the end of input instead
        // of waiting for the whole timeout.
        process.closeWriteChannel();
        // Waits up to 60 s. After kill() the second wait collects the process, so the QProcess is
        // not destroyed while its program still runs.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        // A killed program does not count as a normal exit, so a timeout fails here. These are
        // EXPECTs because the ASSERT macros need a function that returns void.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    // Removed with its contents when the fixture is destroyed, and gtest builds a new fixture for
    // each test.
    QTemporaryDir m_root;
    QString m_calendars;
    QString m_khal;
    QString m_todo;
};

TEST_F(CalendarPeersTest, ItemsThePeersWriteAreListedAndACompletionReadsAsDone)
{
    // Tomorrow keeps the event ahead of now at any hour of the run. The date is taken in UTC to
    // match the time zone both programs are given.
    const QDate tomorrow = QDateTime::currentDateTimeUtc().date().addDays(1);
    const QString day = tomorrow.toString(QStringLiteral("yyyy-MM-dd"));
    runPeer(m_khal, {QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("personal"), day,
                     QStringLiteral("10:00"), QStringLiteral("11:00"), QStringLiteral("Peer event")});
    // The due value is a bare day, which is what the check for a missing hour further down depends
    // on.
    runPeer(m_todo, {QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("tasks"), QStringLiteral("--due"), day,
                     QStringLiteral("Peer todo")});

    // Reads the same folder the two programs have just written to, so the files are the only link
    // between them and the service.
    auto store = std::make_shared<IcsCalendarStore>(m_calendars);
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    CalendarService service(handoff, notifications, store);
    service.refresh();
    // The refresh finishes later, so its results are read once it is no longer in flight. The wait
    // is limited to 15 s and fails the test if that passes.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service.refreshInFlight(); }, 15000));
    EXPECT_TRUE(service.storeProblems().isEmpty()) << service.storeProblems().join(QLatin1Char('\n')).toStdString();

    // The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(service.upcomingEvents().size(), 1);
    const CalendarEventSnapshot event = service.upcomingEvents().front();
    EXPECT_EQ(event.title, std::optional<QString>(QStringLiteral("Peer event")));
    // Compared as UTC moments, so the check holds whatever time zone the test itself runs in.
    EXPECT_EQ(event.startDate, QDateTime(tomorrow, QTime(10, 0), QTimeZone::utc()));
    EXPECT_EQ(event.endDate, QDateTime(tomorrow, QTime(11, 0), QTimeZone::utc()));
    ASSERT_TRUE(service.next().has_value());
    EXPECT_EQ(service.calendarStatus(), QStringLiteral("Calendar connected"));

    ASSERT_EQ(service.reminders().size(), 1);
    const ReminderSnapshot reminder = service.reminders().front();
    EXPECT_EQ(reminder.title, std::optional<QString>(QStringLiteral("Peer todo")));
    ASSERT_TRUE(reminder.dueDateComponents.has_value());
    EXPECT_EQ(reminder.dueDateComponents->day, std::optional<int>(tomorrow.day()));
    EXPECT_FALSE(reminder.dueDateComponents->hour.has_value()); // a day alone

    service.complete(reminder);
    // Completing also takes effect later; the reminder leaving the list is the sign that the
    // service has dealt with it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.reminders().isEmpty(); }, 15000));
    EXPECT_EQ(service.reminderStatus(), QStringLiteral("All caught up"));

    // ANY is needed because the plain listing leaves out finished items. This call shows that the
    // to-do still exists and is marked as done, so completing it did not simply delete it.
    const QJsonDocument listed = QJsonDocument::fromJson(
        runPeer(m_todo, {QStringLiteral("--porcelain"), QStringLiteral("list"), QStringLiteral("--status"),
                         QStringLiteral("ANY")}));
    ASSERT_TRUE(listed.isArray());
    ASSERT_EQ(listed.array().size(), 1);
    const QJsonObject todo = listed.array().first().toObject();
    EXPECT_EQ(todo.value(QStringLiteral("summary")).toString(), QStringLiteral("Peer todo"));
    EXPECT_TRUE(todo.value(QStringLiteral("completed")).toBool());
    // Still open in todoman's own plain listing? It must not be.
    const QByteArray open = runPeer(m_todo, {QStringLiteral("--porcelain"), QStringLiteral("list")});
    // Together with the listing above this separates done from open: one item in total, none of
    // them open.
    EXPECT_EQ(QJsonDocument::fromJson(open).array().size(), 0);
}

} // namespace
