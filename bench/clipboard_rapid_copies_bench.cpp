// Twenty copies 0.05 s and 0.02 s apart on one Xvfb display, kept by our
// clipboard history and by CopyQ (a peer clipboard manager, run only to
// measure it): how many of the copies each keeps, and the processor time
// each spends per copy (its whole process tree: for ours the history's
// process and its watching child, for CopyQ its server and what it starts).
// Each copy is a new owner of the CLIPBOARD with its own text, made by this
// program on the clock, so both managers see exactly the same copies.
//
// Ours runs in a process of its own, this program started again with
// "--host PIERLANE": the history service as the application builds it on
// the X11 clipboard, with the given pierlane executable as its watching
// child; "--host-per-copy" runs it with a child per copy instead, the way
// before the watching child, for its processor time. Each run gets fresh
// HOME and XDG folders.

#include "LoadAverage.h"

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerService.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/x11/X11SelectionOwner.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr int rapidCopies = 20;

XServer* rapidServer = nullptr;

// The processor time (seconds) of `pid` and of every process below it,
// with that of the children they have already reaped.
double treeCpuSeconds(qint64 pid)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QHash<qint64, qint64> parents;
    QHash<qint64, double> seconds;
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command's closing parenthesis.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 15)
            continue;
        parents.insert(id, fields.value(1).toLongLong());
        seconds.insert(id, (fields.value(11).toDouble() + fields.value(12).toDouble() + fields.value(13).toDouble()
                            + fields.value(14).toDouble())
                               / tick);
    }
    for (auto it = seconds.cbegin(); it != seconds.cend(); ++it) {
        for (qint64 at = it.key(); at > 1; at = parents.value(at, 0)) {
            if (at == pid) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

// Fresh HOME and XDG folders with the history switched on.
struct FreshHome {
    QTemporaryDir folder;
    QProcessEnvironment environment;

    explicit FreshHome(const XServer& server)
        : environment(server.environment())
    {
        for (const char* name : {"config", "data", "cache", "runtime"})
            QDir(folder.path()).mkpath(QString::fromLatin1(name));
        QFile::setPermissions(folder.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path() + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QDir().mkpath(folder.path() + QStringLiteral("/config/PierLane"));
        QSettings defaults(folder.path() + QStringLiteral("/config/PierLane/defaults.ini"), QSettings::IniFormat);
        defaults.setValue(ClipboardManagerService::enabledKey, true);
        defaults.sync();
    }
};

// One clipboard manager under measurement: started, asked how many copies
// it keeps, ended.
class Manager {
public:
    virtual ~Manager() = default;
    virtual bool start() = 0;
    virtual qint64 pid() const = 0;
    // How many clips it holds now; nothing when it does not answer.
    virtual std::optional<int> kept() = 0;
};

class OurHistory : public Manager {
public:
    // `watching`: the watching child; otherwise a child per copy (the way
    // before it, for the processor time it cost).
    OurHistory(const XServer& server, bool watching)
        : m_home(server)
        , m_watching(watching)
    {
    }
    ~OurHistory() override
    {
        m_host.closeWriteChannel();
        if (!m_host.waitForFinished(3000)) {
            m_host.kill();
            m_host.waitForFinished(3000);
        }
    }
    bool start() override
    {
        m_host.setProcessEnvironment(m_home.environment);
        m_host.setProcessChannelMode(QProcess::SeparateChannels);
        m_host.setStandardErrorFile(QProcess::nullDevice());
        m_host.start(QCoreApplication::applicationFilePath(),
                     {m_watching ? QStringLiteral("--host") : QStringLiteral("--host-per-copy"), buildPath("pierlane")});
        if (!m_host.waitForStarted(10000))
            return false;
        return waitUntil([&] { return m_host.canReadLine() || m_host.waitForReadyRead(50); }, 30000)
            && m_host.readLine().trimmed() == "ready";
    }
    qint64 pid() const override { return m_host.processId(); }
    std::optional<int> kept() override
    {
        m_host.write("count\n");
        if (!waitUntil([&] { return m_host.canReadLine() || m_host.waitForReadyRead(50); }, 5000))
            return std::nullopt;
        return m_host.readLine().trimmed().toInt();
    }

private:
    FreshHome m_home;
    bool m_watching;
    QProcess m_host;
};

class CopyQ : public Manager {
public:
    explicit CopyQ(const XServer& server)
        : m_home(server)
    {
    }
    ~CopyQ() override
    {
        run({QStringLiteral("exit")});
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
    bool start() override
    {
        m_server.setProcessEnvironment(m_home.environment);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("copyq"), {});
        if (!m_server.waitForStarted(10000))
            return false;
        // Ready once it answers and has taken the clipboard of now.
        return waitUntil([&] { return kept().has_value(); }, 30000);
    }
    qint64 pid() const override { return m_server.processId(); }
    std::optional<int> kept() override
    {
        const std::optional<QByteArray> out = run({QStringLiteral("count")});
        if (!out)
            return std::nullopt;
        bool number = false;
        const int count = out->trimmed().toInt(&number);
        return number ? std::optional<int>(count) : std::nullopt;
    }

private:
    std::optional<QByteArray> run(const QStringList& arguments)
    {
        QProcess client;
        client.setProcessEnvironment(m_home.environment);
        client.setStandardErrorFile(QProcess::nullDevice());
        client.start(QStringLiteral("copyq"), arguments);
        if (!client.waitForFinished(5000) || client.exitCode() != 0)
            return std::nullopt;
        return client.readAllStandardOutput();
    }

    FreshHome m_home;
    QProcess m_server;
};

void measure(benchmark::State& state, Manager& manager)
{
    if (!rapidServer || !manager.start()) {
        state.SkipWithError("the clipboard manager did not start");
        return;
    }
    const int spacing = int(state.range(0));
    const std::optional<int> before = manager.kept();
    const double cpuBefore = treeCpuSeconds(manager.pid());
    std::vector<std::unique_ptr<SelectionOwner>> owners;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < rapidCopies; ++i) {
            while (clock.elapsed() < qint64(spacing) * i)
                QThread::usleep(500);
            const QByteArray text = "rapid copy " + QByteArray::number(i + 1) + " of "
                + QByteArray::number(rapidCopies) + ", " + QByteArray::number(spacing) + " ms apart";
            owners.push_back(std::make_unique<SelectionOwner>(rapidServer->display(),
                                                              QList<QByteArray>{"TARGETS", "UTF8_STRING"}, true, text));
        }
        // Settled once the count has not moved for a second.
        int last = -1;
        QElapsedTimer still;
        still.start();
        QElapsedTimer overall;
        overall.start();
        while (still.elapsed() < 1000 && overall.elapsed() < 20000) {
            const int now = manager.kept().value_or(-1);
            if (now != last) {
                last = now;
                still.restart();
            }
            QThread::msleep(100);
        }
    }
    const double cpu = treeCpuSeconds(manager.pid()) - cpuBefore;
    const std::optional<int> after = manager.kept();
    if (!before || !after) {
        state.SkipWithError("the clipboard manager stopped answering");
        return;
    }
    state.counters["copies"] = rapidCopies;
    state.counters["kept"] = double(*after - *before);
    state.counters["cpu_ms_per_copy"] = cpu * 1000.0 / rapidCopies;
    state.counters["cpu_ms_per_kept_copy"] = *after > *before ? cpu * 1000.0 / (*after - *before) : 0.0;
}

void BM_RapidCopiesOurHistory(benchmark::State& state)
{
    OurHistory ours(*rapidServer, true);
    measure(state, ours);
}

void BM_RapidCopiesOurChildPerCopy(benchmark::State& state)
{
    OurHistory ours(*rapidServer, false);
    measure(state, ours);
}

void BM_RapidCopiesCopyQ(benchmark::State& state)
{
    CopyQ peer(*rapidServer);
    measure(state, peer);
}

// The history as the application runs it, answering "count" on standard
// input; prints "ready" once its child follows the clipboard (or, with a
// child per copy, once it has taken the clipboard of now as seen).
int hostHistory(int argc, char** argv, bool watching)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("PierLane"));
    X11Pasteboard pasteboard;
    SettingsUserDefaults defaults;
    ClipboardManagerServiceEnvironment environment;
    environment.defaults = &defaults;
    if (const std::optional<QString> folder = ClipboardManagerCache::standardDirectory())
        environment.cache = std::make_shared<ClipboardManagerCache>(*folder);
    environment.pasteboard = &pasteboard;
    environment.executable = QString::fromLocal8Bit(argv[2]);
    environment.watchInChild = watching;
    ClipboardManagerService service(std::move(environment));
    const auto answer = [](const QByteArray& line) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &service, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, qsizetype(got));
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            if (pending.left(end).trimmed() == "count")
                answer(QByteArray::number(service.items().size()));
            pending.remove(0, end + 1);
        }
    });
    QTimer readiness;
    readiness.setInterval(20);
    QObject::connect(&readiness, &QTimer::timeout, &service, [&] {
        if (!service.loaded() || service.loading() || service.observedCount() != pasteboard.changeCount()
            || (watching && !service.watchingInChild()))
            return;
        readiness.stop();
        answer("ready");
    });
    readiness.start();
    return app.exec();
}

std::unique_ptr<XServer> rapidRunningServer;

void stopRapidServer()
{
    rapidServer = nullptr;
    rapidRunningServer.reset();
}

} // namespace

// Interleaved: at each spacing ours, CopyQ, and ours with a child per copy.
BENCHMARK(BM_RapidCopiesOurHistory)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RapidCopiesCopyQ)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RapidCopiesOurChildPerCopy)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RapidCopiesOurHistory)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RapidCopiesCopyQ)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RapidCopiesOurChildPerCopy)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 3 && (std::string(argv[1]) == "--host" || std::string(argv[1]) == "--host-per-copy"))
        return hostHistory(argc, argv, std::string(argv[1]) == "--host");
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    rapidRunningServer = std::make_unique<XServer>(XServer::WindowManager::openbox);
    std::atexit(stopRapidServer);
    if (rapidRunningServer->display().isEmpty()) {
        stopRapidServer();
        return 1;
    }
    rapidServer = rapidRunningServer.get();
    if (const std::string load = loadAverage(); !load.empty())
        benchmark::AddCustomContext("loadavg_at_start", load);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopRapidServer();
    return 0;
}
