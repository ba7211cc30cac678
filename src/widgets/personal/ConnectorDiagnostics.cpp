#include "widgets/personal/ConnectorDiagnostics.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace pierlane {

QByteArray ConnectorDiagnostics::statusLine(const GitHubService& service, bool connected)
{
    QJsonObject object;
    object.insert(QStringLiteral("account"), service.username());
    object.insert(QStringLiteral("connected"), connected);
    object.insert(QStringLiteral("contributions"), service.total());
    object.insert(QStringLiteral("days"), qint64(service.days().size()));
    object.insert(QStringLiteral("status"), service.status());
    // The keys sort as listed; a slash only ever stands inside a string.
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line.replace("/", "\\/");
    line.append('\n');
    return line;
}

bool ConnectorDiagnostics::writeStandardOutput(const QByteArray& line)
{
    const size_t written = std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    return std::fflush(stdout) == 0 && written == size_t(line.size());
}

int ConnectorDiagnostics::connectGitHubCLI(Options options)
{
    GitHubService service(false, options.environment);
    std::optional<bool> attempt; // set when this attempt ended
    QEventLoop loop;
    QObject::connect(&service, &GitHubService::cliConnectFinished, &loop, [&](bool succeeded) {
        attempt = succeeded;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);

    service.connectCLI();
    if (service.loading()) {
        deadline.start(options.deadlineMs);
        loop.exec();
    }
    if (!attempt) {
        // Out of time: end the attempt (gh's process group goes with it).
        service.stop();
    }
    // Connected means this attempt delivered days, never data left by an
    // earlier connection.
    const bool connected = attempt.value_or(false) && service.usesCLI() && !service.days().isEmpty();
    const QByteArray line = statusLine(service, connected);
    const bool printed = options.write ? options.write(line) : writeStandardOutput(line);
    // The cache document is on disk before the process ends.
    if (ConnectorStorage* storage = service.storage())
        storage->waitForDone();
    return connected && printed ? 0 : 1;
}

} // namespace pierlane
