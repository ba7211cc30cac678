#pragma once

// Synthetic processor and memory-bandwidth load on background threads while
// a probe measures: each worker sweeps a 16 MiB buffer of its own, one word
// per cache line a pass, until its deadline or until the owner stops it, and
// adds its buffer's sum into a shared checksum. The owner and the workers
// share only the stop flag, the completed count and the checksum, under one
// lock.

#include <QJsonObject>

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pierlane {

class NativeDockStressContention {
public:
    static constexpr double minimumSeconds = 0.1;
    static constexpr double maximumSeconds = 12;
    static constexpr int memoryMiBPerWorker = 16;
    static constexpr std::size_t bufferWords = 2097152; // 16 MiB of 64-bit words
    static constexpr std::size_t strideWords = 8;       // one word per 64-byte line

    // Clamps the run time into 0.1...12 s; one worker below two active
    // processors, else half of them but at most two.
    explicit NativeDockStressContention(double seconds);
    NativeDockStressContention(double seconds, int activeProcessors);
    // Stops the workers and waits for their current pass.
    ~NativeDockStressContention();
    NativeDockStressContention(const NativeDockStressContention&) = delete;
    NativeDockStressContention& operator=(const NativeDockStressContention&) = delete;

    int workers() const { return m_workers; }
    double seconds() const { return m_seconds; }

    // Starts the workers with a deadline of now + seconds(); returns at once.
    // Call once.
    void start();
    // Sets the stop flag; each worker leaves after its current pass.
    void stop();
    bool stopped() const;
    int completed() const;
    std::uint64_t checksum() const;
    // Every worker has finished.
    bool finished() const { return completed() == m_workers; }

    // "workers", "maximumSeconds", "memoryMiBPerWorker", "completedWorkers",
    // "checksum" (unsigned decimal text), "kind"; read under the lock.
    QJsonObject report() const;

    // What one worker leaves in its buffer when it makes `passes` passes
    // from the seed of worker `index`: the sum the checksum takes.
    static std::uint64_t workerSum(int index, int passes);

private:
    struct Shared {
        mutable std::mutex lock;
        bool stopped = false;
        int completed = 0;
        std::uint64_t checksum = 0;
    };
    static void work(const std::shared_ptr<Shared>& shared, int index, double deadline);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    int m_workers = 1;
    double m_seconds = minimumSeconds;
    std::vector<std::thread> m_threads;
};

} // namespace pierlane
