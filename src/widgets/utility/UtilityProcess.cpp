/*
 * Runs one child process on the calling thread by polling: each pass checks the token, then the
 * deadline, then reads a slice of output. The token shares a bare child pointer with the
 * cancelling thread under a mutex, so the pointer is attached after the start and detached before
 * the child is destroyed.
 */
#include "widgets/utility/UtilityProcess.h"

#include "platform/ChildProcess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <memory>

namespace pierlane {

namespace {

constexpr int readWaitMs = 10;
constexpr int reapGraceMs = 150;

} // namespace

void UtilityProcessCancellation::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    // The kill happens under the lock because detach() takes the same mutex, so the child cannot
    // be destroyed between the test and the call.
    if (m_child)
        m_child->killGroup();
}

bool UtilityProcessCancellation::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

// Test and store share one lock: a cancel() either came earlier and is seen here, or comes later
// and finds the child to kill.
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

UtilityProcessResult UtilityProcess::run(const QString& program, const QStringList& arguments, const Options& options,
                                         UtilityProcessCancellation& cancellation)
{
    UtilityProcessResult result;
    if (cancellation.isCancelled()) {
        result.outcome = UtilityProcessOutcome::cancelled;
        return result;
    }
    ChildProcess::Options childOptions;
    childOptions.workingDirectory = options.workingDirectory;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(program, arguments, childOptions);
    if (!child) {
        result.outcome = cancellation.isCancelled() ? UtilityProcessOutcome::cancelled
                                                    : UtilityProcessOutcome::launchFailed;
        return result;
    }

    // Every way out kills the group and reaps the child before the handle goes.
    auto finish = [&](UtilityProcessOutcome outcome) {
        // Detaching comes first, since the child dies when run() returns and cancel() must not
        // reach it by then.
        cancellation.detach();
        child->killGroup();
        child->terminate(reapGraceMs);
        result.outcome = outcome;
        if (outcome != UtilityProcessOutcome::exited)
            result.output.clear();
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
        const QByteArray chunk = child->readOutput(ended ? 0 : readWaitMs);
        if (!chunk.isEmpty()) {
            // Tested before appending, so the buffer never exceeds the limit; with 65536, exactly
            // 65536 bytes pass and one more ends the run.
            if (output.size() + chunk.size() > limit)
                return finish(UtilityProcessOutcome::outputLimit);
            output.append(chunk);
            // Going round again repeats the token and deadline checks, so a child that writes
            // without pause can still be stopped.
            continue;
        }
        if (ended) {
            // The child has ended and its pipe is drained (a descendant that
            // still holds the pipe open does not keep the run waiting).
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Decoding the whole buffer at once keeps characters split between two chunks intact;
            // the stateless flag makes a sequence cut off at the very end an error.
            const QString text = decoder.decode(output);
            if (decoder.hasError())
                return finish(UtilityProcessOutcome::readFailed);
            result.output = text;
            return finish(UtilityProcessOutcome::exited);
        }
        if (const std::optional<int> status = child->exitStatus()) {
            result.status = *status;
            ended = true;
            // One more pass is needed, because the child may have written between the empty read
            // and its exit.
            continue;
        }
        // The output was closed while the child runs on: wait without spinning.
        if (waited.elapsed() < readWaitMs / 2)
            QThread::msleep(readWaitMs);
    }
}

} // namespace pierlane
