// The capture mode of the real executable, where no display answers: the
// failure is said on both output streams and the process ends non-zero.
// (The runs against a live dock are in x11/.)

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DockCaptureMode, WithoutADisplayFailsOnBothStreamsAndWritesNothing)
{
    QTemporaryDir folder(pierlane::testsupport::privateRoot() + QStringLiteral("/capture-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("shots/dock.png"));
    // A display number far above the ones Xvfb hands out: nobody serves it.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X65533")));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65533"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.start(pierlane::testsupport::buildPath("pierlane"), {QStringLiteral("--capture-dock"), target});
    ASSERT_TRUE(child.waitForFinished(30000)) << child.errorString().toStdString();

    const QString line = QStringLiteral("Dock capture unavailable: No X display answered.\n");
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(child.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(child.readAllStandardOutput()), line);
    EXPECT_EQ(QString::fromLocal8Bit(child.readAllStandardError()), line);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("shots"))));
}

} // namespace
