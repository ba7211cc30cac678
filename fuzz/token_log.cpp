// The agents' session logs as token usage reads them: whatever bytes a log
// holds, the parser never crashes, gives the same figures however the bytes
// are split into reads, keeps its figures within their bounds (counts never
// negative, at most 48 ascending hours, a cost between 0 and 1,000,000,000)
// and reports an unfinished line exactly when the bytes do not end in one.
// The same bytes as a cost or a time stamp: a cost read back from its plain
// digits is the same number, and a time stamp is a valid UTC time.

#include "FuzzSupport.h"

#include "agents/TokenUsageLogParser.h"
#include "agents/TokenUsageTimestamp.h"

#include <string_view>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the format and the limits, the second the size of
    // the reads; the rest is the log.
    const TokenUsageProvider provider = (data[0] & 1) ? TokenUsageProvider::claude : TokenUsageProvider::codex;
    const qint64 maximumLineBytes = (data[0] & 2) ? 256 : TokenUsageLogParser::standardMaximumLineBytes;
    const qint64 maximumMessages = (data[0] & 4) ? 2 : 4096;
    const size_t chunk = size_t(data[1]) + 1;
    const std::string_view log(reinterpret_cast<const char*>(data + 2), size - 2);

    TokenUsageLogParser whole(provider, maximumLineBytes, maximumMessages);
    whole.append(log);
    TokenUsageLogParser pieces(provider, maximumLineBytes, maximumMessages);
    for (size_t at = 0; at < log.size(); at += chunk)
        pieces.append(log.substr(at, chunk));
    const TokenUsageSnapshot& snapshot = whole.snapshot();
    PIERLANE_FUZZ_CHECK(pieces.snapshot() == snapshot);

    const size_t lastFeed = log.rfind('\n');
    const bool unfinished = lastFeed == std::string_view::npos ? !log.empty() : lastFeed + 1 < log.size();
    PIERLANE_FUZZ_CHECK(snapshot.partialLine == unfinished);
    PIERLANE_FUZZ_CHECK(snapshot.skippedLines >= 0 && snapshot.counterResets >= 0);
    if (snapshot.counts) {
        const TokenUsageCounts& counts = *snapshot.counts;
        PIERLANE_FUZZ_CHECK(counts.input >= 0 && counts.output >= 0 && counts.total >= 0);
        PIERLANE_FUZZ_CHECK(counts.cachedInput.value_or(0) >= 0 && counts.cacheWrite.value_or(0) >= 0
                            && counts.reasoningOutput.value_or(0) >= 0);
        if (provider == TokenUsageProvider::claude)
            PIERLANE_FUZZ_CHECK(counts.total == counts.input + counts.output && !counts.reasoningOutput);
    }
    PIERLANE_FUZZ_CHECK(snapshot.hourly.size() <= 48);
    for (size_t i = 0; i < snapshot.hourly.size(); ++i) {
        PIERLANE_FUZZ_CHECK(snapshot.hourly[i].tokens > 0);
        PIERLANE_FUZZ_CHECK(snapshot.hourly[i].date.toSecsSinceEpoch() % 3600 == 0);
        if (i > 0)
            PIERLANE_FUZZ_CHECK(snapshot.hourly[i - 1].date < snapshot.hourly[i].date);
    }
    if (snapshot.recordedCostUSD) {
        PIERLANE_FUZZ_CHECK(provider == TokenUsageProvider::claude);
        PIERLANE_FUZZ_CHECK(!snapshot.recordedCostUSD->isNegative());
        PIERLANE_FUZZ_CHECK(*snapshot.recordedCostUSD <= TokenUsageDecimal::fromInteger(1'000'000'000));
    }
    if (snapshot.sessionID)
        PIERLANE_FUZZ_CHECK(!snapshot.sessionID->isEmpty() && snapshot.sessionID->toUtf8().size() <= 512);
    PIERLANE_FUZZ_CHECK(!snapshot.checkedAt && !snapshot.fileName && !snapshot.catchingUp && !snapshot.sessionCount);

    if (const auto cost = TokenUsageDecimal::fromJsonNumber(log)) {
        const QByteArray digits = cost->toString().toLatin1();
        const auto again = TokenUsageDecimal::fromJsonNumber(std::string_view(digits.constData(), size_t(digits.size())));
        PIERLANE_FUZZ_CHECK(again && *again == *cost);
        PIERLANE_FUZZ_CHECK(!(*again < *cost) && !(*again > *cost));
    }
    if (const auto time = TokenUsageTimestamp::parse(log))
        PIERLANE_FUZZ_CHECK(time->isValid() && time->timeSpec() == Qt::UTC);
    return 0;
}
