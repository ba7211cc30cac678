// Grouping windows into running applications: by process, by installed
// application (window class, then the process's program), by class for
// windows that name no process, and the names the applications get.
#include "platform/AppGrouping.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The instance name is the class in lower case, so "XTerm" gives the pair "xterm" and "XTerm".
// With the default empty machine a pid is expected to count as local, as in the cases that pass no
// machine.
ServerWindow groupingWindow(quint32 id, std::optional<qint64> pid, const QString& wmClass, const QString& title = {},
                    const QString& machine = {})
{
    ServerWindow result;
    result.id = id;
    result.pid = pid;
    result.wmClassInstance = wmClass.toLower();
    result.wmClass = wmClass;
    result.title = title;
    result.clientMachine = machine;
    return result;
}

// One application the grouping should return. A pid of nullopt means that no local process stands
// behind it.
struct ExpectedApp {
    QString name;
    std::optional<qint64> pid;
    QString entryId; // empty: no entry
    // Compared as a list, so the order of the windows counts as well as their membership.
    QList<quint32> windowIds;
};

struct Case {
    const char* what;
    QList<ServerWindow> windows;
    QList<ExpectedApp> expected;
    // The processes whose programs the grouping may read.
    QList<qint64> programsRead;
};

class AppGroupingTest : public ::testing::Test {
protected:
    // Writes one entry for each way of matching: term by StartupWMClass, the editor by its
    // desktop-file id, and the player by the program in its Exec line. The count at the end stops
    // the test here if an entry was not read, instead of letting it show up later as a wrong
    // grouping.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString folder = m_dir.filePath(QStringLiteral("applications"));
        ASSERT_TRUE(QDir().mkpath(folder));
        write(folder, "term.desktop", "Name=Terminal\nExec=xterm\nStartupWMClass=XTerm\n");
        write(folder, "org.example.Editor.desktop", "Name=Editor\nExec=editor-bin %F\n");
        write(folder, "player.desktop", "Name=Player\nExec=/opt/player/player-app %U\n");
        m_index = DesktopEntryIndex::scan({folder}, QStringLiteral("C"));
        ASSERT_EQ(m_index.entries().size(), 3u);
    }

    // ASSERT_TRUE needs a function returning void and leaves only this function, so SetUp carries
    // on after a failed write until its own count check. The file is flushed and closed when it
    // goes out of scope, before the scan reads the folder.
    static void write(const QString& folder, const char* name, const QByteArray& body)
    {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + body);
    }

    QTemporaryDir m_dir;
    DesktopEntryIndex m_index;
};

