/*
 * Gathers the values handed over in Sources into one JSON object and writes it as a single line,
 * with an exit code to tell how it went. Control runs from run() through build(), which checks the
 * sources, reads the executable path, then fills the object. A non-empty failure string is the one
 * signal that build() gave up. It becomes a sentence for the complain callback, while the write
 * callback receives finished reports alone. The functions keep no state between calls.
 */
#include "permissions/PermissionDiagnostics.h"

#include "foundation/FileDescriptor.h"

#include "dock/model/PermissionMonitor.h"
#include "dock/model/PermissionSnapshot.h"
#include "platform/ScreenCapture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>

#include <unistd.h>

#include <cerrno>

namespace pierlane::PermissionDiagnostics {

namespace {

// Stateless makes the decoder treat a sequence cut off at the end of the input as an error instead
// of holding it back for a next call. The bytes 61 C3, for example, give nothing rather than "a".
std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Covers what build() calls or dereferences without a further check: an empty std::function would
// throw and a null provider would crash. The write and complain callbacks are left out because
// run() and say() test those themselves.
bool complete(const Sources& sources)
{
    return sources.executablePath && sources.permissions && sources.screenCapture && sources.displayCount
        && sources.preferences;
}

void say(const Sources& sources, const QString& sentence)
{
    if (sources.complain)
        sources.complain(QStringLiteral("PierLane: %1\n").arg(sentence).toUtf8());
}

} // namespace

QString codeIdentity(const QString& path)
{
    const QString unavailable = QStringLiteral("unavailable");
    if (path.isEmpty())
        return unavailable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unavailable;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData fails on a read error, and on a folder (which opens but does
    // not read).
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return unavailable;
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // kept as it is. Chained arg() calls would put the hash inside such a path.
    return QStringLiteral("path=%1 sha256=%2").arg(path, QString::fromLatin1(hash.result().toHex()));
}

Report build(const Sources& sources)
{
    Report report;
    if (!complete(sources)) {
        report.failure = QStringLiteral("a source of the report is missing");
        return report;
    }
    const std::optional<QByteArray> rawPath = sources.executablePath();
    if (!rawPath || rawPath->isEmpty()) {
        report.failure = QStringLiteral("the running executable's path is unknown");
        return report;
    }
    // A path that is not text cannot be written into JSON without changing
    // it; a report naming another file would be worse than none.
    const std::optional<QString> path = strictUtf8(*rawPath);
    if (!path) {
        report.failure = QStringLiteral("the running executable's path is not valid UTF-8");
        return report;
    }

    // Read once, so that the space and display policies below come from the same set of
    // preferences.
    const DockBehaviorPreferences preferences = sources.preferences();
    QJsonObject& object = report.object;
    object.insert(QStringLiteral("bundlePath"), *path);
    object.insert(QStringLiteral("bundleID"), sources.bundleID);
    object.insert(QStringLiteral("version"), sources.version);
    object.insert(QStringLiteral("build"), sources.build);
    // An unreadable executable does not fail the report; this field then reads "unavailable" and
    // the rest is still written.
    object.insert(QStringLiteral("designatedRequirement"), codeIdentity(*path));
    object.insert(QStringLiteral("accessibility"), sources.permissions->windowAccess());
    object.insert(QStringLiteral("screenRecordingPreflight"), sources.screenCapture->preflight());
    object.insert(QStringLiteral("microphone"),
                  rawValue(PermissionMonitor::deviceAccess(sources.permissions->microphone())));
    object.insert(QStringLiteral("calendar"), rawValue(PermissionMonitor::eventAccess(sources.permissions->calendar())));
    object.insert(QStringLiteral("reminders"),
                  rawValue(PermissionMonitor::eventAccess(sources.permissions->reminders())));
    object.insert(QStringLiteral("displayCount"), sources.displayCount());
    object.insert(QStringLiteral("spacePolicy"), rawValue(preferences.space));
    object.insert(QStringLiteral("displayPolicy"), rawValue(preferences.display));
    return report;
}

int run(const Sources& sources)
{
    const Report report = build(sources);
    if (!report.failure.isEmpty()) {
        say(sources, QStringLiteral("the permission report could not be built: %1.").arg(report.failure));
        return 1;
    }
    // A QJsonObject keeps its keys sorted, and the compact form is one line.
    QByteArray line = QJsonDocument(report.object).toJson(QJsonDocument::Compact);
    if (line.isEmpty()) {
        say(sources, QStringLiteral("the permission report could not be built: the JSON writer gave nothing."));
        return 1;
    }
    // The newline is added after the emptiness check, which could otherwise never find an empty
    // line.
    line += '\n';
    if (!sources.write || !sources.write(line)) {
        say(sources, QStringLiteral("the permission report could not be written to standard output."));
        return 1;
    }
    return 0;
}

bool writeStandardOutput(const QByteArray& line)
{
    return FileDescriptor::writeAll(STDOUT_FILENO, line);
}

void writeStandardError(const QByteArray& sentence)
{
    // Nothing is left to tell when even standard error fails.
    FileDescriptor::writeAll(STDERR_FILENO, sentence);
}

} // namespace pierlane::PermissionDiagnostics
