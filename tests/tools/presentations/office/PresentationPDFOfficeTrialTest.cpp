// The export service with the real LibreOffice and qpdf, on decks that
// LibreOffice itself makes from a flat presentation written here (PPTX and
// PPT): each export is a PDF that qpdf and pdfinfo accept, a cancel leaves
// no process of the run and no work folder, and a LibreOffice already
// running on another profile is left alone. Skipped where LibreOffice is
// not installed.
#include "tools/presentations/PresentationPDFService.h"

#include "tools/presentations/office/FlatPresentation.h"

#include "foundation/TaskCancellation.h"
#include "platform/linux/QpdfDocumentEngine.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

QString run(const QString& program, const QStringList& arguments, int timeoutMs = 120'000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("<timed out>");
    }
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

int exitCode(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60'000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The process ids whose command line holds `text` (pgrep -f), for the
// runs of this test alone: `text` is a path under its own folder.
QList<qint64> processesMentioning(const QString& text)
{
    QList<qint64> pids;
    for (const QString& line : run(QStringLiteral("/usr/bin/pgrep"), {QStringLiteral("-f"), text}).split(u'\n'))
        if (line.trimmed().toLongLong() > 1)
            pids.append(line.trimmed().toLongLong());
    return pids;
}

bool groupEmpty(qint64 group)
{
    return run(QStringLiteral("/usr/bin/pgrep"), {QStringLiteral("-g"), QString::number(group)}).trimmed().isEmpty();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

struct Trial : ::testing::Test {
    QString office;
    QTemporaryDir root;
    QpdfDocumentEngine engine;
    QString temporary, profile, decks, output;
    std::unique_ptr<PresentationPDFService> service;

    void SetUp() override
    {
        office = PresentationPDFService::installedProgram();
        if (office.isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed";
        temporary = root.filePath(QStringLiteral("tmp"));
        profile = root.filePath(QStringLiteral("cache/LibreOffice"));
        decks = root.filePath(QStringLiteral("decks"));
        output = root.filePath(QStringLiteral("out"));
        for (const QString& folder : {temporary, decks, output})
            QDir().mkpath(folder);
        PresentationPDFService::Environment environment;
        environment.program = office;
        environment.profileFolder = profile;
        environment.temporaryFolder = temporary;
        environment.pdfEngine = &engine;
        service = std::make_unique<PresentationPDFService>(environment);
    }

    // The decks LibreOffice makes of the flat presentation, on the profile
    // of the test's stand-in for the user's own LibreOffice (so that profile
    // is made before that LibreOffice starts, which then never restarts).
    void makeDecks()
    {
        const QString flat = root.filePath(QStringLiteral("Trial.fodp"));
        QFile file(flat);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::flatPresentation(3));
        file.close();
        const QString maker = QUrl::fromLocalFile(root.filePath(QStringLiteral("user-profile"))).toString();
        for (const QString& format : {QStringLiteral("pptx"), QStringLiteral("ppt")}) {
            run(office, {"-env:UserInstallation=" + maker, "--headless", "--norestore", "--convert-to", format,
                         "--outdir", decks, flat});
            ASSERT_TRUE(QFileInfo::exists(decks + "/Trial." + format)) << format.toStdString();
        }
    }
};

} // namespace

TEST_F(Trial, DecksTheSuiteMadeExportToCheckedPDFsBesideEachOther)
{
    makeDecks();
    // A LibreOffice on another profile, as a user's own would be.
    const QString userProfile = QUrl::fromLocalFile(root.filePath(QStringLiteral("user-profile"))).toString();
    QProcess users;
    users.start(office, {"-env:UserInstallation=" + userProfile, "--headless", "--norestore"});
    ASSERT_TRUE(users.waitForStarted());
    // Its launcher and the office process it starts, once both are up and
    // the set holds still for a second.
    QList<qint64> usersBefore;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<qint64> now = processesMentioning(root.filePath("user-profile"));
            const bool settled = now.size() >= 2 && now == usersBefore;
            usersBefore = now;
            if (!settled)
                QThread::msleep(1000);
            return settled;
        },
        30'000));

    QStringList published;
    for (const QString& format : {QStringLiteral("ppt"), QStringLiteral("pptx")}) {
        SCOPED_TRACE(format.toStdString());
        TaskCancellation token;
        const PresentationConversion outcome = service->perform(
            QUrl::fromLocalFile(decks + "/Trial." + format), QUrl::fromLocalFile(output + "/Trial.pdf"), token);
        ASSERT_TRUE(std::holds_alternative<QString>(outcome))
            << PresentationPDFErrors::message(std::get<PresentationFailure>(outcome)).toStdString();
        published.append(std::get<QString>(outcome));
        EXPECT_EQ(exitCode(QStringLiteral("/usr/bin/qpdf"), {"--check", published.last()}), 0);
        EXPECT_TRUE(run(QStringLiteral("/usr/bin/pdfinfo"), {published.last()}).contains(QRegularExpression("Pages:\\s+3\\n")));
        EXPECT_EQ(entries(temporary), QStringList());
    }
    // The same name twice: the plain name first, then the first free number.
    EXPECT_EQ(published, (QStringList{output + "/Trial.pdf", output + "/Trial (2).pdf"}));
    EXPECT_EQ(entries(output), (QStringList{"Trial (2).pdf", "Trial.pdf"}));

    // A cancel while the suite runs.
    TaskCancellation token;
    PresentationConversion outcome;
    std::thread worker([&] {
        outcome = service->perform(QUrl::fromLocalFile(decks + "/Trial.pptx"), QUrl::fromLocalFile(output + "/Late.pdf"),
                                   token);
    });
    QList<qint64> running;
    waitUntil([&] { return !(running = processesMentioning(temporary + "/PierLane-Presentation-")).isEmpty(); },
              30'000);
    ASSERT_FALSE(running.isEmpty());
    const qint64 group = ::getpgid(pid_t(running.first()));
    ASSERT_GT(group, 1);
    token.cancel();
    worker.join();
    EXPECT_EQ(std::get<PresentationFailure>(outcome), PresentationFailure(PresentationPDFError::cancelled));
    EXPECT_TRUE(waitUntil([&] { return groupEmpty(group); }, 3'000));
    EXPECT_TRUE(processesMentioning(temporary + "/PierLane-Presentation-").isEmpty());
    EXPECT_EQ(entries(temporary), QStringList());
    EXPECT_FALSE(QFileInfo::exists(output + "/Late.pdf"));

    // The profile the killed run used serves the next conversion.
    TaskCancellation again;
    const PresentationConversion next = service->perform(QUrl::fromLocalFile(decks + "/Trial.pptx"),
                                                         QUrl::fromLocalFile(output + "/Again.pdf"), again);
    EXPECT_EQ(next, PresentationConversion(output + "/Again.pdf"));
    EXPECT_EQ(entries(temporary), QStringList());

    // The user's LibreOffice still runs, untouched.
    EXPECT_EQ(processesMentioning(root.filePath("user-profile")), usersBefore);
    EXPECT_EQ(users.state(), QProcess::Running);
    // Ended by id: the launcher and the office process it started.
    for (const qint64 pid : processesMentioning(root.filePath("user-profile")))
        ::kill(pid_t(pid), SIGKILL);
    users.waitForFinished();
}
