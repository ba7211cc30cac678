#include "music/NowPlayingStream.h"

#include "platform/ChildProcess.h"

#include <QDir>

#include <cerrno>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace pierlane {

std::unique_ptr<NowPlayingStreamRun> NowPlayingProcessStream::launch(const QString& program,
                                                                     const QStringList& arguments)
{
    // Only the helper's own absolute path: a relative one would be looked up
    // in whatever the working directory happens to be.
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return nullptr;
    // Without a way to wake the reader it could not be stopped while the
    // helper is quiet: no run at all then.
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return nullptr;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(program, arguments);
    if (!child) {
        ::close(wakeFd);
        return nullptr;
    }
    return std::unique_ptr<NowPlayingStreamRun>(
        new NowPlayingProcessStream(std::shared_ptr<ChildProcess>(std::move(child)), wakeFd));
}

NowPlayingProcessStream::NowPlayingProcessStream(std::shared_ptr<ChildProcess> process, int wakeFd)
    : m_process(std::move(process))
    , m_wakeFd(wakeFd)
{
}

void NowPlayingProcessStream::start()
{
    if (!m_reader.joinable() && !m_cancelled)
        m_reader = std::thread([this] { readLoop(); });
}

NowPlayingProcessStream::~NowPlayingProcessStream()
{
    m_cancelled = true;
    const std::uint64_t one = 1;
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    if (m_reader.joinable())
        m_reader.join();
    ::close(m_wakeFd);
}

void NowPlayingProcessStream::readLoop()
{
    // Signals are emitted from this thread; receivers on the main thread get
    // them queued, in order. The destructor joins this thread, so the object
    // outlives every emission. The wait has no time-out: the thread sleeps
    // until the helper writes, its output ends or the destructor wakes it.
    while (!m_cancelled) {
        ChildProcess::OutputWait wait = m_process->waitForOutput(m_wakeFd, readChunkBytes);
        ++m_wakes;
        if (m_cancelled || wait.woken)
            return;
        if (!wait.data.isEmpty()) {
            emit output(wait.data);
            continue;
        }
        if (wait.ended)
            break;
    }
    if (!m_cancelled)
        emit ended();
}

} // namespace pierlane
