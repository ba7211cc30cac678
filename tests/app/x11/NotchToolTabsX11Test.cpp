// The notch's tool tabs on a real X server with openbox, used as a new user
// would: the notch opened by hovering, the Home, Agents and Mirror tabs
// chosen from its tab row, the calendar card leading to the Events tab, and
// the mirror on a machine without a camera saying so and offering a retry.
// A screen reader (AT-SPI) reads what each tab shows, and no tab says it is
// not available. An event written with khal shows on the Home and Events
// tabs, and its Join button hands the meeting link to xdg-open, whose
// browser is a script that notes what it was given.

#include "app/x11/ShellOnXServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class NotchToolTabsX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(shell.missing(), std::string()); }

    bool hears(const QString& text, int timeout = 15000)
    {
        if (shell.hears(text, timeout))
            return true;
        ADD_FAILURE() << "not heard: " << text.toStdString() << "\n" << shell.heard();
        return false;
    }

    ScreenReadShell shell;
};

} // namespace

TEST_F(NotchToolTabsX11, EachToolTabShowsItsContent)
{
    ASSERT_TRUE(shell.launch({{QStringLiteral("companionNotchEnabled"), true}}));
    ASSERT_TRUE(movePointerLikeAMouse(shell.server, 512, 2));
    ASSERT_TRUE(hears(QStringLiteral("All notch tools")));

    ASSERT_TRUE(shell.clickOn(QStringLiteral("Home")));
    for (const char* name : {"Open music", "Previous track", "Play music", "Next track", "Open Events calendar",
                             "Your music", "Play something you love."})
        EXPECT_TRUE(hears(QString::fromUtf8(name), 10000)) << name;
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Open Events calendar")));
    for (const char* name : {"Upcoming", "Open Calendar", "Connect Calendar"})
        EXPECT_TRUE(hears(QString::fromUtf8(name), 10000)) << name;

    ASSERT_TRUE(shell.clickOn(QStringLiteral("Agents")));
    for (const char* name : {"LOCAL / AUTO", "Details", "Refresh", "Codex, unavailable tokens"})
        EXPECT_TRUE(hears(QString::fromUtf8(name), 10000)) << name;

    ASSERT_TRUE(shell.clickOn(QStringLiteral("Mirror")));
    EXPECT_TRUE(hears(QStringLiteral("Camera mirror"), 10000));
    ASSERT_TRUE(hears(QStringLiteral("Start Camera"), 10000));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Start Camera")));
    EXPECT_TRUE(hears(QStringLiteral("No camera found. Connect one and try again."), 15000));
    EXPECT_TRUE(hears(QStringLiteral("Try Again"), 10000));

    EXPECT_FALSE(shell.hears(QStringLiteral("is not available yet"), 500)) << shell.heard();
}

TEST_F(NotchToolTabsX11, AnEventWrittenWithKhalJoinsItsMeetingThroughTheBrowser)
{
    // khal writes into a calendar folder the application reads.
    const QString calendars = shell.homePath(QStringLiteral("data/PierLane/Calendars/trial"));
    ASSERT_TRUE(QDir().mkpath(calendars));
    const QString khalConfig = shell.homePath(QStringLiteral("khal.conf"));
    {
        QFile config(khalConfig);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[calendars]\n[[trial]]\npath = " + calendars.toUtf8()
                     + "\ntype = calendar\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                       "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                       "longdatetimeformat = %Y-%m-%d %H:%M\n");
    }
    const QDateTime start = QDateTime::currentDateTime().addSecs(3600);
    QProcess khal;
    QProcessEnvironment khalEnvironment = QProcessEnvironment::systemEnvironment();
    khalEnvironment.insert(QStringLiteral("HOME"), shell.homePath());
    khalEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), shell.homePath(QStringLiteral("khal-data")));
    khal.setProcessEnvironment(khalEnvironment);
    khal.start(QStringLiteral("khal"),
               {QStringLiteral("-c"), khalConfig, QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("trial"),
                QStringLiteral("--url"), QStringLiteral("https://zoom.us/j/4242"),
                start.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("30m"),
                QStringLiteral("Trial standup")});
    ASSERT_TRUE(khal.waitForFinished(30000));
    ASSERT_EQ(khal.exitCode(), 0) << khal.readAllStandardError().toStdString();

    // The browser xdg-open starts: a script that notes its argument.
    const QString opened = shell.homePath(QStringLiteral("opened.txt"));
    const QString browser = shell.homePath(QStringLiteral("browser.sh"));
    {
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("BROWSER"), browser);
    ASSERT_TRUE(shell.launch({{QStringLiteral("companionNotchEnabled"), true}}, extra));
    ASSERT_TRUE(movePointerLikeAMouse(shell.server, 512, 2));
    ASSERT_TRUE(hears(QStringLiteral("All notch tools")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Home")));
    EXPECT_TRUE(hears(QStringLiteral("Trial standup"), 20000));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Open Events calendar")));
    ASSERT_TRUE(hears(QStringLiteral("Join Trial standup"), 20000));
    EXPECT_TRUE(hears(QStringLiteral("Open Trial standup in Calendar"), 5000));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Join Trial standup")));
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile log(opened);
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("https://zoom.us/j/4242");
        },
        15000));
}

TEST_F(NotchToolTabsX11, TheFocusTabStartsAndPausesTheOneCountdown)
{
    ASSERT_TRUE(shell.launch({{QStringLiteral("companionNotchEnabled"), true}}));
    ASSERT_TRUE(movePointerLikeAMouse(shell.server, 512, 2));
    ASSERT_TRUE(hears(QStringLiteral("All notch tools")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Focus")));
    for (const char* name : {"Focus timer", "Session progress", "Set focus duration to 25 minutes", "Reset focus timer"})
        EXPECT_TRUE(hears(QString::fromUtf8(name), 10000)) << name;
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Start focus")));
    EXPECT_TRUE(hears(QStringLiteral("Pause focus"), 10000));
    // Paused once a whole second has gone, the countdown resumes from there.
    spinFor(2500);
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Pause focus")));
    EXPECT_TRUE(hears(QStringLiteral("Resume focus"), 10000));
}
