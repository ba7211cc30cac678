#include "music/NowPlayingStream.h"

#include "platform/ChildProcess.h"

#include <QDir>

namespace pierlane {

namespace {

// How long one read waits for output before the cancel flag is looked at
// again; bounds how long the destructor may wait for the reader.
constexpr int nowPlayingReadWaitMs = 50;

} // namespace

std::unique_ptr<NowPlayingStreamRun> NowPlayingProcessStream::launch(const QString& program,
                                                                     const QStringList& arguments)
{
    // Only the helper's own absolute path: a relative one would be looked up
    // in whatever the working directory happens to be.
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return nullptr;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(program, arguments);
    if (!child)
        return nullptr;
    return std::unique_ptr<NowPlayingStreamRun>(new NowPlayingProcessStream(std::shared_ptr<ChildProcess>(std::move(child))));
}

NowPlayingProcessStream::NowPlayingProcessStream(std::shared_ptr<ChildProcess> process)
    : m_process(std::move(process))
{
    m_reader = std::thread([this] { readLoop(); });
}

NowPlayingProcessStream::~NowPlayingProcessStream()
{
    m_cancelled = true;
    if (m_reader.joinable())
        m_reader.join();
}

void NowPlayingProcessStream::readLoop()
{
    // Signals are emitted from this thread; receivers on the main thread get
    // them queued, in order. The destructor joins this thread, so the object
    // outlives every emission.
    while (!m_cancelled) {
        const QByteArray chunk = m_process->readOutput(nowPlayingReadWaitMs, readChunkBytes);
        if (m_cancelled)
            return;
        if (!chunk.isEmpty()) {
            emit output(chunk);
            continue;
        }
        if (m_process->isRunning())
            continue;
        // The child is gone: whatever it wrote last is still in the pipe.
        const QByteArray rest = m_process->readOutput(0, readChunkBytes);
        if (!rest.isEmpty()) {
            emit output(rest);
            continue;
        }
        break;
    }
    if (!m_cancelled)
        emit ended();
}

} // namespace pierlane
