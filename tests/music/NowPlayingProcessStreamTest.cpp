// The media helper's stream run over a real child process: every byte comes
// through in order and then the end; the reader thread sleeps while the
// child is quiet and stops at once when the run goes away.
#include "music/NowPlayingStream.h"

#include "platform/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

using namespace pierlane;

namespace {

// What a run delivered, collected on the reader thread.
struct StreamRecord {
    std::mutex mutex;
    QByteArray bytes;
    std::atomic<int> ends{0};

    QByteArray text()
    {
        std::lock_guard lock(mutex);
        return bytes;
    }
};

// Connects `record` to `run`, then starts the delivery.
void listen(NowPlayingStreamRun& run, StreamRecord& record)
{
    QObject::connect(
        &run, &NowPlayingStreamRun::output, &run,
        [&record](const QByteArray& chunk) {
            std::lock_guard lock(record.mutex);
            record.bytes += chunk;
        },
        Qt::DirectConnection);
    QObject::connect(&run, &NowPlayingStreamRun::ended, &run, [&record] { ++record.ends; }, Qt::DirectConnection);
    run.start();
}

std::unique_ptr<NowPlayingStreamRun> recordedRun(const QString& script, StreamRecord& into)
{
    std::unique_ptr<NowPlayingStreamRun> run
        = NowPlayingProcessStream::launch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    if (run)
        listen(*run, into);
    return run;
}

} // namespace

TEST(NowPlayingProcessStream, DeliversEveryChunkInOrderThenTheEndOnce)
{
    StreamRecord record;
    std::unique_ptr<NowPlayingStreamRun> run
        = recordedRun(QStringLiteral("printf 'first\\n'; sleep 0.2; printf 'second\\n'; sleep 0.2; printf 'third'"),
                      record);
    ASSERT_TRUE(run);
    ASSERT_TRUE(testsupport::waitUntil([&] { return record.ends.load() > 0; }, 10000)) << record.text().constData();
    EXPECT_EQ(record.text(), QByteArray("first\nsecond\nthird"));
    testsupport::spinFor(200);
    EXPECT_EQ(record.ends.load(), 1);
}

TEST(NowPlayingProcessStream, TheReaderSleepsWhileTheHelperIsQuietAndStopsAtOnce)
{
    StreamRecord record;
    std::unique_ptr<NowPlayingStreamRun> run = recordedRun(QStringLiteral("printf ready; exec sleep 30"), record);
    ASSERT_TRUE(run);
    const std::shared_ptr<ChildProcess> process = run->process();
    ASSERT_TRUE(process);
    auto* stream = static_cast<NowPlayingProcessStream*>(run.get());
    ASSERT_TRUE(testsupport::waitUntil([&] { return record.text() == "ready"; }, 10000));
    const int wakesAfterOutput = stream->readerWakeCount();
    EXPECT_EQ(wakesAfterOutput, 1);

    // A second of silence: a reader that polled with a time-out would have
    // woken many times by now.
    QThread::msleep(1000);
    EXPECT_EQ(stream->readerWakeCount(), 1);
    EXPECT_EQ(record.ends.load(), 0);

    QElapsedTimer stopping;
    stopping.start();
    run.reset();
    EXPECT_LT(stopping.elapsed(), 500);
    // A run that was stopped reports no end.
    EXPECT_EQ(record.ends.load(), 0);
    EXPECT_TRUE(process->isRunning());
    process->killGroupAndReap(2000);
}

TEST(NowPlayingProcessStream, EndsWhenTheHelperExitsThoughAProgramItLeftKeepsThePipe)
{
    StreamRecord record;
    // The background sleep inherits the pipe's writing end and outlives the
    // shell by three seconds.
    std::unique_ptr<NowPlayingStreamRun> run = recordedRun(QStringLiteral("sleep 3 & printf gone"), record);
    ASSERT_TRUE(run);
    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return record.ends.load() > 0; }, 10000));
    EXPECT_LT(ending.elapsed(), 2500);
    EXPECT_EQ(record.text(), QByteArray("gone"));
}

TEST(NowPlayingProcessStream, OutputWrittenBeforeTheReceiverConnectsIsStillDelivered)
{
    // The helper writes at once and exits; the receiver connects only after
    // it is done. Nothing may be emitted into the void meanwhile.
    std::unique_ptr<NowPlayingStreamRun> run
        = NowPlayingProcessStream::launch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf early")});
    ASSERT_TRUE(run);
    QThread::msleep(300);
    StreamRecord delivered;
    listen(*run, delivered);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered.ends.load() > 0; }, 10000));
    EXPECT_EQ(delivered.text(), QByteArray("early"));
}
