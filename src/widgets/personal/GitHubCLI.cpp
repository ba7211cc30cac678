/*
 * Runs the gh program on a pool thread and hands the decoded account, or the reason there is none,
 * to a handler on the context's thread. The task returned to the caller is shared with the pool
 * job, so dropping it does not end the run; cancel() does.
 */
#include "widgets/personal/GitHubCLI.h"

#include "foundation/MainThreadHandOff.h"
#include "widgets/personal/GitHubClient.h"
#include "platform/UtilityProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>

namespace pierlane {

namespace {

// Shared between threads: cancel() is called by the holder while the pool job reads the flag,
// hence the atomic.
class GitHubCLITask : public GitHubTask {
public:
    void cancel() override
    {
        cancelled = true;
        token->cancel();
    }

    std::atomic<bool> cancelled = false;
    std::shared_ptr<UtilityProcessCancellation> token = std::make_shared<UtilityProcessCancellation>();
};

} // namespace

std::shared_ptr<GitHubTask> GitHubCLI::fetch(QObject* context, Handler handler, const Options& options)
{
    auto task = std::make_shared<GitHubCLITask>();
    QStringList searchPath = options.searchPath;
    // PATH is read here, before the job is queued, so later changes to the environment do not
    // affect this fetch.
    if (searchPath.isEmpty())
        searchPath = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QPointer<QObject> guard(context);

    QThreadPool::globalInstance()->start([task, guard, handler = std::move(handler), searchPath, options]() mutable {
        GitHubResult<Account> result;
        const std::optional<QString> program = findExecutable(searchPath);
        if (!program) {
            result.failure = GitHubFailure::of(GitHubCLIFailure::missing);
        } else {
            UtilityProcess::Options run;
            run.timeout = options.timeout;
            run.outputLimit = options.outputLimit;
            run.environment = environmentOverrides();
            const UtilityProcessResult outcome = UtilityProcess::run(*program, arguments(), run, *task->token);
            // Tested before the outcome, because a run ended by cancel() could otherwise be
            // reported as an authentication failure.
            if (task->cancelled || task->token->isCancelled()) {
                result.failure = GitHubFailure::cancellation();
            } else if (!outcome.succeeded()) {
                // Every run that did not succeed is reported this way, whatever its cause.
                result.failure = GitHubFailure::of(GitHubCLIFailure::authentication);
            } else {
                std::variant<Account, GitHubFailure> decoded = decode(outcome.output.toUtf8());
                if (auto* account = std::get_if<Account>(&decoded))
                    result.value = std::move(*account);
                else
                    result.failure = std::get<GitHubFailure>(decoded);
            }
        }
        postWhileAlive(guard, [task, handler = std::move(handler), result = std::move(result)]() mutable {
            // Checked again on delivery: a cancel() made after the result was posted but before
            // this runs still keeps the handler from being called.
            if (!task->cancelled && handler)
                handler(std::move(result));
        });
    });
    return task;
}

} // namespace pierlane
