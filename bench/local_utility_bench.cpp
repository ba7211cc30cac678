// The Local utilities' SHA-256 of a 256 MiB file (the largest it reads)
// beside coreutils' sha256sum of the same file, both from the page cache;
// and the text tools at their 256 KiB input limit. The checksum hashes with
// the application's digests (OpenSSL's libcrypto) and, for contrast, with
// Qt's own; each SHA-256 over the same bytes already in memory shows how
// much of the checksum is the hash itself rather than the reads around it.
// Goal: the checksum with OpenSSL within 1.2 times sha256sum's time.

#include "platform/QtMessageDigests.h"
#include "platform/linux/OpenSslMessageDigests.h"
#include "tools/desk/LocalUtilityFileIO.h"
#include "tools/desk/LocalUtilityService.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

struct BigFile {
    QTemporaryDir folder;
    QString path;
    BigFile()
    {
        path = folder.filePath(QStringLiteral("big.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator generator(47);
        for (int i = 0; i < 256; ++i) {
            generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block);
        }
    }
};

BigFile& bigFile()
{
    static BigFile file;
    return file;
}

void checksumOf256MiB(benchmark::State& state, MessageDigests& digests)
{
    const QUrl url = QUrl::fromLocalFile(bigFile().path);
    for (auto _ : state) {
        const LocalUtilityOutcome outcome = LocalUtilityFileIO::checksum(url, {}, LocalUtilityLimits::fileBytes, digests);
        if (!outcome.ok())
            state.SkipWithError("checksum failed");
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(state.iterations() * LocalUtilityLimits::fileBytes);
}

void BM_ChecksumOf256MiB(benchmark::State& state)
{
    OpenSslMessageDigests digests;
    checksumOf256MiB(state, digests);
}
BENCHMARK(BM_ChecksumOf256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_ChecksumWithQtOf256MiB(benchmark::State& state)
{
    QtMessageDigests digests;
    checksumOf256MiB(state, digests);
}
BENCHMARK(BM_ChecksumWithQtOf256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_Sha256sumOf256MiB(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("sha256sum"), {bigFile().path});
        if (!process.waitForFinished(60'000) || process.exitCode() != 0)
            state.SkipWithError("sha256sum failed");
    }
    state.SetBytesProcessed(state.iterations() * LocalUtilityLimits::fileBytes);
}
BENCHMARK(BM_Sha256sumOf256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The hash alone over the file's bytes already in memory.
void sha256InMemory256MiB(benchmark::State& state, MessageDigests& digests)
{
    QFile file(bigFile().path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no file");
        return;
    }
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        const std::unique_ptr<MessageDigest> digest = digests.createSha256();
        digest->addData(bytes.constData(), bytes.size());
        benchmark::DoNotOptimize(digest->result());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_QtSha256InMemory256MiB(benchmark::State& state)
{
    QtMessageDigests digests;
    sha256InMemory256MiB(state, digests);
}
BENCHMARK(BM_QtSha256InMemory256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_OpenSslSha256InMemory256MiB(benchmark::State& state)
{
    OpenSslMessageDigests digests;
    sha256InMemory256MiB(state, digests);
}
BENCHMARK(BM_OpenSslSha256InMemory256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_Base64At256KiB(benchmark::State& state)
{
    QByteArray bytes(196'608, 'a');
    const QString text = QString::fromLatin1(bytes.toBase64());
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalUtilityService::decodeBase64(text));
}
BENCHMARK(BM_Base64At256KiB)->Unit(benchmark::kMicrosecond);

void BM_IsoTimestamp(benchmark::State& state)
{
    const QString text = QStringLiteral("2026-09-29T12:00:00.123+02:00");
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalUtilityService::convertTimestamp(text, LocalUtilityTimeFormat::iso8601));
}
BENCHMARK(BM_IsoTimestamp)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bigFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
