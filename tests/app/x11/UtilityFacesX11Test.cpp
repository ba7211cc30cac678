// The one-action utility faces in the running application on a real X
// server, used as a person would: text copied by another X client (xclip),
// the face clicked with the pointer (xdotool), the result read back from the
// clipboard by another client.
#include "app/dbus/PrivateSessionBus.h"
#include "app/x11/ScreenReaderSession.h"
#include "dock/model/DockStore.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class UtilityFacesX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(m_bus.address().isEmpty()) << "the session bus did not start";
        ASSERT_TRUE(m_reader.running()) << "the accessibility bus did not start";
        ASSERT_TRUE(m_home.isValid());
        const QString defaults = m_home.path() + QStringLiteral("/config/PierLane/defaults.ini");
        QDir().mkpath(QFileInfo(defaults).path());
        QSettings(defaults, QSettings::IniFormat).setValue(QStringLiteral("guidedOnboardingVersion"), 1);
    }

    void TearDown() override
    {
        stopGently(m_app);
        for (QProcess* owner : m_clipboardOwners) {
            stopGently(*owner);
            delete owner;
        }
    }

    // A dock whose widgets are exactly `kinds`, saved where the application
    // reads it.
    void plantDock(const QList<WidgetKind>& kinds)
    {
        MemoryUserDefaults defaults;
        MemorySystemDock systemDock;
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        DockStore store(false, m_home.path() + QStringLiteral("/data/PierLane/configuration.json"), environment);
        DockConfiguration configuration = store.configuration();
        configuration.widgets.clear();
        for (WidgetKind kind : kinds)
            configuration.widgets.append(DockWidget::create(kind));
        store.setConfiguration(configuration);
        store.save();
    }

    void launch()
    {
        QProcessEnvironment environment = m_server.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        ASSERT_TRUE(startQuietly(m_app, buildPath("pierlane"), environment));
        ASSERT_TRUE(waitUntil([&] { return markedPanel(m_server.display()).has_value(); }, 30000))
            << "no dock window; exit " << m_app.exitCode();
    }

    // Another X client owns the clipboard with `text`, as after a copy in
    // another application.
    void copyElsewhere(const QString& text)
    {
        auto* owner = new QProcess;
        m_clipboardOwners.append(owner);
        owner->setProcessEnvironment(m_server.environment());
        owner->setStandardOutputFile(QProcess::nullDevice());
        owner->setStandardErrorFile(QProcess::nullDevice());
        owner->start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-quiet")});
        ASSERT_TRUE(owner->waitForStarted(10000));
        owner->write(text.toUtf8());
        owner->closeWriteChannel();
        ASSERT_TRUE(waitUntil([&] { return pasted() == text; }, 10000)) << "the copy did not reach the clipboard";
    }

    // What another application pastes now.
    std::optional<QString> pasted() const
    {
        QProcess reader;
        reader.setProcessEnvironment(m_server.environment());
        reader.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                               QStringLiteral("clipboard")});
        if (!reader.waitForFinished(10000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    // Clicks the control the screen reader knows by `name` with the pointer.
    bool clickOn(const QString& name) const
    {
        std::optional<QRect> where;
        if (!waitUntil([&] { return (where = m_reader.where(name)).has_value(); }, 20000))
            return false;
        const QPoint centre = where->center();
        QProcess tool;
        tool.setProcessEnvironment(m_server.environment());
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                               QString::number(centre.x()), QString::number(centre.y()),
                                               QStringLiteral("click"), QStringLiteral("1")});
        return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    XServer m_server;
    PrivateSessionBus m_bus;
    ScreenReader m_reader{m_bus.address()};
    QTemporaryDir m_home;
    QProcess m_app;
    QList<QProcess*> m_clipboardOwners;
};

} // namespace

TEST_F(UtilityFacesX11Test, ClickedFacesTransformWhatAnotherApplicationCopied)
{
    plantDock({WidgetKind::caseFold, WidgetKind::wordCount});
    launch();

    copyElsewhere(QStringLiteral("shout this"));
    ASSERT_TRUE(clickOn(QStringLiteral("Case fold"))) << "no case-fold face on screen";
    // Another application now pastes the upper-cased text, and the face says
    // what it did.
    EXPECT_TRUE(waitUntil([&] { return pasted() == QStringLiteral("SHOUT THIS"); }, 10000))
        << pasted().value_or(QStringLiteral("(nothing)")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return m_reader.hears(QStringLiteral("Uppercased")); }, 10000));

    copyElsewhere(QStringLiteral("three small words"));
    ASSERT_TRUE(clickOn(QStringLiteral("Word count")));
    EXPECT_TRUE(waitUntil([&] { return m_reader.hears(QStringLiteral("3 words \u00b7 17 chars")); }, 10000));
    EXPECT_EQ(pasted(), QStringLiteral("three small words")) << "counting leaves the clipboard alone";
}
