#include "music/MediaProcessLifetime.h"

#include "platform/ChildProcess.h"

#include <algorithm>
#include <thread>

namespace pierlane {

namespace {

// How long a killed child may take to be reaped on the calling thread before
// a background thread takes over.
constexpr int mediaLifetimeReapGraceMs = 150;

} // namespace

MediaProcessLifetime::MediaProcessLifetime(std::chrono::milliseconds grace)
    : m_grace(grace)
{
}

MediaProcessLifetime::~MediaProcessLifetime()
{
    cancel(true);
}

void MediaProcessLifetime::adopt(std::shared_ptr<ChildProcess> process)
{
    cancel(false);
    std::lock_guard lock(m_lock);
    m_process = std::move(process);
}

void MediaProcessLifetime::cancel(bool immediately)
{
    std::shared_ptr<ChildProcess> owned;
    std::vector<std::shared_ptr<ChildProcess>> toKill;
    {
        std::lock_guard lock(m_lock);
        owned = std::move(m_process);
        m_process.reset();
        std::erase_if(m_terminating, [](const std::shared_ptr<ChildProcess>& p) { return !p->isRunning(); });
        if (owned && owned->isRunning())
            m_terminating.push_back(owned);
        if (immediately) {
            toKill.swap(m_terminating);
            if (owned && std::find(toKill.begin(), toKill.end(), owned) == toKill.end())
                toKill.push_back(owned);
        }
    }
    if (immediately) {
        // A child that has ended but is not reaped yet still holds its
        // group id: the kill reaches only its group, and the child is reaped.
        for (const std::shared_ptr<ChildProcess>& p : toKill)
            p->killGroupAndReap(mediaLifetimeReapGraceMs);
        return;
    }
    if (!owned)
        return;
    if (owned->isRunning())
        owned->requestTermination();
    // The delayed check holds the handle, so it can still tell whether the
    // child ended; it touches nothing else.
    // After the grace its group is killed and it is reaped; for a child that
    // was reaped meanwhile this does nothing.
    std::thread([owned, grace = m_grace] {
        std::this_thread::sleep_for(grace);
        owned->killGroupAndReap(mediaLifetimeReapGraceMs);
    }).detach();
}

void MediaProcessLifetime::released(const ChildProcess* process)
{
    std::lock_guard lock(m_lock);
    if (m_process.get() == process)
        m_process.reset();
    std::erase_if(m_terminating, [process](const std::shared_ptr<ChildProcess>& p) { return p.get() == process; });
}

std::shared_ptr<ChildProcess> MediaProcessLifetime::process() const
{
    std::lock_guard lock(m_lock);
    return m_process;
}

std::size_t MediaProcessLifetime::terminatingCount() const
{
    std::lock_guard lock(m_lock);
    return m_terminating.size();
}

} // namespace pierlane
