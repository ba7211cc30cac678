#include "music/MediaHelperRun.h"

#include "foundation/Instrumentation.h"
#include "music/MediaHelper.h"
#include "platform/ChildProcess.h"
#include "platform/UtilityProcess.h"

#include <QDir>

namespace pierlane {

std::optional<QByteArray> MediaHelperRun::read(const QString& program, const QStringList& arguments, double timeout,
                                               UtilityProcessLifetime* lifetime)
{
    auto token = std::make_shared<UtilityProcessCancellation>();
    if (lifetime && !lifetime->insert(token))
        return std::nullopt;
    UtilityProcess::Options options;
    options.timeout = timeout * Instrumentation::childTimeScale;
    // One byte under the reply limit is the most a reply may hold: a reply of
    // the limit itself ends the run as too long.
    options.outputLimit = int(MediaHelper::replyLimit - 1);
    const UtilityProcessResult result = UtilityProcess::run(program, arguments, options, *token);
    if (lifetime)
        lifetime->remove(token);
    if (!result.succeeded())
        return std::nullopt;
    // The runner hands out checked UTF-8 text; its bytes are the output's.
    return result.output.toUtf8();
}

MediaHelperRun::Reader MediaHelperRun::reader(std::shared_ptr<UtilityProcessLifetime> lifetime)
{
    return [lifetime = std::move(lifetime)](const QString& program, const QStringList& arguments, double timeout) {
        return read(program, arguments, timeout, lifetime.get());
    };
}

std::unique_ptr<MediaCommandRun> MediaCommandProcess::launch(const QString& program, const QStringList& arguments)
{
    // Only the helper's own absolute path; nothing is searched for or taken
    // relative to the working directory.
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return nullptr;
    ChildProcess::Options options;
    options.discardOutput = true;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(program, arguments, options);
    if (!child)
        return nullptr;
    return std::unique_ptr<MediaCommandRun>(new MediaCommandProcess(std::shared_ptr<ChildProcess>(std::move(child))));
}

MediaCommandProcess::MediaCommandProcess(std::shared_ptr<ChildProcess> process)
    : m_process(std::move(process))
{
    // The handler runs on the process's follower thread: it only reads the
    // status and posts the report to this object's thread. A report posted
    // to a run that is gone by then is discarded with it.
    ChildProcess* child = m_process.get();
    m_process->setTerminationHandler([this, child] {
        const int status = child->exitStatus().value_or(-1);
        QMetaObject::invokeMethod(
            this, [this, status] { emit finished(status); }, Qt::QueuedConnection);
    });
}

MediaCommandProcess::~MediaCommandProcess()
{
    // Once this returns the handler is not called any more, and nothing it
    // posted earlier reaches this object.
    m_process->clearTerminationHandler();
}

} // namespace pierlane
