// The clipboard history service as the application runs it, on the X display
// of $DISPLAY: the X11 clipboard, the user defaults and the history store of
// the XDG folders in the environment, and the given pierlane executable as
// the snapshot child. It polls every 100 ms in place of the utility tick.
//   pierlane_clipboard_history_probe PIERLANE
// Prints "ready" once it polls. Reads commands from standard input, one a
// line, and answers each on standard output:
//   copy N    copies history item N (0 = newest) back; answers "copied 1" or "copied 0"
//   count     answers the number of items
//   state     answers the clipboard's change count and whether the service
//             has taken account of it with no capture in flight (1 or 0)

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerProcess.h"
#include "clipboard/ClipboardManagerService.h"
#include "platform/UserDefaults.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/X11Pasteboard.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

using namespace pierlane;

namespace {

void answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("PierLane"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;

    X11Pasteboard pasteboard;
    ClipboardManagerServiceEnvironment environment;
    // The user's defaults file, which the test writes the switches to.
    SettingsUserDefaults defaults;
    environment.defaults = &defaults;
    if (const std::optional<QString> folder = ClipboardManagerCache::standardDirectory())
        environment.cache = std::make_shared<ClipboardManagerCache>(*folder);
    environment.pasteboard = &pasteboard;
    environment.executable = arguments[1];
    // A loaded test machine starts a Qt child slowly: the child gets more
    // than the application's one second, so that no copy is lost to the clock.
    environment.readSnapshot = [](const QString& executable, const QStringList& childArguments, int limit, double,
                                  UtilityProcessCancellation& token) {
        return ClipboardManagerProcess::read(executable, childArguments, limit, 20.0, token);
    };
    ClipboardManagerService service(std::move(environment));

    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &service, [&] { service.pollFromExistingTimer(); });
    tick.start();
    service.pollFromExistingTimer();

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &service, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, qsizetype(got));
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            if (words.value(0) == "count") {
                answer(QByteArray::number(service.items().size()));
            } else if (words.value(0) == "state") {
                const qint64 count = pasteboard.changeCount();
                const bool settled = service.observedCount() == count && !service.capturing();
                answer(QByteArray::number(count) + (settled ? " 1" : " 0"));
            } else if (words.value(0) == "copy") {
                const int index = words.value(1).toInt();
                const QList<ClipboardManagerItem> items = service.items();
                const bool copied = index >= 0 && index < items.size() && service.copy(items[index].id);
                answer(copied ? "copied 1" : "copied 0");
            }
        }
    });
    // The first poll starts reading the saved history, and copies made while
    // it loads are not watched: the first poll after the load takes the
    // clipboard as it stands. The test copies only once that poll has run.
    bool announced = false;
    const auto announceWhenWatching = [&] {
        if (announced || service.loading())
            return;
        service.pollFromExistingTimer();
        announced = true;
        answer("ready");
    };
    QObject::connect(&service, &ClipboardManagerService::loadingChanged, &service, announceWhenWatching);
    announceWhenWatching();
    return app.exec();
}
