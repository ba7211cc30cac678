// The default browser as the desktop's tools report it, with stand-in
// xdg-settings and xdg-mime scripts in a folder of the test's own.
#include "widgets/utility/DesktopDefaultBrowser.h"
#include "widgets/utility/WebSearchService.h"

#include "platform/UtilityProcess.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;

namespace {

// Writes an executable shell script `name` into `folder` that records its
// arguments in "<name>.args" beside it and then runs `body`.
bool writeTool(const QString& folder, const QString& name, const QString& body)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Shell built-ins only: some tests leave nothing else on PATH.
    const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/%1.args\"\n%2\n")
                               .arg(name, body);
    if (file.write(script.toUtf8()) < 0)
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString recordedArguments(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name + QStringLiteral(".args")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(DesktopDefaultBrowserTest, ADesktopFileIdIsTheFirstLineNamingOne)
{
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QStringLiteral("firefox-esr.desktop\n")), QStringLiteral("firefox-esr.desktop"));
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QStringLiteral("  org.gnome.Epiphany.desktop  \nmore\n")),
              QStringLiteral("org.gnome.Epiphany.desktop"));
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QString()), std::nullopt);
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QStringLiteral("\n")), std::nullopt);
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QStringLiteral(".desktop")), std::nullopt);
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QStringLiteral("firefox")), std::nullopt);
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QStringLiteral("/usr/share/applications/firefox.desktop")), std::nullopt);
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QStringLiteral("my browser.desktop")), std::nullopt);
    // xdg-settings' answer when it cannot tell.
    EXPECT_EQ(DesktopDefaultBrowser::desktopId(QStringLiteral("xdg-settings: unknown desktop environment")), std::nullopt);
}

TEST(DesktopDefaultBrowserTest, XdgSettingsAnswersFirstWithFixedArguments)
{
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    UtilityProcessLifetime captures;
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-settings"), QStringLiteral("echo firefox-esr.desktop")));
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-mime"), QStringLiteral("echo chromium.desktop")));

    EXPECT_EQ(DesktopDefaultBrowser::query(captures, {tools.path()}), QStringLiteral("firefox-esr.desktop"));
    EXPECT_EQ(recordedArguments(tools.path(), QStringLiteral("xdg-settings")), QStringLiteral("get\ndefault-web-browser\n"));
    // Answered: the association is not asked for.
    EXPECT_FALSE(QFile::exists(tools.filePath(QStringLiteral("xdg-mime.args"))));
}

TEST(DesktopDefaultBrowserTest, TheHttpsAssociationAnswersWhenXdgSettingsCannot)
{
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    UtilityProcessLifetime captures;
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-settings"), QStringLiteral("exit 3")));
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-mime"), QStringLiteral("echo chromium.desktop")));

    EXPECT_EQ(DesktopDefaultBrowser::query(captures, {tools.path()}), QStringLiteral("chromium.desktop"));
    EXPECT_EQ(recordedArguments(tools.path(), QStringLiteral("xdg-mime")),
              QStringLiteral("query\ndefault\nx-scheme-handler/https\n"));

    // An empty answer counts as none too.
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-settings"), QStringLiteral("echo")));
    EXPECT_EQ(DesktopDefaultBrowser::query(captures, {tools.path()}), QStringLiteral("chromium.desktop"));
}

TEST(DesktopDefaultBrowserTest, NoToolOrNoAnswerIsNoBrowser)
{
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    UtilityProcessLifetime captures;
    EXPECT_EQ(DesktopDefaultBrowser::query(captures, {tools.path()}), QString());

    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-settings"), QStringLiteral("exit 0")));
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-mime"), QStringLiteral("echo")));
    EXPECT_EQ(DesktopDefaultBrowser::query(captures, {tools.path()}), QString());
}

TEST(DesktopDefaultBrowserTest, AToolThatHangsIsLeftAtItsTimeOut)
{
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    UtilityProcessLifetime captures;
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-settings"), QStringLiteral("sleep 30")));
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-mime"), QStringLiteral("echo chromium.desktop")));

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(DesktopDefaultBrowser::query(captures, {tools.path()}, 0.5), QStringLiteral("chromium.desktop"));
    EXPECT_LT(clock.elapsed(), 10000);
}

