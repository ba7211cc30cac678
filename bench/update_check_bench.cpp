// One update check of a signed feed just under 1 MiB (about 3,000 items)
// from a loopback HTTPS server (python3, a certificate authority made for
// the run): the GET, the Ed25519 verification of every byte and the reading
// of every item; beside `curl` fetching the same feed and `openssl pkeyutl
// -verify` checking the same signature, as two child processes.
// Goal: the check within 2 times curl plus openssl.

#include "BenchApplication.h"
#include "support/updates/UpdateFeedFixture.h"

#include "platform/linux/OpenSslSignatureVerifier.h"
#include "support/FeedUpdater.h"
#include "support/UpdateFeed.h"

#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Builds a signed feed close to the size limit once, then times two ways of checking it against
// the same local server. The first benchmark drives a FeedUpdater through a full check and takes
// its results from a delegate's callbacks; the second runs curl and openssl from one shell
// command. Both take the feed from feed(), whose fixture holds the files, keys and server, and
// both skip with an error if its ok flag is false. Building happens before the timed loops, so it
// is not part of either result.
struct Feed {
    UpdateFeedFixture fixture;
    bool ok = false;
    qsizetype size = 0;
};

Feed& feed()
{
    // Made on the first call and never deleted, so the server and its files outlast both
    // benchmarks. An early return leaves ok false, which the callers must test before they use the
    // fixture.
    static Feed* made = [] {
        ensureBenchApplication("bench_update_check");
        auto* f = new Feed;
        if (!f->fixture.ok())
            return f;
        QStringList versions;
        QByteArray body;
        for (int i = 0; body.size() < UpdateFeed::maximumSize - 400; ++i) {
            versions.append(QStringLiteral("1.%1").arg(i));
            // Building the body anew for each added item would make the work grow with the square
            // of the count, so its size is looked at once per 200 items. The loop can therefore
            // overshoot the limit by many items, which the next loop takes off one by one.
            if (i % 200 == 0)
                body = appcast(versions);
        }
        // The largest of those under the limit with its block.
        while (body.size() > UpdateFeed::maximumSize - 200) {
            versions.removeLast();
            body = appcast(versions);
        }
        body = appcast(versions);
        if (!f->fixture.sign(QStringLiteral("appcast.xml"), body))
            return f;
        // What openssl checks: the same bytes and signature, and the key as PEM.
        const QByteArray signedFeed = f->fixture.read(QStringLiteral("appcast.xml"));
        const std::optional<UpdateFeed::SignedFeed> split = UpdateFeed::splitSigned(signedFeed);
        if (!split)
            return f;
        // openssl takes the signature from a file of its own, apart from the feed that carries it.
        f->fixture.write(QStringLiteral("appcast.sig"), split->signature);
        QProcess pem;
        pem.start(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"),
                                               f->fixture.path(QStringLiteral("feed.key")), QStringLiteral("-pubout"),
                                               QStringLiteral("-out"), f->fixture.path(QStringLiteral("feed.pem"))});
        f->size = signedFeed.size();
        // The order matters: the exit code means something only once the process has finished, and
        // the server starts only when the key was converted and the signed feed, block included,
        // is within the limit.
        f->ok = pem.waitForFinished(10000) && pem.exitCode() == 0 && f->size <= UpdateFeed::maximumSize
            && f->fixture.serve();
        return f;
    }();
    return *made;
}

struct Delegate : UpdaterDelegate {
    std::optional<QString> feed;
    std::optional<AppcastItem> found;
    std::optional<UpdaterError> error;
    bool finished = false;
    std::optional<QString> feedURLStringForUpdater() override { return feed; }
    void updaterDidFindValidUpdate(const AppcastItem& item) override { found = item; }
    void updaterDidNotFindUpdate(const UpdaterError& e) override { error = e; }
    void updaterDidAbortWithError(const UpdaterError& e) override { error = e; }
    void updaterDidFinishUpdateCycle(const std::optional<UpdaterError>&) override { finished = true; }
    std::optional<UpdaterError> updaterShouldProceedWithUpdate(const AppcastItem&) override { return std::nullopt; }
    bool updaterShouldDownloadReleaseNotesForUpdate(const AppcastItem&) override { return true; }
};

void BM_CheckSignedFeedOf1MiB(benchmark::State& state)
{
    Feed& f = feed();
    if (!f.ok) {
        state.SkipWithError("the feed or its server could not be made");
        return;
    }
    const OpenSslSignatureVerifier verifier;
    for (auto _ : state) {
        // A new delegate and updater per round, so no state carries over. The delegate is declared
        // first because the updater refers to it and must be destroyed before it.
        Delegate delegate;
        delegate.feed = f.fixture.url(QStringLiteral("appcast.xml"));
        FeedUpdater updater(delegate, f.fixture.updaterSettings(verifier));
        updater.startUpdater(nullptr);
        updater.checkForUpdates();
        // A cycle can also finish with an error or without an update; requiring a found item keeps
        // such a shorter run from counting as a result.
        if (!waitUntil([&] { return delegate.finished; }, 30000) || !delegate.found) {
            state.SkipWithError("the check did not find the newest item");
            return;
        }
    }
    state.counters["feed_bytes"] = double(f.size);
}
// Real time, because waiting for the server, or for child processes in the other benchmark, costs
// this process hardly any processor time.
BENCHMARK(BM_CheckSignedFeedOf1MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_CurlThenOpensslVerifyOf1MiB(benchmark::State& state)
{
    Feed& f = feed();
    if (!f.ok) {
        state.SkipWithError("the feed or its server could not be made");
        return;
    }
    const QString script = QStringLiteral(
        "curl -sSf --proto =https --max-redirs 0 --cacert \"$1\" -o \"$2\" \"$3\" && "
        "openssl pkeyutl -verify -rawin -pubin -inkey \"$4\" -in \"$5\" -sigfile \"$6\" >/dev/null");
    // The word after the script becomes $0, so the paths start at $1: ca.pem is $1, the output
    // file $2, the URL $3, then key, body and signature as $4 to $6.
    const QStringList arguments{QStringLiteral("-c"), script, QStringLiteral("check"),
                                f.fixture.path(QStringLiteral("ca.pem")), f.fixture.path(QStringLiteral("fetched.xml")),
                                f.fixture.url(QStringLiteral("appcast.xml")), f.fixture.path(QStringLiteral("feed.pem")),
                                f.fixture.path(QStringLiteral("appcast.xml.body")),
                                f.fixture.path(QStringLiteral("appcast.sig"))};
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("sh"), arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("curl or openssl failed");
            return;
        }
    }
    state.counters["feed_bytes"] = double(f.size);
}
BENCHMARK(BM_CurlThenOpensslVerifyOf1MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

BENCHMARK_MAIN();
