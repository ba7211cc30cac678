// The readings bench_token_logs measures, each run in a process of this
// program: it holds only what a first read of the agents' logs needs (QtCore,
// simdjson and the token usage core), so that its peak resident memory is the
// read's and that of a process made for it, as a reading tool beside ccusage
// would be, and not that of the benchmark's own libraries.
//
//   bench_token_logs_read --read-token-tree READING TREE
//
// READING is one of
//   ours     the discovery of recent logs, then every log read to its end
//            on the bounded pool of the first read, and the per-agent summary;
//   serial   the same with one reader per log, all polled in turn on one
//            thread until none is catching up;
//   scan     a plain single-threaded simdjson scan that sums the usage keys
//            of every line with the same mapping.
// It prints the totals per agent as one line of JSON, with the resident size
// before the read began ("startKilobytes"). What the program does besides
// the read (the resident size, its answer) goes through the C library, so
// that no code of Qt's maps into the process that the read does not need.

#include "agents/TokenUsageAnalytics.h"
#include "agents/TokenUsageDiscovery.h"
#include "agents/TokenUsageLogReader.h"
#include "agents/TokenUsagePooledRead.h"
#include "TokenTreeTotals.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

using namespace pierlane;
using tokenTree::Totals;

namespace {

Totals totalsOf(const std::optional<TokenUsageCounts>& counts)
{
    if (!counts)
        return {};
    return {counts->input,
            counts->output,
            counts->total,
            counts->cachedInput.value_or(-1),
            counts->cacheWrite.value_or(-1),
            counts->reasoningOutput.value_or(-1)};
}

// One member of a JSON object, with the comma before it unless it is the first.
std::string member(const char* key, const std::string& value, bool first = false)
{
    return std::string(first ? "\"" : ",\"") + key + "\":" + value;
}

std::string member(const char* key, qint64 value, bool first = false)
{
    return member(key, std::to_string(value), first);
}

// The members of Totals::toJson(), without the braces.
std::string totalsMembers(const Totals& totals)
{
    return member("input", totals.input, true) + member("output", totals.output) + member("total", totals.total)
           + member("cachedInput", totals.cachedInput) + member("cacheWrite", totals.cacheWrite)
           + member("reasoningOutput", totals.reasoningOutput);
}

std::vector<std::filesystem::path> logsUnder(const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> logs;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".jsonl")
            logs.push_back(it->path());
    }
    std::sort(logs.begin(), logs.end());
    return logs;
}

// The members of the answer, without the braces.
std::string readOurs(const std::filesystem::path& tree, bool pooled)
{
    const QString home = QString::fromStdString(tree.string());
    const QHash<QString, QString> environment{{QStringLiteral("CODEX_HOME"), home + QStringLiteral("/codex")},
                                              {QStringLiteral("CLAUDE_CONFIG_DIR"), home + QStringLiteral("/claude")}};
    // What the service runs before it reads: the search for recent logs.
    const TokenUsageDiscovery discovery(home, environment, TokenUsageDiscovery::maximumFileLimit,
                                        TokenUsageDiscovery::maximumEntryLimit);
    const std::optional<TokenUsageDiscoveryResult> found = discovery.scan();
    // Then every log of the tree, not only the 16 newest per agent the
    // service follows: the whole tree is what is compared.
    std::vector<TokenUsageSource> sources;
    for (const TokenUsageProvider provider : {TokenUsageProvider::codex, TokenUsageProvider::claude}) {
        const char* folder = provider == TokenUsageProvider::codex ? "codex" : "claude";
        for (const std::filesystem::path& log : logsUnder(tree / folder))
            sources.push_back({QUrl::fromLocalFile(QString::fromStdString(log.string())), TokenUsageSource::Kind::file,
                               provider});
    }
    TokenUsagePooledRead read;
    read.maximumMessages = 4096;
    // PIERLANE_TOKEN_POOL_THREADS: a smaller pool, to see what each thread costs.
    if (const char* threads = std::getenv("PIERLANE_TOKEN_POOL_THREADS"))
        read.threads = std::atoi(threads);
    const std::vector<TokenUsageLogResult> results =
        pooled ? read.run(sources).value_or(std::vector<TokenUsageLogResult>{}) : read.runInTurn(sources);
    std::string out;
    for (const TokenUsageProvider provider : {TokenUsageProvider::codex, TokenUsageProvider::claude}) {
        const TokenUsageAppSummary summary = TokenUsageAnalytics::summarize(provider, results, true, false, false);
        const std::string agent = "{" + totalsMembers(totalsOf(summary.snapshot.counts))
                                  + member("sessions", summary.snapshot.sessionCount.value_or(-1))
                                  + member("unreadable", summary.unreadableFiles)
                                  + member("limited", summary.snapshot.limited ? "true" : "false") + "}";
        out += member(provider == TokenUsageProvider::codex ? "codex" : "claude", agent, out.empty());
    }
    out += member("discovered", found ? qint64(found->sources.size()) : -1);
    out += member("threads", pooled ? read.threadsFor(sources.size()) : 1);
    return out;
}

