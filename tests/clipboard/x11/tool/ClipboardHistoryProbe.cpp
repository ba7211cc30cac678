// The clipboard history service as the application runs it, on the X display
// of $DISPLAY: the X11 clipboard, the user defaults and the history store of
// the XDG folders in the environment, and the given pierlane executable as
// the watching snapshot child. Nothing polls it: it watches the clipboard's owner
// changes itself, as in the application.
//   pierlane_clipboard_history_probe PIERLANE
// Prints "ready" once it watches. Reads commands from standard input, one a
// line, and answers each on standard output:
//   copy N    copies history item N (0 = newest) back; answers "copied 1" or "copied 0"
//   count     answers the number of items
//   state     answers the clipboard's change count, whether the service
//             has taken account of it with no capture in flight (1 or 0) and
//             how many times the watching child has caught up with the copies

#include "ProbeService.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>


using namespace pierlane;

using probe::answer;

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("PierLane"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;

    X11Pasteboard pasteboard;
    SettingsUserDefaults defaults;
    ClipboardManagerServiceEnvironment environment = probe::serviceEnvironment(pasteboard, defaults, arguments[1]);
    ClipboardManagerService service(std::move(environment));

    if (!service.watchesChanges())
        return 3;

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
                answer(QByteArray::number(count) + (settled ? " 1 " : " 0 ")
                       + QByteArray::number(service.watchingChildCaughtUp()));
            } else if (words.value(0) == "copy") {
                const int index = words.value(1).toInt();
                const QList<ClipboardManagerItem> items = service.items();
                const bool copied = index >= 0 && index < items.size() && service.copy(items[index].id);
                answer(copied ? "copied 1" : "copied 0");
            }
        }
    });
    // The service's first look starts reading the saved history, and copies
    // made while it loads are not watched: once it has loaded it takes the
    // clipboard as it stands. The test copies only after that.
    QTimer watching;
    watching.setInterval(20);
    QObject::connect(&watching, &QTimer::timeout, &service, [&] {
        if (!service.loaded() || service.loading() || service.observedCount() != pasteboard.changeCount()
            || !service.watchingInChild())
            return;
        watching.stop();
        answer("ready");
    });
    watching.start();
    return app.exec();
}
