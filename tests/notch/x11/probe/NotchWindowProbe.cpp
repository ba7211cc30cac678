// Shows the resting notch on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb) over an in-memory store and prints "RESTING <notch
// window>" once it rests there. A line "open" on its input opens the notch,
// "close" closes it again; the probe prints "OPEN" or "CLOSED" once the
// outline has finished moving. It stays until it is terminated.

#include "clipboard/ClipboardManagerService.h"
#include "widgets/AreaWidgetServices.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchPanelController.h"
#include "notch/NotchPresentation.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/OverlayPrivacyController.h"
#include "support/StoreRecorder.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

using namespace pierlane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    AppNotifications notifications;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    DockStore::Environment storeEnvironment;
    storeEnvironment.defaults = &defaults;
    storeEnvironment.systemDock = &systemDock;
    storeEnvironment.notifications = &notifications;
    DockStore store(false, folder.path() + QStringLiteral("/PierLane/configuration.json"), storeEnvironment);
    NotchPreferences preferences(&defaults);
    preferences.setEnabled(true);
    // No pointer watch here: pinned, the open notch stays open until asked.
    preferences.setPinned(true);
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy(privacyDefaults);
    QWidget dock;

    NotchPanelEnvironment environment;
    environment.registerWindow = [](QWidget*) {};
    environment.services = withSessionServices(store);
    const std::unique_ptr<RecorderServices> recorder = pierlane::testsupport::storeRecorder(store);
    ClipboardManagerService clipboard;
    NotchPanelController notch(store, *recorder, clipboard, dock, preferences, privacy, nullptr, NotchFrameAnimator(),
                               std::move(environment));
    notch.sync();

    QTextStream out(stdout);
    // What the probe waits for before it reports: the outline at rest in the
    // state asked for, with the window shown.
    enum class Wanted { resting, open, closed, none };
    Wanted wanted = Wanted::resting;
    QTimer wait;
    QObject::connect(&wait, &QTimer::timeout, &app, [&] {
        if (wanted == Wanted::none || !notch.panel()->isVisible() || notch.frameAnimator().isAnimating())
            return;
        const bool expanded = notch.presentation().expanded();
        if (wanted == Wanted::open ? !expanded : expanded)
            return;
        switch (wanted) {
        case Wanted::resting:
            out << "RESTING " << notch.panel()->winId() << Qt::endl;
            break;
        case Wanted::open:
            out << "OPEN" << Qt::endl;
            break;
        case Wanted::closed:
            out << "CLOSED" << Qt::endl;
            break;
        case Wanted::none:
            break;
        }
        wanted = Wanted::none;
    });
    wait.start(20);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            input.setEnabled(false);
            return;
        }
        const QByteArray line(buffer, int(read));
        if (line.contains("open")) {
            wanted = Wanted::open;
            notch.expand(true);
        } else if (line.contains("close")) {
            wanted = Wanted::closed;
            notch.collapse();
        }
    });
    return app.exec();
}
