/*
 * Obtains a pairing token by running the host's command-line tool on a thread-pool worker and
 * handing the outcome back on the main thread. credential() queues one task, which calls capture()
 * to run the tool and sort its end into output, error, launch error or cancelled, then has the
 * output parsed for the chosen endpoint. The task owns copies of the options and a share of the
 * lifetime, so it can finish after the pairing object is gone. The object itself is only checked
 * at delivery, which needs the main event loop to be running.
 */
#include "agents/T3ReplyCLIPairing.h"

#include "agents/T3ReplyPairingOutput.h"
#include "platform/UtilityProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <atomic>

#include <unistd.h>

namespace pierlane {

namespace {

// Cancelling only sets a flag: the tool runs on until it ends or meets its bounds, and the flag is
// read once, just before delivery.
class CLIPairingRequest : public T3ReplyPairingRequest {
public:
    void cancel() override { cancelled = true; }
    std::atomic<bool> cancelled = false;
};

} // namespace

T3ReplyCLIPairing::T3ReplyCLIPairing(QObject* parent)
    : T3ReplyCLIPairing(Options{}, parent)
{
}

T3ReplyCLIPairing::T3ReplyCLIPairing(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_lifetime(std::make_shared<UtilityProcessLifetime>())
{
}

T3ReplyCLIPairing::~T3ReplyCLIPairing()
{
    m_lifetime->cancelAll(true);
}

QString T3ReplyCLIPairing::toolPath(const QString& homeFolder)
{
    return homeFolder + QStringLiteral("/.t3/bin/t3");
}

QStringList T3ReplyCLIPairing::arguments()
{
    return {QStringLiteral("pair"),  QStringLiteral("--scope"), QStringLiteral("orchestration:read"),
            QStringLiteral("--scope"), QStringLiteral("orchestration:operate"), QStringLiteral("--ttl"),
            QStringLiteral("5m"),    QStringLiteral("--label"), QStringLiteral("PierLane replies")};
}

QHash<QString, QString> T3ReplyCLIPairing::environmentOverrides(const QString& homeFolder)
{
    return {{QStringLiteral("T3CODE_HOME"), homeFolder + QStringLiteral("/.t3")}};
}

T3ReplyCLIPairing::Capture T3ReplyCLIPairing::capture(const QString& tool, const QString& homeFolder,
                                                      const Options& options,
                                                      const std::shared_ptr<UtilityProcessLifetime>& lifetime)
{
    Capture capture;
    // This check may be out of date by the launch, and a searchable directory passes it too, so a
    // failed launch still has its own outcome below.
    if (tool.isEmpty() || ::access(QFile::encodeName(tool).constData(), X_OK) != 0) {
        capture.error = T3ReplyError::pairingFailed;
        return capture;
    }
    auto token = std::make_shared<UtilityProcessCancellation>();
    // The token is registered before the launch so that the destructor's cancelAll() can reach the
    // run. A refused registration counts as cancelled and the tool is not started.
    if (!lifetime->insert(token)) {
        capture.cancelled = true;
        return capture;
    }
    UtilityProcess::Options run;
    run.timeout = options.deadline;
    run.outputLimit = T3ReplyPairingOutput::outputLimit;
    run.environment = environmentOverrides(homeFolder);
    run.wholeEnvironment = true;
    run.rawOutput = true;
    run.terminationGraceMilliseconds = options.terminationGraceMilliseconds;
    const UtilityProcessResult result = UtilityProcess::run(tool, arguments(), run, *token);
    lifetime->remove(token);
    switch (result.outcome) {
    case UtilityProcessOutcome::exited:
        // Output counts only with status 0: a tool that prints a pairing line and then exits with
        // 1 still gives pairingFailed.
        if (result.status == 0)
            capture.output = result.bytes;
        else
            capture.error = T3ReplyError::pairingFailed;
        break;
    case UtilityProcessOutcome::launchFailed:
        // The text must not be empty, because credential() recognises a failed launch by it; an
        // empty one would be taken for a successful run with no output.
        capture.launchError = result.launchError.isEmpty() ? QStringLiteral("Could not start %1").arg(tool)
                                                           : result.launchError;
        break;
    case UtilityProcessOutcome::cancelled:
        capture.cancelled = true;
        break;
    case UtilityProcessOutcome::timedOut:
    case UtilityProcessOutcome::outputLimit:
    case UtilityProcessOutcome::readFailed:
        capture.error = T3ReplyError::pairingFailed;
        break;
    }
    return capture;
}

std::shared_ptr<T3ReplyPairingRequest> T3ReplyCLIPairing::credential(const T3ReplyEndpoint& endpoint, Handler done)
{
    auto request = std::make_shared<CLIPairingRequest>();
    const QString home = m_options.homeFolder.isEmpty() ? QDir::homePath() : m_options.homeFolder;
    const QString tool = toolPath(home);
    QPointer<T3ReplyCLIPairing> guard(this);
    QThreadPool::globalInstance()->start([request, guard, done = std::move(done), endpoint, home, tool,
                                          options = m_options, lifetime = m_lifetime]() mutable {
        const Capture captured = capture(tool, home, options, lifetime);
        T3ReplyPairingOutcome outcome;
        if (captured.cancelled) {
            outcome.cancelled = true;
        } else if (captured.error) {
            outcome.error = captured.error;
        } else if (!captured.launchError.isEmpty()) {
            outcome.launchError = captured.launchError;
        } else {
            // Reaching this branch means the tool exited with 0. Its output may still be unusable,
            // and then the parser's exception becomes the outcome's error.
            try {
                outcome.token = T3ReplyPairingOutput::token(captured.output, endpoint);
            } catch (const T3ReplyException& error) {
                outcome.error = error.error();
            }
        }
        // Handed to the application object, which outlives every pairing;
        // the pairing itself is only looked at on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [request, guard, done = std::move(done), outcome = std::move(outcome)]() mutable {
                if (!guard)
                    return;
                // A cancelled request still gets its handler called, but with a cancelled outcome
                // in place of any token already obtained.
                if (request->cancelled)
                    outcome = T3ReplyPairingOutcome{QString(), std::nullopt, QString(), true};
                if (done)
                    done(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
    return request;
}

} // namespace pierlane