// The plain scan: every line parsed once, the usage keys summed with the
// same mapping as the log parser (Claude Code messages once per message id,
// Codex the last cumulative totals of each rollout).
class PlainScan {
public:
    // The members of the answer, without the braces.
    std::string run(const std::filesystem::path& tree)
    {
        for (const std::filesystem::path& log : logsUnder(tree / "claude"))
            scanFile(log, true);
        for (const std::filesystem::path& log : logsUnder(tree / "codex")) {
            m_last.reset();
            scanFile(log, false);
            if (m_last) {
                m_codex.input += m_last->input;
                m_codex.output += m_last->output;
                m_codex.total += m_last->total;
                m_codex.cachedInput += m_last->cachedInput;
                m_codex.reasoningOutput += m_last->reasoningOutput;
            }
        }
        m_codex.cacheWrite = -1;
        return member("claude", "{" + totalsMembers(m_claude) + "}", true)
               + member("codex", "{" + totalsMembers(m_codex) + "}");
    }

private:
    void scanFile(const std::filesystem::path& path, bool claude)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return;
        std::vector<char> chunk(1 << 20);
        std::string line;
        size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
            const char* at = chunk.data();
            const char* end = at + got;
            while (at < end) {
                const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
                line.append(at, feed ? feed : end);
                if (!feed)
                    break;
                if (!line.empty())
                    scanLine(line, claude);
                line.clear();
                at = feed + 1;
            }
        }
        std::fclose(file);
    }

    static qint64 number(simdjson::ondemand::object& usage, std::string_view key)
    {
        int64_t value = 0;
        return usage.find_field_unordered(key).get_int64().get(value) ? -1 : value;
    }

    void scanLine(std::string& line, bool claude)
    {
        const size_t length = line.size();
        line.append(simdjson::SIMDJSON_PADDING, ' ');
        simdjson::ondemand::document document;
        const bool parsed = !m_parser.iterate(simdjson::padded_string_view(line.data(), length, line.size()))
                                 .get(document);
        std::string_view type;
        if (parsed && !document.find_field_unordered("type").get_string().get(type))
            claude ? claudeLine(document, type) : codexLine(document, type);
        line.resize(length);
    }

    void claudeLine(simdjson::ondemand::document& document, std::string_view type)
    {
        if (type != "assistant")
            return;
        bool sidechain = false;
        if (!document.find_field_unordered("isSidechain").get_bool().get(sidechain) && sidechain)
            return;
        simdjson::ondemand::object message;
        std::string_view id;
        simdjson::ondemand::object usage;
        if (document.find_field_unordered("message").get_object().get(message)
            || message.find_field_unordered("id").get_string().get(id)
            || message.find_field_unordered("usage").get_object().get(usage))
            return;
        if (!m_seen.insert(std::string(id)).second)
            return;
        const qint64 input = number(usage, "input_tokens"), output = number(usage, "output_tokens");
        const qint64 read = number(usage, "cache_read_input_tokens");
        const qint64 write = number(usage, "cache_creation_input_tokens");
        m_claude.input += input + std::max<qint64>(read, 0) + std::max<qint64>(write, 0);
        m_claude.output += output;
        m_claude.total += input + std::max<qint64>(read, 0) + std::max<qint64>(write, 0) + output;
        m_claude.cachedInput = (m_claude.cachedInput < 0 ? 0 : m_claude.cachedInput) + read;
        m_claude.cacheWrite = (m_claude.cacheWrite < 0 ? 0 : m_claude.cacheWrite) + write;
    }

    void codexLine(simdjson::ondemand::document& document, std::string_view type)
    {
        if (type != "event_msg")
            return;
        simdjson::ondemand::object payload;
        std::string_view kind;
        simdjson::ondemand::object info;
        simdjson::ondemand::object usage;
        if (document.find_field_unordered("payload").get_object().get(payload)
            || payload.find_field_unordered("type").get_string().get(kind) || kind != "token_count"
            || payload.find_field_unordered("info").get_object().get(info)
            || info.find_field_unordered("total_token_usage").get_object().get(usage))
            return;
        Totals last;
        last.input = number(usage, "input_tokens");
        last.cachedInput = number(usage, "cached_input_tokens");
        last.output = number(usage, "output_tokens");
        last.reasoningOutput = number(usage, "reasoning_output_tokens");
        last.total = number(usage, "total_tokens");
        m_last = last;
    }

    simdjson::ondemand::parser m_parser;
    std::unordered_set<std::string> m_seen;
    Totals m_claude{0, 0, 0, -1, -1, -1};
    Totals m_codex{0, 0, 0, 0, 0, 0};
    std::optional<Totals> m_last;
};

// A figure of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
qint64 statusKilobytes(const char* key)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    qint64 kilobytes = -1;
    const size_t length = std::strlen(key);
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            kilobytes = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kilobytes;
}

int runChild(const std::string& reading, const std::filesystem::path& tree)
{
    // What the process holds before it reads: the program and its libraries.
    const qint64 before = statusKilobytes("VmRSS");
    const std::string out = "{" + (reading == "scan" ? PlainScan().run(tree) : readOurs(tree, reading == "ours"))
                            + member("startKilobytes", before) + "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], tokenTree::childFlag) != 0) {
        std::fprintf(stderr, "usage: %s %s ours|serial|scan TREE\n", argv[0], tokenTree::childFlag);
        return 2;
    }
    return runChild(argv[2], argv[3]);
}
