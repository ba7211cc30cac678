// The emoji and quick note faces in the running application on a real X
// server: an emoji clicked with the pointer is what another X client pastes
// (xclip), byte for byte; a note typed into the editor shows on the face at
// once and reaches the defaults file when a click elsewhere closes the editor.
#include "app/x11/ShellOnXServer.h"
#include "dock/model/DockStore.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class PersonalFacesX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
        ASSERT_EQ(m_shell.missing(), "");
    }

    void TearDown() override { stopGently(m_shell.app); }

    void plantDock(const QList<WidgetKind>& kinds)
    {
        MemoryUserDefaults defaults;
        MemorySystemDock systemDock;
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        DockStore store(false, m_shell.homePath(QStringLiteral("data/PierLane/configuration.json")), environment);
        DockConfiguration configuration = store.configuration();
        configuration.widgets.clear();
        for (WidgetKind kind : kinds)
            configuration.widgets.append(DockWidget::create(kind));
        store.setConfiguration(configuration);
        store.save();
    }

    // The clipboard's content as another client pastes it as `type`.
    std::optional<QByteArray> pastedAs(const QString& type) const
    {
        QProcess reader;
        reader.setProcessEnvironment(m_shell.server.environment());
        reader.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                               QStringLiteral("clipboard"), QStringLiteral("-t"), type});
        if (!reader.waitForFinished(10000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
            return std::nullopt;
        return reader.readAllStandardOutput();
    }

    // The types the clipboard's owner offers.
    QStringList offeredTypes() const
    {
        const std::optional<QByteArray> targets = pastedAs(QStringLiteral("TARGETS"));
        return targets ? QString::fromUtf8(*targets).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList{};
    }

    bool clickAt(const QPoint& point) const
    {
        return movePointerLikeAMouse(m_shell.server, point.x(), point.y())
            && runXTool(m_shell.server, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")})
                   .has_value();
    }

    bool clickOn(const QString& name) const
    {
        std::optional<QRect> where;
        waitUntil([&] { return (where = m_shell.reader.where(name)).has_value(); }, 20000);
        return where && clickAt(where->center());
    }

    std::string heard() const { return m_shell.reader.heard().join(QLatin1Char('\n')).toStdString(); }

    ScreenReadShell m_shell;
};

} // namespace

TEST_F(PersonalFacesX11Test, AClickedEmojiIsWhatAnotherApplicationPastes)
{
    plantDock({WidgetKind::emoji});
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
        ASSERT_TRUE(clickOn(QStringLiteral("Copy ") + c.emoji)) << heard();
        std::optional<QByteArray> pasted;
        EXPECT_TRUE(waitUntil([&] {
            pasted = pastedAs(QStringLiteral("UTF8_STRING"));
            return pasted == c.utf8;
        }, 10000)) << pasted.value_or("(nothing)").toHex().toStdString();
        // Plain text only: no rich or image type is offered besides it.
        for (const QString& type : offeredTypes()) {
            EXPECT_FALSE(type.startsWith(QStringLiteral("text/html")) || type.startsWith(QStringLiteral("image/")))
                << type.toStdString();
        }
    }
    // The picker's help names the last copy.
    EXPECT_TRUE(waitUntil([&] {
        return m_shell.reader.hears(QStringLiteral("Copied ") + cases[1].emoji + QStringLiteral(" \u00b7 open emoji picker"));
    }, 15000)) << heard();
}

TEST_F(PersonalFacesX11Test, ANoteTypedInTheEditorIsStoredWhenAClickElsewhereClosesIt)
{
    plantDock({WidgetKind::quickNote});
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();
    ASSERT_TRUE(waitUntil([&] { return m_shell.reader.hears(QStringLiteral("Add a note\u2026")); }, 15000))
        << heard();

    // The editor is a popup window of its own above the dock (a screen
    // reader does not list popups, the window manager's tools do).
    ASSERT_TRUE(clickOn(QStringLiteral("Compose note"))) << heard();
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
    EXPECT_TRUE(waitUntil([&] { return m_shell.reader.hears(QStringLiteral("tea at four")); }, 15000)) << heard();

    // A click away from the editor closes it, and the note is stored then.
    ASSERT_TRUE(clickAt(QPoint(20, 20)));
    EXPECT_TRUE(waitUntil([&] { return !editorShown(); }, 15000));
    const QString defaultsFile = m_shell.homePath(QStringLiteral("config/PierLane/defaults.ini"));
    EXPECT_TRUE(waitUntil([&] {
        QSettings stored(defaultsFile, QSettings::IniFormat);
        return stored.value(QStringLiteral("PierLane.quickNote")).toString() == QStringLiteral("tea at four");
    }, 15000));
}
