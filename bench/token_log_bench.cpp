// Speed of reading the agents' session logs: the parser over a Claude Code
// transcript in which most lines are tool output and user turns (only their
// type is read) and some carry usage, fed in the reader's 64 KiB chunks; and
// one poll of an unchanged log, which every 5-second pass pays per source.

#include "agents/TokenUsageLogParser.h"
#include "agents/TokenUsageLogReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

// About `bytes` of transcript: per round one user turn with a long text, one
// tool result and one assistant response with usage.
std::string transcript(size_t bytes)
{
    std::string log;
    const std::string text(1500, 'x');
    for (int i = 0; log.size() < bytes; ++i) {
        const std::string id = std::to_string(i);
        log += R"({"type":"user","sessionId":"s1","timestamp":"2026-03-01T10:00:00Z","message":{"role":"user","content":")"
               + text + "\"}}\n";
        log += R"({"type":"user","sessionId":"s1","toolUseResult":{"stdout":")" + text
               + R"(","stderr":"","interrupted":false},"message":{"role":"user","content":[{"type":"tool_result","content":"ok"}]}})"
                 "\n";
        log += R"({"type":"assistant","sessionId":"s1","timestamp":"2026-03-01T10:)" + std::to_string(10 + i % 50)
               + R"(:00.123Z","message":{"id":"msg_)" + id
               + R"(","role":"assistant","model":"m","content":[{"type":"text","text":"done"}],"usage":{"input_tokens":12,"cache_read_input_tokens":3000,"cache_creation_input_tokens":200,"output_tokens":90}}})"
                 "\n";
    }
    return log;
}

void BM_ParseTranscript(benchmark::State& state)
{
    const std::string log = transcript(size_t(state.range(0)));
    for (auto _ : state) {
        TokenUsageLogParser parser(TokenUsageProvider::claude, TokenUsageLogParser::standardMaximumLineBytes, 4096);
        for (size_t at = 0; at < log.size(); at += 65536)
            parser.append(std::string_view(log).substr(at, 65536));
        benchmark::DoNotOptimize(parser.snapshot().counts);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(log.size()));
}
BENCHMARK(BM_ParseTranscript)->Arg(4 << 20);

void BM_PollUnchangedLog(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.jsonl"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the log");
        const std::string log = transcript(1 << 20);
        file.write(log.data(), qint64(log.size()));
    }
    TokenUsageLogReader reader({QUrl::fromLocalFile(path), TokenUsageSource::Kind::file, TokenUsageProvider::claude},
                               TokenUsageLogReader::maximumByteBudget, 4096);
    reader.poll(); // reads the whole log once
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.poll());
}
BENCHMARK(BM_PollUnchangedLog);

} // namespace

BENCHMARK_MAIN();
