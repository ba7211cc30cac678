// Speed of one reply dispatch to the agent host, from the send to the host's
// verdict, against a python3-websockets host on loopback, beside a
// python3-websockets client doing the same exchange with the same host
// (connect with the bearer token, send the command, read until the Exit for
// request "1", parse it): the dispatch must be no slower. The client times
// each exchange itself, so its interpreter's start-up is not counted.

#include "BenchApplication.h"

#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyProtocol.h"
#include "agents/T3ReplyWebSocket.h"
#include "platform/linux/QtWebSocketClients.h"
#include "agents/TokenUsageClock.h"

#include <QEventLoop>
#include <QProcess>

#include <memory>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

// Answers every connection with a progress message and the successful Exit
// for request "1", then waits for the client's close.
const char* const hostScript = R"PY(
import asyncio, json, websockets

chunk = json.dumps({"_tag": "Chunk", "requestId": "1", "values": []})
verdict = json.dumps({"_tag": "Exit", "requestId": "1", "exit": {"_tag": "Success", "value": {"sequence": 7}}})

async def handler(ws, path=None):
    try:
        await ws.recv()
        await ws.send(chunk)
        await ws.send(verdict)
        await ws.wait_closed()
    except websockets.ConnectionClosed:
        pass

async def main():
    server = await websockets.serve(handler, "127.0.0.1", 0, max_size=None)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Future()

asyncio.run(main())
)PY";

// One exchange per line "go" on its input; prints the seconds each took.
const char* const clientScript = R"PY(
import asyncio, json, sys, time, websockets

port, command = sys.argv[1], sys.argv[2]
url = "ws://127.0.0.1:" + port + "/ws?orchestrationProtocol=2"

def accepted(text):
    message = json.loads(text)
    return (message.get("_tag") == "Exit" and message.get("requestId") == "1"
            and message["exit"]["_tag"] == "Success")

async def exchange():
    start = time.perf_counter()
    ws = await websockets.connect(url, extra_headers={"Authorization": "Bearer bench-token"},
                                  max_size=65536, compression=None)
    await ws.send(command)
    for _ in range(32):
        if accepted(await ws.recv()):
            break
    elapsed = time.perf_counter() - start
    await ws.close()
    return elapsed

async def main():
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            return
        print(await exchange(), flush=True)

asyncio.run(main())
)PY";

QByteArray benchCommand()
{
    return T3ReplyProtocol::dispatch(QStringLiteral("Run the tests again, please"), QStringLiteral("thread-7"),
                                     QStringLiteral("1"), QStringLiteral("B1F6B1C4-59A5-4B8E-9D74-0E4B2AB3F001"),
                                     QStringLiteral("5D0C3A52-7E6B-4C1A-8F0E-A7C3D9E2B002"));
}

struct Host {
    QProcess process;
    int port = 0;

    Host()
    {
        process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(hostScript)});
        if (process.waitForReadyRead(20000))
            port = process.readLine().trimmed().toInt();
    }
    ~Host()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

void BM_DispatchToVerdict(benchmark::State& state)
{
    ensureBenchApplication("bench_t3_dispatch");
    Host host;
    if (host.port == 0) {
        state.SkipWithError("the loopback host did not start");
        return;
    }
    // The bench's host is its own child, listening as this user.
    T3ReplyWebSocket dispatcher(std::make_shared<QtWebSocketClients>(), std::make_shared<BootTokenUsageClock>(),
                                [](const T3ReplyEndpoint&) { return true; });
    const T3ReplyCredential credential{T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(host.port)),
                                       QStringLiteral("env-1"), QStringLiteral("bench-token"),
                                       QDateTime::currentDateTimeUtc().addDays(1)};
    const QByteArray command = benchCommand();
    int accepted = 0;
    for (auto _ : state) {
        QEventLoop loop;
        dispatcher.dispatch(command, QStringLiteral("1"), credential, [&](const T3ReplyDispatchOutcome& outcome) {
            accepted += outcome.accepted() ? 1 : 0;
            loop.quit();
        });
        loop.exec();
    }
    state.counters["accepted"] = benchmark::Counter(accepted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DispatchToVerdict)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PythonWebSocketsClient(benchmark::State& state)
{
    ensureBenchApplication("bench_t3_dispatch");
    Host host;
    if (host.port == 0) {
        state.SkipWithError("the loopback host did not start");
        return;
    }
    QProcess client;
    client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(clientScript),
                                                      QString::number(host.port), QString::fromUtf8(benchCommand())});
    if (!client.waitForStarted(20000)) {
        state.SkipWithError("the client did not start");
        return;
    }
    for (auto _ : state) {
        client.write("go\n");
        while (!client.canReadLine() && client.waitForReadyRead(20000)) {
        }
        bool ok = false;
        const double seconds = client.readLine().trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the client gave no time");
            break;
        }
        state.SetIterationTime(seconds);
    }
    client.closeWriteChannel();
    client.waitForFinished(5000);
}
BENCHMARK(BM_PythonWebSocketsClient)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
