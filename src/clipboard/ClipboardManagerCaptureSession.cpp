#include "clipboard/ClipboardManagerCaptureSession.h"

#include "clipboard/ClipboardManagerCaptureHelper.h"
#include "platform/ChildProcess.h"

#include <QDir>

namespace pierlane {

namespace {

// How long the session's end waits for the killed child before a background
// thread takes over its reaping.
constexpr int captureSessionReapGraceMs = 150;
constexpr qsizetype captureSessionReadChunk = 1 << 20;

} // namespace

std::unique_ptr<ClipboardManagerCaptureSession>
ClipboardManagerCaptureSession::start(const QString& executable, Snapshot snapshot, Ended ended)
{
    // Only an absolute path: nothing is searched for.
    if (executable.isEmpty() || !QDir::isAbsolutePath(executable))
        return nullptr;
    ChildProcess::Options options;
    // Reaped here alone, so that the group id stays the child's until its
    // group was killed.
    options.followEnd = false;
    std::unique_ptr<ChildProcess> child =
        ChildProcess::start(executable, {ClipboardManagerCaptureHelper::watchFlag}, options);
    if (!child)
        return nullptr;
    return std::unique_ptr<ClipboardManagerCaptureSession>(
        new ClipboardManagerCaptureSession(std::move(child), std::move(snapshot), std::move(ended)));
}

ClipboardManagerCaptureSession::ClipboardManagerCaptureSession(std::unique_ptr<ChildProcess> child, Snapshot snapshot,
                                                               Ended ended)
    : m_child(std::move(child))
    , m_snapshot(std::move(snapshot))
    , m_ended(std::move(ended))
{
    m_reader = std::thread([this] { readLoop(); });
}

ClipboardManagerCaptureSession::~ClipboardManagerCaptureSession()
{
    m_stopping = true;
    // The killed child's output ends, which wakes the reader.
    m_child->killGroup();
    if (m_reader.joinable())
        m_reader.join();
    m_child->killGroupAndReap(captureSessionReapGraceMs);
}

qint64 ClipboardManagerCaptureSession::pid() const { return m_child->pid(); }

void ClipboardManagerCaptureSession::readLoop()
{
    ClipboardManagerCaptureHelper::FrameReader frames;
    while (!m_stopping) {
        const ChildProcess::OutputWait wait = m_child->waitForOutput(-1, captureSessionReadChunk);
        if (m_stopping)
            return;
        if (!wait.data.isEmpty()) {
            frames.append(wait.data);
            while (const std::optional<ClipboardManagerCaptureHelper::FrameReader::Frame> frame = frames.next()) {
                if (m_stopping)
                    return;
                if (frame->changeCount == -1 && frame->encoded.isEmpty()) {
                    m_ready = true;
                    continue;
                }
                if (frame->changeCount == -2 && frame->encoded.isEmpty()) {
                    ++m_caughtUp;
                    continue;
                }
                // The parent's own checks: within the limit, decodable, of
                // the count it says and allowed by the policy.
                if (const std::optional<ClipboardManagerSnapshot> decoded =
                        ClipboardManagerCaptureHelper::decode(frame->encoded, frame->changeCount))
                    m_snapshot(*decoded, !m_ready);
            }
            if (frames.broken())
                break;
            continue;
        }
        if (wait.ended)
            break;
    }
    if (!m_stopping)
        m_ended();
}

} // namespace pierlane
