// What the launch reads beside the main thread: the installed applications
// are read once, and that one reading serves both the default terminal's
// answer and the workspace's first grouping of the running applications.

#include "app/LaunchPreparation.h"

#include "platform/SessionBusAddress.h"
#include "platform/WindowServerWorkspace.h"
#include "platform/linux/XdgDefaultApplications.h"
#include "platform/memory/MemoryWindowServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

using namespace pierlane;

namespace {

void writeTreeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

TEST(LaunchPreparationTest, OneReadingOfTheInstalledApplicationsServesTheTerminalAndTheWorkspace)
{
    // This test's process has no bus of its own: the preparation's bus
    // thread must find none rather than start one.
    const QByteArray savedBus = qgetenv(SessionBusAddress::variable);
    if (savedBus.isEmpty())
        qputenv(SessionBusAddress::variable, SessionBusAddress::noBus);

    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    QDir root(tree.path());
    for (const char* folder : {"installed", "empty", "bin", "config"})
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
    writeTreeFile(tree.filePath(QStringLiteral("bin/xterm")), "#!/bin/sh\n", true);
    ASSERT_TRUE(QFile::link(tree.filePath(QStringLiteral("bin/xterm")), tree.filePath(QStringLiteral("terminal"))));
    const QString terminalEntry = tree.filePath(QStringLiteral("installed/debian-xterm.desktop"));
    writeTreeFile(terminalEntry, "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\nStartupWMClass=XTerm\n"
                             "Categories=System;TerminalEmulator;\n");

    std::atomic<int> scans = 0;
    {
        LaunchPreparation::Sources sources;
        sources.scanEntries = [&scans, folder = tree.filePath(QStringLiteral("installed"))] {
            ++scans;
            return DesktopEntryIndex::scan({folder});
        };
        // The default applications' own folders hold no entry: the terminal
        // can only come from the reading handed over.
        sources.defaultApplications = [&tree](std::function<DesktopEntryIndex()> installed) {
            XdgDefaultApplications::Environment environment;
            environment.configHome = tree.filePath(QStringLiteral("config"));
            environment.applicationFolders = {tree.filePath(QStringLiteral("empty"))};
            environment.terminalAlternative = tree.filePath(QStringLiteral("terminal"));
            environment.searchPath = {tree.filePath(QStringLiteral("bin"))};
            environment.installedEntries = std::move(installed);
            auto applications = std::make_unique<XdgDefaultApplications>(std::move(environment));
            applications->resolveAhead();
            return std::unique_ptr<DefaultApplications>(std::move(applications));
        };
        LaunchPreparation preparation(std::move(sources));

        const std::unique_ptr<DefaultApplications> applications = preparation.takeDefaultApplications();
        ASSERT_NE(applications, nullptr);
        EXPECT_EQ(applications->entryPath(DefaultApplicationRole::terminal), terminalEntry);

        MemoryWindowServer server;
        ServerWindow window;
        window.id = 1;
        window.pid = 4242;
        window.wmClassInstance = QStringLiteral("xterm");
        window.wmClass = QStringLiteral("XTerm");
        window.title = QStringLiteral("shell");
        server.setWindows({window});
        WindowServerWorkspace::Environment environment =
            WindowServerWorkspace::systemEnvironment(preparation.installedApplications());
        environment.watchedFolders.clear();
        const WindowServerWorkspace workspace(&server, std::move(environment));
        ASSERT_EQ(workspace.runningApplications().size(), 1);
        EXPECT_EQ(workspace.runningApplications().first()->bundleURL(), QUrl::fromLocalFile(terminalEntry));
    }
    EXPECT_EQ(scans.load(), 1) << "one reading for the terminal and the workspace";

    if (savedBus.isEmpty())
        qunsetenv(SessionBusAddress::variable);
}

// The variables the launch sets (the dock's picture transport, the text
// recogniser's thread limit, which its backend sets as it is built after
// these threads started) are set before the preparation's threads start:
// the bus reads the environment through the C library's getenv, which a
// variable added meanwhile can crash. The default applications' reading,
// which starts a thread of its own, is the last of them to start.
TEST(LaunchPreparationTest, TheEnvironmentIsSettledBeforeThePreparationsThreadsStart)
{
    const QByteArray savedBus = qgetenv(SessionBusAddress::variable);
    if (savedBus.isEmpty())
        qputenv(SessionBusAddress::variable, SessionBusAddress::noBus);
    const std::pair<const char*, std::string> settled[] = {{"QT_XCB_NO_MITSHM", "1"}, {"OMP_THREAD_LIMIT", "1"}};
    std::map<std::string, std::optional<QByteArray>> saved;
    for (const auto& [variable, value] : settled) {
        saved[variable] = qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt;
        qunsetenv(variable);
    }

    std::map<std::string, std::string> seenByTheReading;
    {
        LaunchPreparation::Sources sources;
        sources.scanEntries = [] { return DesktopEntryIndex(); };
        sources.defaultApplications = [&](std::function<DesktopEntryIndex()>) -> std::unique_ptr<DefaultApplications> {
            for (const auto& [variable, value] : settled) {
                const char* now = std::getenv(variable);
                seenByTheReading[variable] = now ? std::string(now) : std::string("(unset)");
            }
            return nullptr;
        };
        LaunchPreparation preparation(std::move(sources));
        (void)preparation.takeDefaultApplications();
    }
    for (const auto& [variable, value] : settled)
        EXPECT_EQ(seenByTheReading[variable], value) << variable;

    for (const auto& [variable, value] : saved) {
        if (value)
            qputenv(variable.c_str(), *value);
        else
            qunsetenv(variable.c_str());
    }
    if (savedBus.isEmpty())
        qunsetenv(SessionBusAddress::variable);
}