TEST_F(AppGroupingTest, GroupsWindowsIntoApplications)
{
    const QString here = QStringLiteral("here");
    // Each case lists its applications in the order in which their first windows appear. In the
    // case with pids 10 and 20 around a window without a process, window 2 has class XTerm and no
    // pid, and window 3 has the same class and pid 20: both match term.desktop, so they form one
    // application {2, 3} that takes pid 20 from the later window. In the last case pid 60 occurs
    // on two machines: the windows from "elsewhere" lose the pid and join by class, while the
    // local one keeps it.
    const std::vector<Case> cases = {
        {"one process, a second window of another class joins it",
         {groupingWindow(1, 10, "XTerm", "shell"), groupingWindow(2, 10, "Popup", "dialog")},
         {{"Terminal", 10, "term.desktop", {1, 2}}},
         {}},
        {"StartupWMClass ignores case; two processes of one entry are one application",
         {groupingWindow(1, 10, "xterm"), groupingWindow(2, 20, "XTerm")},
         {{"Terminal", 10, "term.desktop", {1, 2}}},
         {}},
        {"the class matches the desktop-file id; the entry of a later window of the process counts",
         {groupingWindow(1, 30, "", "untitled"), groupingWindow(2, 30, "org.example.Editor")},
         {{"Editor", 30, "org.example.Editor.desktop", {1, 2}}},
         {}},
        {"the process's program, any of its names",
         {groupingWindow(1, 40, "Unknown"), groupingWindow(2, 50, "Other", "other title")},
         {{"Player", 40, "player.desktop", {1}}, {"Other", 50, "", {2}}},
         {40, 50}},
        {"no entry and no class: the title names it",
         {groupingWindow(1, 60, "", "a title")},
         {{"a title", 60, "", {1}}},
         {60}},
        {"windows without a process go together by class, else alone",
         {groupingWindow(1, std::nullopt, "Tool", "a"), groupingWindow(2, std::nullopt, "Thing", "b"),
          groupingWindow(3, std::nullopt, "Tool", "c"), groupingWindow(4, std::nullopt, "", "d"), groupingWindow(5, std::nullopt, "", "e")},
         {{"Tool", std::nullopt, "", {1, 3}},
          {"Thing", std::nullopt, "", {2}},
          {"d", std::nullopt, "", {4}},
          {"e", std::nullopt, "", {5}}},
         {}},
        {"a window without a process still finds its entry by class",
         {groupingWindow(1, 10, "Unknown", "u"), groupingWindow(2, std::nullopt, "XTerm"), groupingWindow(3, 20, "XTerm")},
         {{"Unknown", 10, "", {1}}, {"Terminal", 20, "term.desktop", {2, 3}}},
         {10}},
        {"a pid of another machine is no local process",
         {groupingWindow(1, 60, "Remote", "r", "elsewhere"), groupingWindow(2, 60, "Local", "l", here),
          groupingWindow(3, 60, "Remote", "r2", "elsewhere")},
         {{"Remote", std::nullopt, "", {1, 3}}, {"Local", 60, "", {2}}},
         {60}},
    };
    // Pid 40 has class "Unknown", which matches no entry, and its first program is an interpreter;
    // the second, /opt/player/player-app, equals the player's Exec program and gives "Player". The
    // program of pid 50 matches nothing, so that application falls back to its class, "Other".
    // Pids left out, such as 10 and 60, yield an empty list.
    const QMap<qint64, QStringList> programs = {
        {40, {QStringLiteral("/usr/bin/python3"), QStringLiteral("/opt/player/player-app")}},
        {50, {QStringLiteral("/usr/bin/other")}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QList<qint64> read;
        // Records each call, so the comparison below also fails if a program is read although a
        // window class has already found the entry, or if the reads come in another order.
        const ProcessPrograms reader = [&](qint64 pid) {
            read.append(pid);
            return programs.value(pid);
        };
        const QList<RunningApplication> apps = AppGrouping::group(test.windows, m_index, reader, here);
        EXPECT_EQ(read, test.programsRead);
        // Fatal, because the loop indexes test.expected by the position in apps.
        ASSERT_EQ(apps.size(), test.expected.size());
        for (qsizetype i = 0; i < apps.size(); ++i) {
            const ExpectedApp& expected = test.expected[i];
            EXPECT_EQ(apps[i].name, expected.name);
            EXPECT_EQ(apps[i].pid, expected.pid);
            // An application without an entry is compared as an empty id, which is how ExpectedApp
            // writes it.
            EXPECT_EQ(apps[i].entry ? apps[i].entry->id : QString(), expected.entryId);
            QList<quint32> ids;
            for (const ServerWindow& window : apps[i].windows)
                ids.append(window.id);
            EXPECT_EQ(ids, expected.windowIds);
        }
    }
}

TEST(ProcessPrograms, NamesThisProcessAndNothingForANonProcess)
{
    const QStringList own = processPrograms(QCoreApplication::applicationPid());
    ASSERT_FALSE(own.isEmpty());
    // Both paths are resolved first, so a symbolic link on the way to the test program does not
    // make them differ.
    EXPECT_EQ(QFileInfo(own.first()).canonicalFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_TRUE(processPrograms(0).isEmpty());
    EXPECT_TRUE(processPrograms(-1).isEmpty());
}

} // namespace
