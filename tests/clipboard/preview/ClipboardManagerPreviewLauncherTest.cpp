// The preview mode's command line through the real executable: an option
// outside the table prints the usage line exactly, opens no window and ends
// with a failure status.

#include "support/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane::testsupport;

namespace preview_launcher_test {

// The defaults describe a failed run, so an outcome that was never filled in cannot pass for a
// good one.
struct Outcome {
    bool finished = false;
    int status = -1;
    QByteArray output;
};

Outcome runPreview(const QStringList& options, const QString& home)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child needs no display, and its home and XDG directories lie under the given directory,
    // so it keeps away from the user's own files.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    child.setProcessEnvironment(environment);
    // The mode option goes right after the program name, the place where the launcher looks for
    // it.
    child.start(buildPath("pierlane"), QStringList{QStringLiteral("--preview-clipboard")} + options);
    Outcome outcome;
    // A crash ends the process too, so a normal exit is required as well. If this is false, the
    // exit code below means little, and the caller checks finished first.
    outcome.finished = child.waitForFinished(30000) && child.exitStatus() == QProcess::NormalExit;
    if (!outcome.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    outcome.status = child.exitCode();
    outcome.output = child.readAllStandardOutput();
    return outcome;
}

} // namespace preview_launcher_test

using namespace preview_launcher_test;

TEST(ClipboardPreviewMode, AnOptionOutsideTheTablePrintsTheUsageLineAndOpensNothing)
{
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Among these are an unknown option, a known one in the wrong letter case, the mode option
    // given twice and a name without its dashes. Some follow a valid option, which must not save
    // them.
    const QStringList badOptions[] = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("--dark"), QStringLiteral("--Narrow")},
        {QStringLiteral("--narrow"), QStringLiteral("--preview-clipboard")},
        {QStringLiteral("--empty"), QStringLiteral("")},
        {QStringLiteral("dark")},
    };
    for (const QStringList& options : badOptions) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        // The runs share one home, so the single check after the loop covers them all.
        const Outcome outcome = runPreview(options, home.path());
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.output,
                  QByteArray("Usage: PierLane --preview-clipboard [--dark|--light] [--narrow] [--empty|--welcome]\n"));
        EXPECT_EQ(outcome.status, 2);
    }
    // Nothing was written for the history.
    EXPECT_FALSE(QDir(home.path() + QStringLiteral("/data/PierLane/ClipboardHistory")).exists());
}
