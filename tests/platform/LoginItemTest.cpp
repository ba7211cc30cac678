// The login item as an XDG autostart entry, in private folders: the entry it
// writes must pass desktop-file-validate (run as a real child process) and
// must name the executable so that a desktop launches that very file.
#include "platform/linux/AutostartLoginItem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// A stand-in executable at `folder`/pierlane; started, it writes the path it
// was started as to the file named by $PIERLANE_LAUNCH_MARKER.
QString makeExecutable(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("pierlane"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$PIERLANE_LAUNCH_MARKER\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QByteArray readLoginFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeLoginFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// desktop-file-validate's verdict: empty when the file is valid, else its
// complaints.
QString validationProblems(const QString& path)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral("desktop-file-validate"), {path});
    if (!validator.waitForFinished(20000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString output = QString::fromUtf8(validator.readAll()).trimmed();
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("desktop-file-validate failed") : output;
    return output; // warnings and hints count as problems too
}

// Starts the entry as a desktop does (GLib's launcher, `gio launch`) and
// answers the path the stand-in executable was started as.
QString launchedPath(const QString& entryPath, const QString& marker)
{
    QFile::remove(marker);
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PIERLANE_LAUNCH_MARKER"), marker);
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryPath});
    if (!launcher.waitForFinished(20000) || launcher.exitCode() != 0)
        return QStringLiteral("gio launch failed");
    pierlane::testsupport::waitUntil([&] { return QFile::exists(marker) && QFileInfo(marker).size() > 0; }, 10000);
    return QString::fromUtf8(readLoginFile(marker));
}

TEST(AutostartLoginItem, LivesInTheAutostartFolderOfTheConfigurationHome)
{
    AutostartLoginItem item;
    EXPECT_EQ(item.entryPath(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/pierlane.desktop"));
    EXPECT_EQ(item.executablePath(), QCoreApplication::applicationFilePath());
}

TEST(AutostartLoginItem, RegisterWritesAValidEntryAndUnregisterRemovesIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString executable = makeExecutable(root.filePath(QStringLiteral("bin")));
    // The autostart folder does not exist yet: registering creates it.
    AutostartLoginItem item(executable, root.filePath(QStringLiteral("config/autostart")));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    const QByteArray entry = readLoginFile(item.entryPath());
    EXPECT_TRUE(entry.contains("\nType=Application\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nName=PierLane\n"));
    EXPECT_TRUE(entry.contains("\nExec=" + executable.toUtf8() + "\n"));
    EXPECT_TRUE(entry.contains("\nX-GNOME-Autostart-enabled=true\n"));
    EXPECT_EQ(validationProblems(item.entryPath()), QString());
    // Only the entry is left in the folder: no temporary file behind.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("config/autostart"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("pierlane.desktop")});

    // Registering again keeps it enabled.
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);

    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    // Nothing to remove is no failure.
    EXPECT_EQ(item.unregisterItem(), std::nullopt);
}

TEST(AutostartLoginItem, AnEntryThatIsSwitchedOffOrNotOursIsNotEnabledAndRegisteringReplacesIt)
{
    QTemporaryDir root;
    const QString executable = makeExecutable(root.filePath(QStringLiteral("bin")));
    AutostartLoginItem item(executable, root.filePath(QStringLiteral("autostart")));
    const QByteArray ours = AutostartLoginItem::entryText(executable);

    struct Case {
        const char* name;
        QByteArray text;
    };
    const std::vector<Case> cases{
        {"hidden by the session settings", ours + "Hidden=true\n"},
        {"switched off by the session settings",
         QByteArray(ours).replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false")},
        {"another executable", AutostartLoginItem::entryText(QStringLiteral("/opt/elsewhere/pierlane"))},
        {"no desktop entry group", "[Something Else]\nExec=" + executable.toUtf8() + "\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLoginFile(item.entryPath(), c.text);
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
        EXPECT_EQ(item.registerItem(), std::nullopt);
        EXPECT_EQ(item.status(), LoginItemStatus::enabled);
        EXPECT_EQ(readLoginFile(item.entryPath()), ours);
    }
    // The same entry with its keys in another order and spaces around '='
    // is still ours.
    writeLoginFile(item.entryPath(), "# written by hand\n[Desktop Entry]\nExec = " + AutostartLoginItem::execValue(executable).toUtf8()
                                    + "\nName=PierLane\nType=Application\n");
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST(AutostartLoginItem, AMissingExecutableIsNotFoundAndCannotBeRegistered)
{
    QTemporaryDir root;
    const QString missing = root.filePath(QStringLiteral("bin/pierlane"));
    AutostartLoginItem item(missing, root.filePath(QStringLiteral("autostart")));
    EXPECT_EQ(item.status(), LoginItemStatus::notFound);
    const std::optional<QString> failure = item.registerItem();
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(missing)) << failure->toStdString();
    EXPECT_FALSE(QFile::exists(item.entryPath()));
}

TEST(AutostartLoginItem, AnAutostartFolderThatCannotBeMadeIsReported)
{
    QTemporaryDir root;
    const QString executable = makeExecutable(root.filePath(QStringLiteral("bin")));
    writeLoginFile(root.filePath(QStringLiteral("blocker")), "a file where the folder should be");
    AutostartLoginItem item(executable, root.filePath(QStringLiteral("blocker/autostart")));
    EXPECT_TRUE(item.registerItem().has_value());
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

TEST(AutostartLoginItem, ExecutablePathsAreQuotedAndEscapedAsDesktopEntriesRequire)
{
    struct Case {
        QString folder;   // under the temporary root
        QString expected; // the Exec value, with <root> for the root's path
        // GLib looks the program up before it expands "%%", so it cannot
        // start a path with '%' in it, however it is written.
        bool glibCanLaunch = true;
    };
    // Inside quotes '"', '`', '$' and '\' take a backslash; the value's own
    // escapes then double every backslash; '%' is doubled everywhere.
    const std::vector<Case> cases{
        {QStringLiteral("plain"), QStringLiteral("<root>/plain/pierlane")},
        {QStringLiteral("with space"), QStringLiteral("\"<root>/with space/pierlane\"")},
        {QStringLiteral("dollar$sign"), QStringLiteral("\"<root>/dollar\\\\$sign/pierlane\"")},
        {QStringLiteral("quote\"mark"), QStringLiteral("\"<root>/quote\\\\\"mark/pierlane\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("\"<root>/back\\\\\\\\slash/pierlane\"")},
        {QStringLiteral("percent%sign"), QStringLiteral("<root>/percent%%sign/pierlane"), false},
        {QStringLiteral("semi;colon"), QStringLiteral("\"<root>/semi;colon/pierlane\"")},
    };
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_FALSE(root.path().contains(QLatin1Char(' '))); // the root itself needs no quoting
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString executable = makeExecutable(root.filePath(c.folder));
        ASSERT_FALSE(executable.isEmpty());
        QString expected = c.expected;
        expected.replace(QStringLiteral("<root>"), root.path());
        EXPECT_EQ(AutostartLoginItem::execValue(executable), expected);

        AutostartLoginItem item(executable, root.filePath(QStringLiteral("autostart")));
        ASSERT_EQ(item.registerItem(), std::nullopt);
        EXPECT_EQ(item.status(), LoginItemStatus::enabled);
        EXPECT_EQ(validationProblems(item.entryPath()), QString());
        // A desktop starts exactly this file from the entry.
        if (c.glibCanLaunch) {
            EXPECT_EQ(launchedPath(item.entryPath(), root.filePath(QStringLiteral("launched"))), executable);
        }
    }
}

} // namespace
