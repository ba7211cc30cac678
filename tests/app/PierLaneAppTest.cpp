#include "app/PierLaneApp.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

const QString exe = QStringLiteral("/usr/bin/pierlane");

QStringList args(std::initializer_list<const char*> rest)
{
    QStringList list{exe};
    for (const char* item : rest)
        list.append(QString::fromUtf8(item));
    return list;
}

LaunchRequest at(LaunchMode mode, const QString& path = {})
{
    LaunchRequest request;
    request.mode = mode;
    if (!path.isNull())
        request.location = QUrl::fromLocalFile(path);
    return request;
}

LaunchRequest watchdog(const QString& path, const QString& token, qint32 pid)
{
    LaunchRequest request = at(LaunchMode::dockWatchdog, path);
    request.token = token;
    request.pid = pid;
    return request;
}

} // namespace

TEST(PierLaneApp, DispatchTable)
{
    struct Case {
        const char* name;
        QStringList arguments;
        LaunchRequest expected;
    };
    const LaunchRequest normal;
    const QString cwd = QDir::currentPath();
    const std::vector<Case> cases = {
        {"nothing but the executable", args({}), normal},
        {"an empty list", QStringList{}, normal},
        {"an unknown argument alone", args({"--frobnicate"}), normal},
        {"export without its folder", args({"--export-widgets"}), normal},
        {"export with its folder", args({"--export-widgets", "/tmp/out"}),
         at(LaunchMode::exportWidgets, QStringLiteral("/tmp/out"))},
        {"the first occurrence of a flag counts", args({"--stress-dock", "/a.json", "--stress-dock", "/b.json"}),
         at(LaunchMode::stressDock, QStringLiteral("/a.json"))},
        {"a first occurrence at the end hides a later one",
         args({"--stress-settings", "/s.json", "--stress-dock"}),
         at(LaunchMode::stressSettings, QStringLiteral("/s.json"))},
        {"dock probe before notch probe", args({"--stress-notch", "/n.json", "--stress-dock", "/d.json"}),
         at(LaunchMode::stressDock, QStringLiteral("/d.json"))},
        {"dock probe before notch probe, other order", args({"--stress-dock", "/d.json", "--stress-notch", "/n.json"}),
         at(LaunchMode::stressDock, QStringLiteral("/d.json"))},
        {"a relative value resolves against the working directory", args({"--capture-dock", "shots/../dock.png"}),
         at(LaunchMode::captureDock, cwd + QStringLiteral("/shots/../dock.png"))},
        {"a flag at element 0 takes element 1", QStringList{QStringLiteral("--render-current-dock"),
                                                            QStringLiteral("/r")},
         at(LaunchMode::renderCurrentDock, QStringLiteral("/r"))},
        {"script render comes first", args({"--export-widgets", "/w", "--render-script-reader", "/s"}),
         at(LaunchMode::renderScriptReader, QStringLiteral("/s"))},
        {"watchdog with its three values", args({"--dock-watchdog", "/rec.plist", "tok en", "4242"}),
         watchdog(QStringLiteral("/rec.plist"), QStringLiteral("tok en"), 4242)},
        {"watchdog pid with a sign", args({"--dock-watchdog", "/rec", "t", "-7"}),
         watchdog(QStringLiteral("/rec"), QStringLiteral("t"), -7)},
        {"watchdog pid with a trailing letter", args({"--dock-watchdog", "/rec", "t", "123a"}), normal},
        {"watchdog pid with a space", args({"--dock-watchdog", "/rec", "t", " 123"}), normal},
        {"watchdog pid beyond 32 bits", args({"--dock-watchdog", "/rec", "t", "2147483648"}), normal},
        {"watchdog with too few values", args({"--dock-watchdog", "/rec", "123"}), normal},
        {"a bad watchdog falls through to later rows", args({"--dock-watchdog", "/rec", "t", "x", "--diagnostics"}),
         at(LaunchMode::diagnostics)},
        {"clipboard snapshot child", args({"--clipboard-manager-snapshot", "7"}), at(LaunchMode::clipboardHelper)},
        {"clipboard resolve child", args({"--clipboard-manager-resolve", "7"}), at(LaunchMode::clipboardHelper)},
        {"clipboard preview with options", args({"--preview-clipboard", "--x", "y"}),
         at(LaunchMode::clipboardHelper)},
        {"clipboard snapshot at element 2", args({"--trace-dock", "--clipboard-manager-snapshot", "7"}), normal},
        {"clipboard snapshot with one more argument", args({"--clipboard-manager-snapshot", "7", "8"}),
         at(LaunchMode::clipboardHelper)},
        {"clipboard snapshot without a count", args({"--clipboard-manager-snapshot"}), at(LaunchMode::clipboardHelper)},
        {"clipboard snapshot misplaced goes on to later checks",
         args({"--glass-probe", "--clipboard-manager-snapshot", "7"}), at(LaunchMode::glassProbe)},
        {"glass probe before diagnostics", args({"--diagnostics", "--glass-probe"}), at(LaunchMode::glassProbe)},
        {"glass diagnostics before glass probe", args({"--glass-probe", "--glass-diagnostics"}),
         at(LaunchMode::glassDiagnostics)},
        {"connector before capture", args({"--capture-dock", "/c.png", "--connect-github-cli"}),
         at(LaunchMode::connectGitHubCli)},
        {"permission diagnostics", args({"--permission-diagnostics"}), at(LaunchMode::permissionDiagnostics)},
        {"diagnostics in another letter case", args({"--Diagnostics"}), normal},
        {"diagnostics with an appended value", args({"--diagnostics=yes"}), normal},
        {"preview before render of the tools", args({"--render-native-tools", "/r", "--preview-native-tools", "/p"}),
         at(LaunchMode::previewNativeTools, QStringLiteral("/p"))},
        {"render of the tools", args({"--render-native-tools", "/r"}),
         at(LaunchMode::renderNativeTools, QStringLiteral("/r"))},
        {"the tools preview without its folder is not entered", args({"--preview-native-tools"}), normal},
        {"no = form", args({"--stress-dock=/d.json"}), normal},
        {"comparison is case-sensitive", args({"--Diagnostics"}), normal},
        {"launch flags are left to the application", args({"--show-welcome", "--trace-dock"}), normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchRequest got = PierLaneApp::dispatch(c.arguments);
        EXPECT_EQ(static_cast<int>(got.mode), static_cast<int>(c.expected.mode));
        EXPECT_EQ(got.location, c.expected.location) << got.location.toString().toStdString();
        EXPECT_EQ(got.token, c.expected.token);
        EXPECT_EQ(got.pid, c.expected.pid);
    }
}
