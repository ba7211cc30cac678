// The live exercise in the real executable on a real X server with openbox:
// while it runs its open requests switch the notch preference on, and
// whichever way the run ends the user's preference comes back: killed
// outright (the next launch restores it from the run's marker), or quit in
// order mid-run (the cancelled run writes its report and restores it).

#include "app/x11/ShellOnXServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class LiveExerciseX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_home.isValid());
        QDir().mkpath(m_home.filePath(QStringLiteral("data/PierLane")));
        // A user past the welcome, with the notch switched off.
        finishWelcomeIn(m_home.path(), {{QStringLiteral("companionNotchEnabled"), false}});
        ASSERT_EQ(notchEnabled(), false);
    }

    void TearDown() override
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(5000);
        }
        endProcessGroup(m_app);
    }

    QString defaultsPath() const { return m_home.filePath(QStringLiteral("config/PierLane/defaults.ini")); }
    QString markerPath() const { return m_home.filePath(QStringLiteral("data/PierLane/live-exercise-recovery.json")); }
    QString reportPath() const { return m_home.filePath(QStringLiteral("live.json")); }

    // The notch preference as the user's defaults file holds it now.
    std::optional<bool> notchEnabled() const
    {
        const QSettings settings(defaultsPath(), QSettings::IniFormat);
        const QVariant value = settings.value(QStringLiteral("companionNotchEnabled"));
        if (!value.isValid())
            return std::nullopt;
        return value.toString() == QLatin1String("true");
    }

    void start(const QStringList& arguments)
    {
        // No session bus, as a session without one runs it.
        QProcessEnvironment environment = shellEnvironment(m_server, m_home.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_app.setProcessEnvironment(environment);
        m_app.setStandardOutputFile(QProcess::nullDevice());
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        ASSERT_TRUE(startInProcessGroup(m_app, buildPath("pierlane"), arguments));
    }

    // Runs the exercise until its open requests have switched the notch on.
    void startExerciseUntilTheNotchIsOn()
    {
        start({QStringLiteral("--exercise-live"), reportPath()});
        ASSERT_TRUE(waitUntil([&] { return notchEnabled() == true; }, 40000))
            << "state " << m_app.state() << " " << m_app.readAllStandardError().toStdString();
        EXPECT_TRUE(QFile::exists(markerPath()));
    }

    XServer m_server;
    QTemporaryDir m_home;
    QProcess m_app;
};

} // namespace

TEST_F(LiveExerciseX11Test, AfterAKillTheNextLaunchPutsTheNotchPreferenceBack)
{
    startExerciseUntilTheNotchIsOn();
    ::kill(static_cast<pid_t>(m_app.processId()), SIGKILL);
    ASSERT_TRUE(m_app.waitForFinished(10000));
    endProcessGroup(m_app);
    // Killed: nothing put the preference back.
    EXPECT_EQ(notchEnabled(), true);
    EXPECT_FALSE(QFile::exists(reportPath()));

    start({});
    EXPECT_TRUE(waitUntil([&] { return notchEnabled() == false; }, 30000))
        << m_app.readAllStandardError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(markerPath()); }, 5000));
    ::kill(static_cast<pid_t>(m_app.processId()), SIGTERM);
    ASSERT_TRUE(m_app.waitForFinished(15000));
    EXPECT_EQ(notchEnabled(), false);
}

TEST_F(LiveExerciseX11Test, QuittingMidRunWritesAFailedReportAndPutsThePreferenceBack)
{
    startExerciseUntilTheNotchIsOn();
    ::kill(static_cast<pid_t>(m_app.processId()), SIGTERM);
    ASSERT_TRUE(m_app.waitForFinished(15000));
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0);
    EXPECT_EQ(notchEnabled(), false);
    EXPECT_FALSE(QFile::exists(markerPath()));
    QFile report(reportPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(report.readAll()).object();
    EXPECT_EQ(written.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(written.value(QStringLiteral("error")).toString(), QStringLiteral("CancellationError()"));
    // Cut short in its first phase: no sample.
    EXPECT_EQ(written.value(QStringLiteral("samples")).toArray().size(), 0);
}
