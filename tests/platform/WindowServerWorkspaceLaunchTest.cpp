// A program opened from its desktop entry starts in the folder the desktop
// would start it in: the entry's Path when that folder exists, else the
// user's home; never the folder PierLane itself runs in. The program here is
// real: a script that writes the folder it was started in to a file.
#include "platform/WindowServerWorkspace.h"

#include "platform/memory/MemoryWindowServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::ScopedWorkingFolder;
using pierlane::testsupport::waitUntil;

namespace {

// Gives an empty string both for a file that is not there yet and for one still empty, so callers
// can poll it until the script has written. Trimming removes the newline that pwd adds.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

} // namespace

// This process works in one folder, HOME names a second and the entry may name a third. All are
// distinct, so the path the script reports tells which rule chose its folder.
TEST(WindowServerWorkspaceLaunchTest, AProgramStartsInItsEntrysFolderOrHomeNeverInOurs)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString ours = root.filePath(QStringLiteral("ours"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString entryFolder = root.filePath(QStringLiteral("project"));
    const QString entries = root.filePath(QStringLiteral("applications"));
    // The subfolder "project" inside our own folder matters for the last case: a relative Path
    // read against our working folder would find it, and the program would start there instead of
    // at home.
    for (const QString& folder : {ours, home, entryFolder, entries, ours + QStringLiteral("/project")})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString script = root.filePath(QStringLiteral("where"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\npwd > \"$1\"\n");
        // The script must be closed before it is run, as Linux refuses to execute a file that is
        // still open for writing.
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // HOME and the working folder are changed before any program starts, so both the fallback and
    // the folder to be avoided lie inside the temporary root.
    const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home));
    const ScopedWorkingFolder working(ours);
    ASSERT_TRUE(working.entered());

    struct Case {
        const char* name;
        QString pathLine;
        QString expected;
    };
    // Each path line is either empty or complete with its newline, since it is appended as it is
    // to the end of the entry's text.
    const std::vector<Case> cases{
        {"the entry names its folder", QStringLiteral("Path=") + entryFolder + QLatin1Char('\n'), entryFolder},
        {"the entry names none", QString(), home},
        {"the entry's folder is gone",
         QStringLiteral("Path=") + root.filePath(QStringLiteral("gone")) + QLatin1Char('\n'), home},
        {"a relative folder is not read against ours", QStringLiteral("Path=project\n"), home},
    };

    MemoryWindowServer server;
    WindowServerWorkspace::Environment environment;
    // Only the launcher is taken from the system, so that real processes start while the windows
    // stay in memory.
    environment.launcher = WindowServerWorkspace::systemEnvironment().launcher;
    WindowServerWorkspace workspace(&server, std::move(environment));
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index is used here and advanced on the next line, so case 0 gets pwd-0 and
        // where0.desktop. Separate output files keep one case from passing on what an earlier one
        // wrote.
        const QString output = root.filePath(QStringLiteral("pwd-%1").arg(index));
        const QString entry = QDir(entries).filePath(QStringLiteral("where%1.desktop").arg(index++));
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((QStringLiteral("[Desktop Entry]\nType=Application\nName=Where\nExec=") + script + QLatin1Char(' ')
                    + output + QLatin1Char('\n') + c.pathLine)
                       .toLocal8Bit());
        file.close();

        // The outer optional tells whether the callback has run, the inner one holds the error. An
        // empty inner value means success.
        std::optional<std::optional<QString>> answer;
        workspace.openApplication(entry, {}, [&](const std::optional<QString>& error) { answer = error; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_FALSE(*answer) << answer->value_or(QString()).toStdString();
        // A successful answer means the program was started, not that it has finished. The shell
        // also creates the output file before pwd writes to it, so the wait is for content and not
        // for existence.
        ASSERT_TRUE(waitUntil([&] { return !readAll(output).isEmpty(); }));
        EXPECT_EQ(readAll(output).toStdString(), c.expected.toStdString());
    }
}

// The environment's launcher keeps each program it starts until the program
// ends: then the program is reaped (no zombie is left behind) and its end is
// reported, however many launchers the workspaces hold.
TEST(WindowServerWorkspaceLaunchTest, EachLauncherReapsTheProgramsItStartedWhenTheyEnd)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const WindowServerWorkspace::Launcher first = WindowServerWorkspace::systemEnvironment().launcher;
    const WindowServerWorkspace::Launcher second = WindowServerWorkspace::systemEnvironment().launcher;
    int ended = 0;
    std::vector<qint64> pids;
    // The first launcher starts two programs with another launcher's in between, so ends must be
    // tracked for each program and not just for the latest.
    for (const WindowServerWorkspace::Launcher& launcher : {first, second, first}) {
        QString error;
        const std::optional<qint64> pid =
            launcher(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, root.path(),
                     [&ended] { ++ended; }, &error);
        ASSERT_TRUE(pid.has_value()) << error.toStdString();
        pids.push_back(*pid);
    }
    // The count must reach three, one call for each program, although all of them share the same
    // counter.
    ASSERT_TRUE(waitUntil([&] { return ended == 3; }));
    for (const qint64 pid : pids) {
        SCOPED_TRACE(pid);
        // A process that has ended keeps its folder under /proc until its parent collects the exit
        // status. The folder's disappearance is therefore the sign that it was reaped.
        EXPECT_TRUE(waitUntil([pid] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }))
            << "the ended program is reaped";
    }
}
