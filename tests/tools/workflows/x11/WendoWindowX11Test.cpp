// The Ask Wendo window on a private X server with openbox, walked through by
// a probe over the real converter and qpdf: two PNGs made by ImageMagick are
// handed over, copied to PDFs into an output folder chosen in the folder
// panel and checked with qpdf; a second run is cancelled at once and leaves
// only whole, checked images. The pictures of each phase go to
// PIERLANE_WENDO_SHOTS when it names a folder, else to a folder of the test.

#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs `program` to its end; its exit code and standard output.
std::pair<int, QString> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {-1, {}};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

QStringList linesStarting(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            found.append(line.mid(prefix.size()));
    }
    return found;
}

} // namespace

TEST(WendoWindowX11Test, AWorkflowRunsToItsEndAndACancelledOneKeepsOnlyCheckedFiles)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "no X server";
    QTemporaryDir inputs;
    QTemporaryDir output;
    QTemporaryDir ownShots;
    ASSERT_TRUE(inputs.isValid() && output.isValid() && ownShots.isValid());
    const QString shots = qEnvironmentVariableIsEmpty("PIERLANE_WENDO_SHOTS")
                              ? ownShots.path()
                              : qEnvironmentVariable("PIERLANE_WENDO_SHOTS");

    // A 64 x 48 image with transparency and a 32 x 32 opaque one.
    const QString first = inputs.filePath(QStringLiteral("Sunrise.png"));
    const QString second = inputs.filePath(QStringLiteral("Harbour.png"));
    ASSERT_EQ(run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("64x48"),
                                              QStringLiteral("gradient:#ff8800-#0000ff80"), first})
                  .first,
              0);
    ASSERT_EQ(run(QStringLiteral("convert"),
                  {QStringLiteral("-size"), QStringLiteral("32x32"), QStringLiteral("xc:#208060"), second})
                  .first,
              0);
    const QByteArray firstBytes = digest(first);
    const QByteArray secondBytes = digest(second);

    QProcess probe;
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(environment);
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(buildPath("pierlane_wendo_window_probe"), {output.path(), shots, first, second});
    ASSERT_TRUE(probe.waitForStarted(10000));
    QString said;
    ASSERT_TRUE(waitUntil(
        [&] {
            said += QString::fromUtf8(probe.readAllStandardOutput());
            return said.contains(QStringLiteral("DONE")) || said.contains(QStringLiteral("FAIL"))
                || probe.state() == QProcess::NotRunning;
        },
        120000))
        << said.toStdString();
    probe.waitForFinished(10000);
    said += QString::fromUtf8(probe.readAllStandardOutput());
    const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(lines.contains(QStringLiteral("DONE"))) << said.toStdString();

    EXPECT_EQ(linesStarting(lines, QStringLiteral("PHASE ")),
              (QStringList{"selection", "checking", "selection", "review", "running", "finished", "review",
                           "cancelling", "finished"}));

    // The first run: one checked PDF per image, in the file order.
    const QStringList statuses = linesStarting(lines, QStringLiteral("STATUS "));
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0], QStringLiteral("Saved 2 new files."));
    EXPECT_TRUE(linesStarting(lines, QStringLiteral("ERROR ")).isEmpty()) << said.toStdString();
    const QStringList saved = linesStarting(lines, QStringLiteral("SAVED "));
    ASSERT_EQ(saved.size(), 2) << said.toStdString();
    const QStringList stems{QStringLiteral("Sunrise"), QStringLiteral("Harbour")};
    for (qsizetype i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(saved[i].toStdString());
        const QString path = saved[i].section(u' ', 0, -2);
        EXPECT_EQ(saved[i].section(u' ', -1), QStringLiteral("PDF"));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(output.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(stems[i]));
        EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).first, 0);
        EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path}).second.trimmed(),
                  QStringLiteral("1"));
    }

    // The cancelled run stops before its first image, or after whole,
    // checked copies if it was faster than the cancellation.
    EXPECT_TRUE(statuses[1] == QStringLiteral("Cancelled. Any files already saved are listed below.")
                || statuses[1].startsWith(QStringLiteral("Saved ")))
        << statuses[1].toStdString();
    for (const QFileInfo& entry : QDir(output.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
        SCOPED_TRACE(entry.fileName().toStdString());
        if (entry.suffix() == QStringLiteral("pdf"))
            continue;
        EXPECT_EQ(entry.suffix(), QStringLiteral("png"));
        const auto [code, text] = run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m"),
                                                                  entry.absoluteFilePath()});
        EXPECT_EQ(code, 0);
        EXPECT_EQ(text.trimmed(), QStringLiteral("PNG"));
    }

    // The originals are as they were, and every phase has its picture.
    EXPECT_EQ(digest(first), firstBytes);
    EXPECT_EQ(digest(second), secondBytes);
    const QStringList pictures = linesStarting(lines, QStringLiteral("SHOT "));
    EXPECT_EQ(pictures.size(), 10);
    for (const QString& picture : pictures) {
        const auto [code, text] = run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w"),
                                                                  picture});
        EXPECT_EQ(code, 0) << picture.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("PNG "))) << text.toStdString();
    }
}
