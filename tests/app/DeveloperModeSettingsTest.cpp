/*
 * Checks that developer harness modes can't touch a user's saved settings. UserHome builds a
 * temporary home with known files, and the tests compare those files byte for byte after something
 * has been saved. One test opens the DeveloperModeSettings scope in this process, where it
 * redirects the XDG folders through the environment; another runs the real executable as a child
 * with its environment pointed at the same kind of home. A table fixes which launch modes need the
 * scope at all.
 */
#include "app/DeveloperModeSettings.h"

#include "platform/DataFolder.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// A file that can't be opened gives a marker text instead of empty bytes, so a deleted file
// doesn't pass for an unchanged one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first, because QFile::open doesn't. It returns void because
// ASSERT_TRUE can only be used in such functions.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A user's home with saved defaults and a saved dock document.
struct UserHome {
    // Must stay the first member: the paths below are built from it as members are initialised in
    // order. Its destructor removes the whole home.
    QTemporaryDir home;
    QString defaults = home.filePath(QStringLiteral("config/PierLane/defaults.ini"));
    QString configuration = home.filePath(QStringLiteral("data/PierLane/configuration.json"));
    QByteArray savedDefaults = "[General]\nnotch.enabled=false\ndock.musicMode=true\n";
    QByteArray savedConfiguration = "{\"version\": 3, \"items\": []}\n";

    UserHome()
    {
        writeFile(defaults, savedDefaults);
        writeFile(configuration, savedConfiguration);
    }
    QString config() const { return home.filePath(QStringLiteral("config")); }
    QString data() const { return home.filePath(QStringLiteral("data")); }
    QString cache() const { return home.filePath(QStringLiteral("cache")); }
};

} // namespace

// The modes are listed by hand, so a new LaunchMode is not checked until it gets a row here. The
// trace adds the mode's number to a failure.
TEST(DeveloperModeSettings, OnlyTheHarnessModesRunApart)
{
    struct Case {
        LaunchMode mode;
        bool apart;
    };
    const std::vector<Case> cases{
        {LaunchMode::renderScriptReader, true}, {LaunchMode::stressDock, true},
        {LaunchMode::stressSettings, true},     {LaunchMode::stressNotch, true},
        {LaunchMode::previewNativeTools, true}, {LaunchMode::renderNativeTools, true},
        {LaunchMode::glassDiagnostics, true},   {LaunchMode::glassProbe, true},
        {LaunchMode::exportWidgets, true},      {LaunchMode::normalLaunch, false},
        {LaunchMode::clipboardHelper, false},   {LaunchMode::dockWatchdog, false},
        {LaunchMode::renderCurrentDock, false}, {LaunchMode::connectGitHubCli, false},
        {LaunchMode::captureDock, false},       {LaunchMode::diagnostics, false},
        {LaunchMode::permissionDiagnostics, false}, {LaunchMode::mediaHelper, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(DeveloperModeSettings::keepsApart(c.mode), c.apart);
    }
}

// What a fixture saves while the scope lives lands in the private folders;
// the user's files stay byte for byte, and the scope leaves nothing behind.
TEST(DeveloperModeSettings, SavesInsideTheScopeMissTheUsersFiles)
{
    UserHome user;
    testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(user.config()));
    testsupport::ScopedEnvironment data("XDG_DATA_HOME", QFile::encodeName(user.data()));
    testsupport::ScopedEnvironment cache("XDG_CACHE_HOME", QFile::encodeName(user.cache()));
    // Starts unset on purpose, to check below that the scope leaves it unset again and not set to
    // an empty value.
    testsupport::ScopedEnvironment state("XDG_STATE_HOME", std::nullopt);
    // Proves that the variables take effect. If the paths were resolved elsewhere, the user's
    // files would stay unchanged for the wrong reason.
    ASSERT_EQ(DataFolder::applicationSupport(), user.data() + QStringLiteral("/PierLane"));

    // Kept outside the block, so the folder can still be looked for after the scope has ended.
    QString root;
    {
        DeveloperModeSettings settings;
        ASSERT_TRUE(settings.isReady());
        root = settings.root();
        EXPECT_TRUE(QDir(root).exists());
        EXPECT_FALSE(root.startsWith(user.home.path()));
        // The redirection lives in the process environment, so code that resolves its folders
        // after this point follows it without knowing about the scope.
        EXPECT_EQ(qgetenv("XDG_CONFIG_HOME"), QFile::encodeName(root + QStringLiteral("/config")));
        EXPECT_EQ(qgetenv("XDG_STATE_HOME"), QFile::encodeName(root + QStringLiteral("/state")));
        {
            SettingsUserDefaults defaults;
            defaults.setValue(QStringLiteral("notch.enabled"), true);
            defaults.setValue(QStringLiteral("dock.musicMode"), false);
        }
        const std::optional<QString> folder = DataFolder::applicationSupport();
        ASSERT_TRUE(folder);
        EXPECT_TRUE(folder->startsWith(root));
        writeFile(*folder + QStringLiteral("/configuration.json"), "{}");
        EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).startsWith(root));
    }
    EXPECT_EQ(contents(user.defaults), user.savedDefaults);
    EXPECT_EQ(contents(user.configuration), user.savedConfiguration);
    EXPECT_FALSE(QDir(root).exists());
    EXPECT_EQ(qgetenv("XDG_CONFIG_HOME"), QFile::encodeName(user.config()));
    EXPECT_EQ(qgetenv("XDG_DATA_HOME"), QFile::encodeName(user.data()));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_STATE_HOME"));
    // Without the scope the same save reaches the user's defaults: the
    // check above can fail.
    {
        SettingsUserDefaults defaults;
        defaults.setValue(QStringLiteral("notch.enabled"), true);
    }
    EXPECT_NE(contents(user.defaults), user.savedDefaults);
}

// A harness mode run as a developer runs it leaves the user's files as they
// were and removes its private folders. (The trial under tests/app/trial runs
// every harness mode the same way.)
TEST(DeveloperModeSettings, AHarnessModeLeavesTheUsersFiles)
{
    UserHome user;
    // Serves as the child's TMPDIR, so leftovers can be searched for without meeting folders of
    // other runs. It is declared before the process and so outlives it.
    QTemporaryDir temporary;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), user.home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), user.config());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), user.data());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), user.cache());
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    child.setProcessEnvironment(environment);
    child.start(testsupport::buildPath("pierlane"), {QStringLiteral("--glass-diagnostics")});
    ASSERT_TRUE(child.waitForFinished(60000)) << child.errorString().toStdString();
    // Only a crash fails here; the exit code is not compared. The user's files and the empty
    // temporary folder are the real result.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(contents(user.defaults), user.savedDefaults);
    EXPECT_EQ(contents(user.configuration), user.savedConfiguration);
    EXPECT_EQ(QDir(temporary.path()).entryList({QStringLiteral("pierlane-developer-*")}, QDir::AllEntries),
              QStringList());
}
