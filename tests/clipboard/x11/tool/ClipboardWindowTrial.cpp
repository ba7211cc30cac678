// The clipboard history window as the application builds it, on the X display
// of $DISPLAY: the X11 clipboard, the user defaults and the history store of
// the XDG folders in the environment, and the given pierlane executable as
// the snapshot child. Nothing polls it: it watches the clipboard's owner
// changes itself, as in the application. It opens the window at once.
//   pierlane_clipboard_window_trial PIERLANE
// Prints "ready" once the window is placed and active. Reads commands from standard
// input, one a line, and answers each on standard output:
//   count     answers the number of clips
//   cards     answers the number of cards shown
//   query     answers the search text
//   where ID  answers "x y", the screen point in the middle of the window's
//             widget with that accessibility identifier, or "none"
//   card N    answers the accessibility identifier of the N-th card's content
//             button (counting from 0), or "none"
//   label ID  answers the name a screen reader hears for the window's shown
//             widget with that accessibility identifier, or "none"

#include "clipboard/ClipboardManagerService.h"
#include "clipboard/views/ClipboardManagerCard.h"
#include "clipboard/views/ClipboardManagerWindowController.h"
#include "ProbeService.h"
#include "platform/AppNotifications.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/X11Pasteboard.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>


using namespace pierlane;

using probe::answer;

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;

    X11Pasteboard pasteboard;
    SettingsUserDefaults defaults;
    ClipboardManagerServiceEnvironment environment = probe::serviceEnvironment(pasteboard, defaults, arguments[1]);
    ClipboardManagerService service(std::move(environment));
    AppNotifications notifications;

    ClipboardManagerWindowEnvironment window;
    window.defaults = &defaults;
    window.view.notifications = &notifications;
    ClipboardManagerWindowController controller(service, window);

    if (!service.watchesChanges())
        return 3;
    controller.show();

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
            const QByteArray word = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (word == "count")
                answer(QByteArray::number(service.items().size()));
            else if (word == "cards")
                answer(QByteArray::number(controller.view()->cards().size()));
            else if (word == "query")
                answer(controller.view()->query().toUtf8());
            else if (word.startsWith("card ")) {
                const QList<ClipboardManagerCard*> cards = controller.view()->cards();
                bool number = false;
                const int index = word.mid(5).toInt(&number);
                answer(number && index >= 0 && index < cards.size() ? cards.at(index)->content()->objectName().toUtf8()
                                                                    : QByteArray("none"));
            } else if (word.startsWith("label ")) {
                QByteArray heard("none");
                for (QWidget* found : controller.window()->findChildren<QWidget*>(QString::fromUtf8(word.mid(6)))) {
                    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(found);
                    if (found->isVisible() && element) {
                        heard = element->text(QAccessible::Name).toUtf8();
                        break;
                    }
                }
                answer(heard);
            } else if (word.startsWith("where ")) {
                const QString name = QString::fromUtf8(word.mid(6));
                QWidget* found = controller.window()->findChild<QWidget*>(name);
                if (!found || !found->isVisible()) {
                    answer("none");
                } else {
                    const QPoint middle = found->mapToGlobal(found->rect().center());
                    answer(QByteArray::number(middle.x()) + ' ' + QByteArray::number(middle.y()));
                }
            }
        }
    });
    // Ready once the window manager has placed the window and given it the
    // focus, so that points asked for are where the window really is, and
    // a history that is on has loaded and watches the clipboard.
    QTimer placed;
    placed.setInterval(50);
    QObject::connect(&placed, &QTimer::timeout, &service, [&] {
        const bool watching =
            !service.enabled()
            || (!service.loading() && service.observedCount() == pasteboard.changeCount() && service.watchingInChild());
        if (!controller.window()->isActiveWindow() || !watching)
            return;
        placed.stop();
        QTimer::singleShot(300, &service, [] { answer("ready"); });
    });
    placed.start();
    return app.exec();
}
