/*
 * Runs background threads that keep the processor and memory busy for a limited time. start()
 * gives the workers one common deadline; each fills a private buffer, sweeps it until the deadline
 * or the stop flag, then sums it and folds the sum into the shared state under the lock. stop()
 * only raises the flag, while the destructor also joins the threads. workerSum() repeats a
 * worker's arithmetic without threads, for a fixed number of passes.
 */
#include "devtools/stress/NativeDockStressContention.h"

#include "devtools/stress/NativeDockResourceSnapshot.h"

#include <QString>

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <cmath>

namespace pierlane {

namespace {

constexpr std::uint64_t multiplier = 6364136223846793005ULL;

// A worker's 16 MiB, mapped for it alone and unmapped when it finishes, so
// that what the workers used leaves the process's resident size with them
// (the allocator would keep a freed buffer of this size in its heap).
class Buffer {
public:
    explicit Buffer(std::uint64_t seed)
    {
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        m_words = static_cast<std::uint64_t*>(memory);
        // Writing every word makes the system back the whole mapping with real pages before the
        // first sweep.
        std::fill(m_words, m_words + NativeDockStressContention::bufferWords, seed);
    }
    ~Buffer() { ::munmap(m_words, bytes); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // The state is passed by reference, so the next pass continues the number sequence instead of
    // repeating it.
    void sweep(std::uint64_t& state)
    {
        for (std::size_t i = 0; i < NativeDockStressContention::bufferWords;
             i += NativeDockStressContention::strideWords) {
            // Unsigned arithmetic wraps modulo 2^64, which keeps the result the same for a given
            // seed and number of passes.
            state = state * multiplier + 1;
            m_words[i] += state;
        }
    }

    // Counts the words the sweeps skip too, which still hold the seed: worker 0 with no passes
    // gives 2097152 × 1 = 2097152.
    std::uint64_t sum() const
    {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < NativeDockStressContention::bufferWords; ++i)
            total += m_words[i];
        return total;
    }

private:
    static constexpr std::size_t bytes = NativeDockStressContention::bufferWords * sizeof(std::uint64_t);
    std::uint64_t* m_words = nullptr;
};

int activeProcessorCount()
{
    // The library may return 0 when it cannot tell the number.
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : int(count);
}

} // namespace

NativeDockStressContention::NativeDockStressContention(double seconds)
    : NativeDockStressContention(seconds, activeProcessorCount())
{
}

NativeDockStressContention::NativeDockStressContention(double seconds, int activeProcessors)
{
    // Not a number counts as the shortest run.
    m_seconds = std::isnan(seconds) ? minimumSeconds : std::clamp(seconds, minimumSeconds, maximumSeconds);
    // 3 processors give 1 worker, 4 give 2, and 16 still give 2.
    m_workers = activeProcessors < 2 ? 1 : std::min(activeProcessors / 2, 2);
}

NativeDockStressContention::~NativeDockStressContention()
{
    // Raised before joining; otherwise a join could last until the deadline, up to 12 seconds
    // away.
    stop();
    for (std::thread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
}

void NativeDockStressContention::start()
{
    // The list is not emptied after a run, so a second call starts nothing, even once the workers
    // are done.
    if (!m_threads.empty())
        return;
    const double deadline = nativeUptime() + m_seconds;
    // std::thread stores its own copy of m_shared, so each worker co-owns the shared state and
    // needs no pointer to this object.
    for (int index = 0; index < m_workers; ++index)
        m_threads.emplace_back(&NativeDockStressContention::work, m_shared, index, deadline);
}

void NativeDockStressContention::work(const std::shared_ptr<Shared>& shared, int index, double deadline)
{
    std::uint64_t state = std::uint64_t(index) + 1;
    std::uint64_t sum = 0;
    try {
        Buffer buffer(state);
        // The deadline and the stop flag are looked at once per pass.
        while (nativeUptime() < deadline) {
            {
                // The lock is released before the sweep, so stop() and the readers do not have to
                // wait for a pass over 16 MiB.
                const std::lock_guard<std::mutex> guard(shared->lock);
                if (shared->stopped)
                    break;
            }
            buffer.sweep(state);
        }
        // Summing reads the whole buffer, so it happens before the lock is taken.
        sum = buffer.sum();
    } catch (const std::bad_alloc&) {
        // Without its memory the worker does no work, but still counts as
        // finished.
    }
    const std::lock_guard<std::mutex> guard(shared->lock);
    // XOR gives the same checksum in whatever order the workers finish. The count goes up under
    // the same lock, so a reader that sees a worker counted also sees its sum.
    shared->checksum ^= sum;
    shared->completed += 1;
}

void NativeDockStressContention::stop()
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->stopped = true;
}

bool NativeDockStressContention::stopped() const
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->stopped;
}

int NativeDockStressContention::completed() const
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->completed;
}

std::uint64_t NativeDockStressContention::checksum() const
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->checksum;
}

QJsonObject NativeDockStressContention::report() const
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    QJsonObject report;
    report.insert(QStringLiteral("workers"), m_workers);
    report.insert(QStringLiteral("maximumSeconds"), m_seconds);
    report.insert(QStringLiteral("memoryMiBPerWorker"), memoryMiBPerWorker);
    report.insert(QStringLiteral("completedWorkers"), m_shared->completed);
    // Written as text because a JSON number read as a double is exact only up to 2^53.
    report.insert(QStringLiteral("checksum"), QString::number(m_shared->checksum));
    report.insert(QStringLiteral("kind"), QStringLiteral("synthetic CPU and memory bandwidth"));
    return report;
}

std::uint64_t NativeDockStressContention::workerSum(int index, int passes)
{
    // The same seed as in work(), so the result can be compared with a checksum when the number of
    // passes is known.
    std::uint64_t state = std::uint64_t(index) + 1;
    Buffer buffer(state);
    for (int pass = 0; pass < passes; ++pass)
        buffer.sweep(state);
    return buffer.sum();
}

} // namespace pierlane
