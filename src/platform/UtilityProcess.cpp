#include "platform/UtilityProcess.h"

#include "platform/ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <memory>

namespace pierlane {

namespace {

// The longest pause of one turn without data: a deadline or a cancel takes
// effect within about this long.
constexpr int utilityRunPauseMs = 10;
constexpr int utilitySnapshotOutputLimit = 65536;

// Asks the child's group to end and waits up to `graceMs` for the child to
// do so, reading and dropping what it still writes so that a child that
// flushes on its way out is not stuck on a full pipe. Returns early on a
// cancel; the caller kills the group and reaps either way.
void askToEnd(ChildProcess& child, int graceMs, const UtilityProcessCancellation& cancellation)
{
    child.requestTermination();
    const QDeadlineTimer grace(graceMs);
    while (!grace.hasExpired() && !cancellation.isCancelled()) {
        if (child.exitStatus())
            return;
        QElapsedTimer waited;
        waited.start();
        const int pause = int(std::min<qint64>(utilityRunPauseMs, std::max<qint64>(1, grace.remainingTime())));
        const QByteArray dropped = child.readOutput(pause, utilitySnapshotOutputLimit);
        // The output has ended while the child lives on: wait without spinning.
        if (dropped.isEmpty() && waited.elapsed() < pause / 2)
            QThread::msleep(pause);
    }
}

} // namespace

void UtilityProcessCancellation::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_child)
        m_child->killGroup();
}

bool UtilityProcessCancellation::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool UtilityProcessCancellation::attach(ChildProcess* child)
{
    std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return false;
    m_child = child;
    return true;
}

void UtilityProcessCancellation::detach()
{
    std::lock_guard lock(m_mutex);
    m_child = nullptr;
}

bool UtilityProcessLifetime::insert(const std::shared_ptr<UtilityProcessCancellation>& token)
{
    std::lock_guard lock(m_mutex);
    if (!m_accepting) {
        token->cancel();
        return false;
    }
    m_tokens.insert(token);
    return true;
}

void UtilityProcessLifetime::remove(const std::shared_ptr<UtilityProcessCancellation>& token)
{
    std::lock_guard lock(m_mutex);
    m_tokens.erase(token);
}

void UtilityProcessLifetime::cancelAll(bool close)
{
    std::lock_guard lock(m_mutex);
    if (close)
        m_accepting = false;
    for (const auto& token : m_tokens)
        token->cancel();
    m_tokens.clear();
}

void UtilityProcessLifetime::reopen()
{
    std::lock_guard lock(m_mutex);
    m_accepting = true;
}

bool UtilityProcessLifetime::isAccepting() const
{
    std::lock_guard lock(m_mutex);
    return m_accepting;
}

int UtilityProcessLifetime::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_tokens.size());
}

UtilityProcessResult UtilityProcess::run(const QString& program, const QStringList& arguments, const Options& options,
                                         UtilityProcessCancellation& cancellation)
{
    UtilityProcessResult result;
    if (cancellation.isCancelled()) {
        result.outcome = UtilityProcessOutcome::cancelled;
        return result;
    }
    // Only an absolute path: a bare name would depend on the working
    // directory, and nothing is ever searched for in PATH.
    if (program.isEmpty() || !QDir::isAbsolutePath(program)) {
        result.outcome = UtilityProcessOutcome::launchFailed;
        return result;
    }
    ChildProcess::Options childOptions;
    childOptions.workingDirectory = options.workingDirectory;
    childOptions.environmentOverrides = options.environment;
    childOptions.wholeEnvironment = options.wholeEnvironment;
    childOptions.addressSpaceLimit = options.addressSpaceLimit;
    // The run alone reaps its child, so the group id stays the child's until
    // the group has been killed.
    childOptions.followEnd = false;
    QString launchError;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(program, arguments, childOptions, &launchError);
    if (!child) {
        result.outcome = cancellation.isCancelled() ? UtilityProcessOutcome::cancelled
                                                    : UtilityProcessOutcome::launchFailed;
        if (result.outcome == UtilityProcessOutcome::launchFailed)
            result.launchError = launchError;
        return result;
    }

    // Every way out, the normal end included, forgets the child in the token
    // first (so a later cancel never signals a reused id), kills the group
    // and reaps; the handle then closes the pipe.
    auto finish = [&](UtilityProcessOutcome outcome) {
        const bool overran = outcome == UtilityProcessOutcome::timedOut || outcome == UtilityProcessOutcome::outputLimit;
        if (overran && options.terminationGraceMilliseconds > 0)
            askToEnd(*child, options.terminationGraceMilliseconds, cancellation);
        cancellation.detach();
        child->killGroupAndReap(reapGraceMilliseconds);
        child.reset();
        result.outcome = outcome;
        if (outcome != UtilityProcessOutcome::exited) {
            result.output.clear();
            result.bytes.clear();
        }
        return result;
    };
    if (!cancellation.attach(child.get()))
        return finish(UtilityProcessOutcome::cancelled);

    const qint64 limit = std::max(1, options.outputLimit);
    const QDeadlineTimer deadline(qint64(std::max(options.timeout, 0.01) * 1000));
    QByteArray output;
    bool ended = false;
    for (;;) {
        if (cancellation.isCancelled())
            return finish(UtilityProcessOutcome::cancelled);
        if (deadline.hasExpired())
            return finish(UtilityProcessOutcome::timedOut);
        QElapsedTimer waited;
        waited.start();
        const int pause = ended ? 0 : int(std::min<qint64>(utilityRunPauseMs, std::max<qint64>(1, deadline.remainingTime())));
        // At most one byte past the limit is read: enough to see it crossed.
        const QByteArray chunk = child->readOutput(pause, limit - output.size() + 1);
        if (!chunk.isEmpty()) {
            // Counted in raw bytes; the buffer never grows past the limit.
            if (output.size() + chunk.size() > limit)
                return finish(UtilityProcessOutcome::outputLimit);
            output.append(chunk);
            continue;
        }
        if (ended) {
            // The child has ended and its pipe is drained (a descendant that
            // still holds the pipe open does not keep the run waiting; the
            // group kill ends it).
            if (options.rawOutput) {
                result.bytes = output;
                return finish(UtilityProcessOutcome::exited);
            }
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoder.decode(output);
            if (decoder.hasError())
                return finish(UtilityProcessOutcome::readFailed);
            result.output = text;
            return finish(UtilityProcessOutcome::exited);
        }
        // Looks without reaping, so the group id stays reserved.
        if (const std::optional<int> status = child->exitStatus()) {
            result.status = *status;
            ended = true;
            continue;
        }
        // The output was closed while the child runs on: wait without spinning.
        if (waited.elapsed() < utilityRunPauseMs / 2)
            QThread::msleep(utilityRunPauseMs);
    }
}

std::optional<QString> UtilityProcessSnapshot::output(UtilityProcessLifetime& captures, const QString& program,
                                                      const QStringList& arguments, double timeout)
{
    auto token = std::make_shared<UtilityProcessCancellation>();
    if (!captures.insert(token))
        return std::nullopt;
    UtilityProcess::Options options;
    options.timeout = timeout;
    options.outputLimit = utilitySnapshotOutputLimit;
    const UtilityProcessResult result = UtilityProcess::run(program, arguments, options, *token);
    captures.remove(token);
    if (!result.succeeded())
        return std::nullopt;
    return result.output;
}

} // namespace pierlane
