// The emoji and quick note faces in the running application on a real X
// server: an emoji clicked with the pointer is what another X client pastes
// (xclip), byte for byte; a note typed into the editor shows on the face at
// once and reaches the defaults file when a click elsewhere closes the editor.
#include "app/x11/ShellOnXServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The types the clipboard's owner offers.
QStringList offeredTypes(const ScreenReadShell& shell)
{
    const std::optional<QByteArray> targets = shell.pastedAs(QStringLiteral("TARGETS"));
    return targets ? QString::fromUtf8(*targets).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList{};
}

class PersonalFacesX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
        ASSERT_EQ(m_shell.missing(), "");
    }

    void TearDown() override { stopGently(m_shell.app); }

    ScreenReadShell m_shell;
};

} // namespace

TEST_F(PersonalFacesX11Test, AClickedEmojiIsWhatAnotherApplicationPastes)
{
    m_shell.plantDock({WidgetKind::emoji});
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();

    struct Case {
        QString emoji;
        QByteArray utf8;
    };
    const Case cases[] = {
        {QString::fromUcs4(U"\U0001F602"), QByteArray("\xF0\x9F\x98\x82")},
        {QString::fromUcs4(U"\u2728"), QByteArray("\xE2\x9C\xA8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emoji.toStdString());
        ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Copy ") + c.emoji)) << m_shell.heard();
        std::optional<QByteArray> pasted;
        EXPECT_TRUE(waitUntil([&] {
            pasted = m_shell.pastedAs(QStringLiteral("UTF8_STRING"));
            return pasted == c.utf8;
        }, 10000)) << pasted.value_or("(nothing)").toHex().toStdString();
        // Plain text only: no rich or image type is offered besides it.
        for (const QString& type : offeredTypes(m_shell)) {
            EXPECT_FALSE(type.startsWith(QStringLiteral("text/html")) || type.startsWith(QStringLiteral("image/")))
                << type.toStdString();
        }
    }
    // The picker's help names the last copy.
    EXPECT_TRUE(m_shell.hears(QStringLiteral("Copied ") + cases[1].emoji + QStringLiteral(" \u00b7 open emoji picker")))
        << m_shell.heard();
}

TEST_F(PersonalFacesX11Test, ANoteTypedInTheEditorIsStoredWhenAClickElsewhereClosesIt)
{
    m_shell.plantDock({WidgetKind::quickNote});
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Add a note\u2026"))) << m_shell.heard();

    // The editor is a popup window of its own above the dock (a screen
    // reader does not list popups, the window manager's tools do).
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Compose note"))) << m_shell.heard();
    const auto editorShown = [&] {
        const std::optional<QString> found =
            runXTool(m_shell.server, QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^Quick note$")});
        return found && !found->isEmpty();
    };
    ASSERT_TRUE(waitUntil(editorShown, 20000)) << "no editor opened";
    ASSERT_TRUE(runXTool(m_shell.server, QStringLiteral("xdotool"),
                         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                          QStringLiteral("tea at four")})
                    .has_value());
    // The face's line follows the typing at once.
    EXPECT_TRUE(m_shell.hears(QStringLiteral("tea at four"))) << m_shell.heard();

    // A click away from the editor closes it, and the note is stored then.
    ASSERT_TRUE(m_shell.clickAt(QPoint(20, 20)));
    EXPECT_TRUE(waitUntil([&] { return !editorShown(); }, 15000));
    const QString defaultsFile = m_shell.homePath(QStringLiteral("config/PierLane/defaults.ini"));
    EXPECT_TRUE(waitUntil([&] {
        QSettings stored(defaultsFile, QSettings::IniFormat);
        return stored.value(QStringLiteral("PierLane.quickNote")).toString() == QStringLiteral("tea at four");
    }, 15000));
}
