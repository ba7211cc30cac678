// The script reader on a real X server with openbox, used as a new user
// would: the script window opened from the notch's tools menu, Ctrl+Return
// reading the script in the notch, a timed reading scrolling to its end;
// and, with no script yet, text copied with xclip read through the script
// tab's "Paste script". A screen reader (AT-SPI) finds and reads the
// controls.

#include "app/x11/ShellOnXServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStringList>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class ScriptReaderTrialX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(shell.missing(), std::string()); }

    bool hears(const QString& text, int timeout = 20000)
    {
        if (shell.hears(text, timeout))
            return true;
        ADD_FAILURE() << "not heard: " << text.toStdString() << "\n" << shell.heard();
        return false;
    }

    bool keys(const QStringList& names)
    {
        return runXTool(shell.server, QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + names)
            .has_value();
    }

    // Opens the notch by resting the pointer at the top centre and picks
    // `entry` from its tools menu.
    bool fromNotchMenu(const QString& entry)
    {
        if (!movePointerLikeAMouse(shell.server, 512, 2) || !hears(QStringLiteral("All notch tools")))
            return false;
        if (!shell.clickOn(QStringLiteral("All notch tools")))
            return false;
        spinFor(800);
        return hears(entry) && shell.clickOn(entry);
    }

    static QString longScript()
    {
        QStringList lines;
        for (int i = 1; i <= 24; ++i)
            lines.append(QStringLiteral("Line %1 of the talk.").arg(i));
        return lines.join(QLatin1Char('\n'));
    }

    ScreenReadShell shell;
};

TEST_F(ScriptReaderTrialX11, TheWindowOpensFromTheNotchAndCtrlReturnReadsTheScriptToItsEnd)
{
    ASSERT_TRUE(shell.launch({{QStringLiteral("companionNotchEnabled"), true},
                              {QStringLiteral("pierLane.teleprompter.script.v1"), longScript()},
                              {QStringLiteral("scriptReadingMode"), QStringLiteral("Timed")},
                              {QStringLiteral("pierLane.teleprompter.speed.v1"), 100}}));
    spinFor(2000);
    ASSERT_TRUE(fromNotchMenu(QStringLiteral("Write or import script…")));
    // The window is there, no note says it is not available.
    ASSERT_TRUE(hears(QStringLiteral("Your script")));
    ASSERT_TRUE(hears(QStringLiteral("Read in notch")));
    EXPECT_FALSE(shell.hears(QStringLiteral("The script reader is not available yet."), 500));

    // Ctrl+Return in the window reads the script in the notch.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Your script")));
    spinFor(500);
    ASSERT_TRUE(keys({QStringLiteral("ctrl+Return")}));
    ASSERT_TRUE(hears(QStringLiteral("Start scrolling")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Start scrolling")));
    // 24 lines of 30 points at 100 points a second: the end within seconds.
    EXPECT_TRUE(hears(QStringLiteral("Read again"), 30000));
    EXPECT_TRUE(hears(QStringLiteral("Finished")));
}

TEST_F(ScriptReaderTrialX11, CopiedTextIsReadThroughPasteScript)
{
    ASSERT_TRUE(shell.launch({{QStringLiteral("companionNotchEnabled"), true},
                              {QStringLiteral("scriptReadingMode"), QStringLiteral("Timed")}}));
    spinFor(2000);
    const QString file = shell.homePath(QStringLiteral("copied.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(longScript().toUtf8());
    }
    ASSERT_TRUE(runXTool(shell.server, QStringLiteral("xclip"),
                         {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                          QStringLiteral("UTF8_STRING"), QStringLiteral("-i"), file}));
    ASSERT_TRUE(fromNotchMenu(QStringLiteral("Script reader")));
    ASSERT_TRUE(hears(QStringLiteral("Paste script")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Paste script")));
    // The notch reads the copied script: its tab shows the timed controls,
    // ready to scroll, and the script is saved as copied.
    EXPECT_TRUE(hears(QStringLiteral("Start scrolling")));
    EXPECT_TRUE(hears(QStringLiteral("Ready")));
    EXPECT_TRUE(waitUntil([&] {
        const QSettings saved(shell.homePath(QStringLiteral("config/PierLane/defaults.ini")), QSettings::IniFormat);
        return saved.value(QStringLiteral("pierLane.teleprompter.script.v1")).toString() == longScript();
    }, 10000));
}

} // namespace