// The tools run as captures of the registry handed in: once its owner has
// closed it (the utility kit at quit), no tool is started.
TEST(DesktopDefaultBrowserTest, AClosedRegistryOfCapturesStartsNoTool)
{
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    UtilityProcessLifetime captures;
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-settings"), QStringLiteral("echo firefox-esr.desktop")));
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-mime"), QStringLiteral("echo chromium.desktop")));
    captures.cancelAll(true);
    EXPECT_EQ(DesktopDefaultBrowser::query(captures, {tools.path()}), QString());
    EXPECT_FALSE(QFile::exists(tools.filePath(QStringLiteral("xdg-settings.args"))));
    EXPECT_FALSE(QFile::exists(tools.filePath(QStringLiteral("xdg-mime.args"))));
    captures.reopen();
    EXPECT_EQ(DesktopDefaultBrowser::query(captures, {tools.path()}), QStringLiteral("firefox-esr.desktop"));
}

// The service as the application makes it, with the desktop's tools on PATH.
TEST(DesktopDefaultBrowserTest, BrowserDefaultSearchFindsTheBrowserThroughTheDesktopTools)
{
    QTemporaryDir tools;
    QTemporaryDir config;
    ASSERT_TRUE(tools.isValid());
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("google-chrome/Default"))));
    {
        QFile preferences(config.filePath(QStringLiteral("google-chrome/Default/Preferences")));
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        preferences.write(R"({"default_search_provider":{"url":"https://engine.example/find?q={searchTerms}"}})");
    }
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-settings"), QStringLiteral("echo google-chrome.desktop")));
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-mime"), QStringLiteral("exit 1")));
    ScopedEnvironment path("PATH", tools.path().toUtf8());

    WebSearchService::Environment environment = WebSearchService::Environment::system();
    QList<QUrl> opened;
    environment.openURL = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    environment.configHome = [&] { return config.path(); };
    MemoryUserDefaults defaults;
    WebSearchService service(&defaults, environment);

    bool called = false;
    std::optional<QString> failure;
    service.search(QStringLiteral("red pandas"), [&](std::optional<QString> result) {
        called = true;
        failure = result;
    });
    // The tools run on the worker: the search is pending, not answered.
    EXPECT_TRUE(service.busy());
    EXPECT_FALSE(called);
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return called; }, 15000));
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://engine.example/find?q=red%20pandas"))});
}

TEST(DesktopDefaultBrowserTest, WithoutADefaultBrowserTheFailureSaysWhatToSet)
{
    QTemporaryDir tools;
    QTemporaryDir xdg;
    ASSERT_TRUE(tools.isValid());
    ASSERT_TRUE(xdg.isValid());
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-settings"), QStringLiteral("exit 1")));
    ASSERT_TRUE(writeTool(tools.path(), QStringLiteral("xdg-mime"), QStringLiteral("echo")));
    ScopedEnvironment path("PATH", tools.path().toUtf8());
    // No association file anywhere either.
    ScopedEnvironment configHome("XDG_CONFIG_HOME", xdg.filePath(QStringLiteral("config")).toUtf8());
    ScopedEnvironment configDirs("XDG_CONFIG_DIRS", xdg.filePath(QStringLiteral("etc")).toUtf8());
    ScopedEnvironment dataHome("XDG_DATA_HOME", xdg.filePath(QStringLiteral("data")).toUtf8());
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", xdg.filePath(QStringLiteral("share")).toUtf8());

    WebSearchService::Environment environment = WebSearchService::Environment::system();
    QList<QUrl> opened;
    environment.openURL = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    MemoryUserDefaults defaults;
    defaults.setValue(QStringLiteral("webSearchProvider"), QStringLiteral("browser"));
    WebSearchService service(&defaults, environment);

    bool called = false;
    std::optional<QString> failure;
    service.search(QStringLiteral("red pandas"), [&](std::optional<QString> result) {
        called = true;
        failure = result;
    });
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return called; }, 15000));
    EXPECT_EQ(failure, QStringLiteral("No default web browser is set. Set one in your desktop\u2019s default applications "
                                      "settings, or with \u201Cxdg-settings set default-web-browser\u201D and the "
                                      "browser\u2019s .desktop file."));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(service.busy());
    // The desktop's failure is not the browser's: the status stays empty.
    EXPECT_EQ(service.status(), std::nullopt);

    // A chosen provider needs no browser default.
    defaults.setValue(QStringLiteral("webSearchProvider"), QStringLiteral("duckDuckGo"));
    called = false;
    service.search(QStringLiteral("red pandas"), [&](std::optional<QString> result) {
        called = true;
        failure = result;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://duckduckgo.com/?q=red%20pandas"))});
}
