// Opens the notch on the display in DISPLAY (run with QT_QPA_PLATFORM=xcb)
// over an in-memory store, then one of our dialogs across the top of the
// screen, and prints "SHOWN <notch window> <dialog window>" once the dialog
// has the focus. A line "close" on its input closes the dialog, and the probe
// prints "CLOSED" once that is done. It stays until it is terminated.
//
//   pierlane_notch_dialog_probe [--no-stacking]
//
// --no-stacking gives the notch no stacking backend.

#include "clipboard/ClipboardManagerService.h"
#include "widgets/AreaWidgetServices.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchPanelController.h"
#include "notch/NotchPresentation.h"
#include "platform/AppNotifications.h"
#include "platform/linux/X11WindowStacking.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/OverlayPrivacyController.h"
#include "support/StoreRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <unistd.h>

using namespace pierlane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The notch outlives the dialog.
    app.setQuitOnLastWindowClosed(false);
    const bool stacking = !app.arguments().contains(QStringLiteral("--no-stacking"));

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
    // No pointer watch here: pinned, the open notch stays open.
    preferences.setPinned(true);
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy(privacyDefaults);
    QWidget dock;

    X11WindowStacking x11Stacking;
    NotchPanelEnvironment environment;
    environment.registerWindow = [](QWidget*) {};
    environment.services = withSessionServices(store);
    if (stacking)
        environment.stacking = &x11Stacking;
    const std::unique_ptr<RecorderServices> recorder = pierlane::testsupport::storeRecorder(store);
    ClipboardManagerService clipboard;
    NotchPanelController notch(store, *recorder, clipboard, dock, preferences, privacy, nullptr, NotchFrameAnimator(),
                               std::move(environment));

    QTextStream out(stdout);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Presentations to PDF"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Look in:"), &dialog));
    bool shown = false;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &app, [&](QWindow* window) {
        if (!shown && window && window == dialog.windowHandle()) {
            shown = true;
            out << "SHOWN " << notch.panel()->winId() << ' ' << dialog.winId() << Qt::endl;
        }
    });
    // Across the top centre of the screen, where the open notch hangs.
    const auto openDialog = [&] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        dialog.setGeometry(screen.center().x() - 250, screen.top() + 30, 500, 200);
        dialog.show();
        dialog.activateWindow();
    };
    QTimer wait;
    QObject::connect(&wait, &QTimer::timeout, &app, [&] {
        if (!notch.presentation().expanded() || !notch.panel()->isVisible())
            return;
        wait.stop();
        openDialog();
    });
    notch.requestOpen(NotchActivity::home, false);
    wait.start(50);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            input.setEnabled(false);
            return;
        }
        if (QByteArray(buffer, int(read)).contains("close")) {
            dialog.close();
            QTimer::singleShot(0, &app, [&out] { out << "CLOSED" << Qt::endl; });
        }
    });
    return app.exec();
}
