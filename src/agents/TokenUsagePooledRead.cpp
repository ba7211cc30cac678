#include "agents/TokenUsagePooledRead.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace pierlane {

namespace {

bool raised(const std::atomic<bool>* cancelled)
{
    return cancelled && cancelled->load();
}

// Polls one fresh reader of `result.source` until it has read its log to the
// end, a poll fails, or the read is cancelled (false).
bool readToEnd(const TokenUsagePooledRead& read, TokenUsageLogResult& result, const std::atomic<bool>* cancelled)
{
    TokenUsageLogReader reader(result.source, read.byteBudget, read.maximumMessages, read.environment);
    for (;;) {
        if (raised(cancelled))
            return false;
        TokenUsagePollResult polled = reader.poll(cancelled);
        if (auto* snapshot = std::get_if<TokenUsageSnapshot>(&polled)) {
            const bool more = snapshot->catchingUp;
            result.snapshot = std::move(*snapshot);
            result.error.reset();
            if (!more)
                return true;
            continue;
        }
        const TokenUsagePollFailure& failure = std::get<TokenUsagePollFailure>(polled);
        if (failure.cancelled || raised(cancelled))
            return false;
        result.error = message(failure);
        return true;
    }
}

} // namespace

int TokenUsagePooledRead::allowedCores()
{
    // The cores this process may run on (taskset, a container's cpuset), not
    // the machine's: a thread beyond them only holds another reader.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        if (const int count = CPU_COUNT(&allowed); count > 0)
            return count;
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int TokenUsagePooledRead::threadsFor(size_t count) const
{
    const int cores = allowedCores();
    const int wanted = threads > 0 ? threads : std::min(cores, maximumThreads);
    return int(std::min<size_t>(size_t(wanted), std::max<size_t>(count, 1)));
}

std::optional<std::vector<TokenUsageLogResult>> TokenUsagePooledRead::run(const std::vector<TokenUsageSource>& sources,
                                                                          const std::atomic<bool>* cancelled) const
{
    std::vector<TokenUsageLogResult> results;
    results.reserve(sources.size());
    for (const TokenUsageSource& source : sources)
        results.push_back({source});

    // Each thread takes the next unread source; every result has its own
    // slot, so no two threads touch the same one.
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto work = [&] {
        for (size_t index = next++; index < results.size(); index = next++) {
            if (!readToEnd(*this, results[index], cancelled)) {
                stopped = true;
                return;
            }
        }
    };
    const int count = threadsFor(sources.size());
    {
        std::vector<std::jthread> helpers;
        for (int i = 1; i < count; ++i)
            helpers.emplace_back(work);
        work(); // the calling thread reads too
    }
    if (stopped || raised(cancelled))
        return std::nullopt;
    return results;
}

std::vector<TokenUsageLogResult> TokenUsagePooledRead::runInTurn(const std::vector<TokenUsageSource>& sources) const
{
    std::vector<std::unique_ptr<TokenUsageLogReader>> readers;
    std::vector<TokenUsageLogResult> results;
    for (const TokenUsageSource& source : sources) {
        readers.push_back(std::make_unique<TokenUsageLogReader>(source, byteBudget, maximumMessages, environment));
        results.push_back({source});
    }
    for (bool catchingUp = true; catchingUp;) {
        catchingUp = false;
        for (size_t i = 0; i < readers.size(); ++i) {
            TokenUsagePollResult polled = readers[i]->poll();
            if (auto* snapshot = std::get_if<TokenUsageSnapshot>(&polled)) {
                catchingUp = catchingUp || snapshot->catchingUp;
                results[i].snapshot = std::move(*snapshot);
                results[i].error.reset();
            } else {
                results[i].error = message(std::get<TokenUsagePollFailure>(polled));
            }
        }
    }
    return results;
}

} // namespace pierlane
