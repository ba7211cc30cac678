// Decoding the largest GraphQL answer the GitHub client accepts: exactly
// maximumReplyBytes bytes holding the most days a calendar may have, the
// room filled by long date texts (the string scanning a hostile or unusual
// reply would cost), and the same days with ordinary dates padded with
// white space. For comparison: the same bytes through QJsonDocument alone.

#include "widgets/personal/GitHubClient.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

QByteArray gitHubBenchDay(qsizetype index, qsizetype dateLength)
{
    QByteArray date = "2025-" + QByteArray::number(index);
    if (date.size() < dateLength)
        date += QByteArray(dateLength - date.size(), 'x');
    return "{\"date\":\"" + date + "\",\"contributionCount\":" + QByteArray::number(index % 13) + "}";
}

QByteArray gitHubBenchReply(qsizetype dateLength)
{
    QByteArray weeks;
    for (qsizetype start = 0; start < GitHubClient::maximumDays; start += 7) {
        QByteArray week;
        for (qsizetype i = start; i < std::min(start + 7, GitHubClient::maximumDays); ++i) {
            if (!week.isEmpty())
                week += ',';
            week += gitHubBenchDay(i, dateLength);
        }
        if (!weeks.isEmpty())
            weeks += ',';
        weeks += "{\"contributionDays\":[" + week + "]}";
    }
    return "{\"data\":{\"user\":{\"contributionsCollection\":{\"contributionCalendar\":{\"totalContributions\":2222,"
           "\"weeks\":["
        + weeks + "]}}}}}";
}

// The reply at the cap: the longest equal dates that fit, then spaces.
QByteArray gitHubBenchReplyAtCap(bool longDates)
{
    qsizetype dateLength = 0;
    if (longDates) {
        const qsizetype base = gitHubBenchReply(0).size();
        dateLength = (GitHubClient::maximumReplyBytes - base) / GitHubClient::maximumDays;
        while (gitHubBenchReply(dateLength).size() > GitHubClient::maximumReplyBytes)
            --dateLength;
    }
    QByteArray reply = gitHubBenchReply(dateLength);
    reply.insert(reply.size() - 1, QByteArray(GitHubClient::maximumReplyBytes - reply.size(), ' '));
    return reply;
}

void decodeGitHubReplyAtCap(benchmark::State& state)
{
    const QByteArray reply = gitHubBenchReplyAtCap(state.range(0) != 0);
    if (reply.size() != GitHubClient::maximumReplyBytes) {
        state.SkipWithError("the reply is not at the cap");
        return;
    }
    const std::optional<ContributionCalendar> check = GitHubClient::decode(reply);
    if (!check || check->days().size() != GitHubClient::maximumDays) {
        state.SkipWithError("the reply at the cap did not decode");
        return;
    }
    if (GitHubClient::decode(reply + ' ')) {
        state.SkipWithError("a reply over the cap decoded");
        return;
    }
    for (auto _ : state) {
        std::optional<ContributionCalendar> calendar = GitHubClient::decode(reply);
        benchmark::DoNotOptimize(calendar);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(decodeGitHubReplyAtCap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void parseGitHubReplyAtCapWithQJsonDocument(benchmark::State& state)
{
    const QByteArray reply = gitHubBenchReplyAtCap(state.range(0) != 0);
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(reply);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(parseGitHubReplyAtCapWithQJsonDocument)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
