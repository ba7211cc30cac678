/*
 * Turns a finished probe's JSON report into a saved file, one printed line and an exit status.
 * Each path through finish() prints through either err, answering 1, or out, answering 0.
 */
#include "devtools/stress/NativeStressReport.h"

#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>

namespace pierlane {

namespace {

void print(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fputs(bytes.constData(), stream);
    // Flushed at once, so the line gets out even when the stream is buffered into a pipe.
    std::fflush(stream);
}

} // namespace

NativeStressReport::NativeStressReport(QString name)
    : name(std::move(name))
    , out([](const QString& line) { print(stdout, line); })
    , err([](const QString& line) { print(stderr, line); })
{
}

QByteArray NativeStressReport::encode(const QJsonObject& report)
{
    // A JSON object keeps its keys sorted, so the text is sorted as well.
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

int NativeStressReport::finish(const QString& path, const QJsonObject& report) const
{
    const QFileInfo file(path);
    QString problem;
    if (!QDir().mkpath(file.absolutePath()))
        problem = QStringLiteral("The folder “%1” could not be created.").arg(file.absolutePath());
    else if (const FileStatus written = AtomicFile::write(file.absoluteFilePath(), encode(report)); !written)
        problem = written.error;
    if (!problem.isEmpty()) {
        err(QStringLiteral("%1 report failed: %2").arg(name, problem));
        return 1;
    }
    // Tested only after the write, so a failed run still leaves its report on disk. A report
    // without a status reads as an empty string here and counts as completed.
    if (report.value(QStringLiteral("status")).toString() == QLatin1String("failed")) {
        err(QStringLiteral("%1 probe failed; report saved.").arg(name));
        return 1;
    }
    out(QStringLiteral("%1 probe completed; report saved.").arg(name));
    return 0;
}

} // namespace pierlane
