// Scripts written by LibreOffice (converted from plain text with soffice)
// import as RTF and as PDF (through Poppler) to the text that the system's
// own pdftotext reads from the same PDF, and to the words of the source.

#include "platform/linux/PopplerPdfPageRenderer.h"
#include "tools/script/ScriptImport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Runs `program` with `arguments` in `folder` (no shell); its output.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LibreOffice keeps its profile in the temporary folder, not the home.
    environment.insert(QStringLiteral("HOME"), folder);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The words of a text, for comparing texts that differ only in spacing.
QString words(const QString& text)
{
    return text.simplified();
}

} // namespace

TEST(ScriptImportOfficeFiles, RtfAndPdfFromLibreOfficeReadAsTheirText)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(soffice.isEmpty()) << "scripts/setup installs LibreOffice";
    ASSERT_FALSE(pdftotext.isEmpty()) << "scripts/setup installs poppler-utils";
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("talk.txt"));
    const QString text = QStringLiteral("Good morning, everyone.\nToday we read a script beside the camera.\n"
                                        "Caf\u00E9 au lait costs \u20AC3.\n");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + folder.filePath(QStringLiteral("profile"));
    for (const char* format : {"rtf", "pdf"}) {
        ASSERT_TRUE(run(soffice, {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                  QString::fromLatin1(format), QStringLiteral("--outdir"), folder.path(), source},
                        folder.path()))
            << format;
    }
    PopplerPdfPageRenderer pdf;

    const ScriptImport::Result rtf = ScriptImport::read(folder.filePath(QStringLiteral("talk.rtf")), pdf);
    ASSERT_TRUE(rtf.text.has_value());
    EXPECT_EQ(words(*rtf.text), words(text));

    const ScriptImport::Result fromPdf = ScriptImport::read(folder.filePath(QStringLiteral("talk.pdf")), pdf);
    ASSERT_TRUE(fromPdf.text.has_value());
    const std::optional<QByteArray> reference =
        run(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), folder.filePath(QStringLiteral("talk.pdf")),
                        QStringLiteral("-")},
            folder.path());
    ASSERT_TRUE(reference);
    EXPECT_EQ(words(*fromPdf.text), words(QString::fromUtf8(*reference)));
    EXPECT_EQ(words(*fromPdf.text), words(text));
}
