/*
 * Builds the office suite's argument list before a run and classifies the run afterwards:
 * resultWord() folds the process outcome and the PDF's presence into a word, and check() turns
 * that word into an error or nothing.
 */
#include "tools/presentations/PresentationPDFRun.h"

#include "platform/UtilityProcess.h"

#include <QUrl>

namespace pierlane {

QStringList PresentationPDFRun::arguments(const QString& profileFolder, const QString& outputFolder,
                                          const QString& copyPath)
{
    return {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded),
            QStringLiteral("--headless"),
            QStringLiteral("--norestore"),
            QStringLiteral("--nolockcheck"),
            QStringLiteral("--convert-to"),
            QStringLiteral("pdf"),
            QStringLiteral("--outdir"),
            outputFolder,
            copyPath};
}

QString PresentationPDFRun::resultWord(const UtilityProcessResult& result, bool pdfWritten)
{
    switch (result.outcome) {
    case UtilityProcessOutcome::exited:
        // The exit status is consulted for this outcome alone, so a run that timed out is TIMEOUT
        // even when a PDF was left behind.
        return result.status == 0 && pdfWritten ? QStringLiteral("OK") : QStringLiteral("FAILED");
    case UtilityProcessOutcome::timedOut:
        return QStringLiteral("TIMEOUT");
    case UtilityProcessOutcome::cancelled:
        return QStringLiteral("CANCELLED");
    case UtilityProcessOutcome::launchFailed:
    case UtilityProcessOutcome::outputLimit:
    case UtilityProcessOutcome::readFailed:
        break;
    }
    return QStringLiteral("FAILED");
}

std::optional<PresentationPDFError> PresentationPDFRun::check(const QString& word)
{
    if (word == u"OK")
        return std::nullopt;
    if (word == u"TIMEOUT")
        return PresentationPDFError::timedOut;
    if (word == u"CANCELLED")
        return PresentationPDFError::cancelled;
    return PresentationPDFError::exportFailed;
}

} // namespace pierlane
