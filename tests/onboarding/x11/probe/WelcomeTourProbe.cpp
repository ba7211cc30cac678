// Shows an ordinary window ("Other window"), then the welcome tour over a
// store, with the X11 floating-panel role, on the display in DISPLAY (run
// with QT_QPA_PLATFORM=xcb). Prints "MAPPED <native window id>" once the
// tour's panel is exposed, "OTHER <native window id>" for the other window,
// and on every change of the tour "STATE <phase> <index> <paused>
// <suspended> <ticking>". Stays until it is terminated.

#include "dock/model/DockStore.h"
#include "onboarding/OnboardingPlayback.h"
#include "onboarding/OnboardingStageWindow.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "platform/linux/X11FloatingPanelRole.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/x11/ProbeExposure.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace pierlane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    AppNotifications notifications;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    systemDock.setLayout(std::nullopt);
    MemorySystemAppearance appearance;
    appearance.set({true, false, false, false});
    DockStore::Environment environment{&defaults, &systemDock, [](const QString&) { return true; },
                                       std::make_shared<MemoryPermissionProvider>()};
    environment.notifications = &notifications;
    environment.appearance = &appearance;
    DockStore store(false, dir.filePath(QStringLiteral("configuration.json")), std::move(environment));
    store.setOnboardingVisible(true);

    QWidget other;
    other.setWindowTitle(QStringLiteral("Other window"));
    other.setGeometry(20, 40, 400, 300);
    other.show();
    if (!testsupport::waitUntilExposed(other)) {
        out << "NOT MAPPED" << Qt::endl;
        return 1;
    }
    out << "OTHER " << other.winId() << Qt::endl;

    X11FloatingPanelRole role;
    OnboardingStageWindow::Environment tour;
    tour.panelRole = &role;
    OnboardingStageWindow window(store, store.appearance(), std::move(tour));

    QMetaObject::Connection playerWatch;
    const auto report = [&] {
        const OnboardingPlayer* player = window.player();
        const OnboardingPlayback playback = player ? player->playback() : OnboardingPlayback();
        out << "STATE " << int(window.lifecycle().phase) << ' ' << playback.index << ' ' << int(playback.isPaused)
            << ' ' << int(playback.isSuspended) << ' ' << int(player && player->isTicking()) << Qt::endl;
    };
    QObject::connect(&window, &OnboardingStageWindow::lifecycleChanged, &window, [&] {
        if (window.player() && !playerWatch)
            playerWatch = QObject::connect(window.player(), &OnboardingPlayer::playbackChanged, &window,
                                           [&](const OnboardingPlayback& playback) {
                                               // Ticks of a running tour say nothing new.
                                               static OnboardingPlayback last;
                                               if (playback.index == last.index && playback.isPaused == last.isPaused
                                                   && playback.isSuspended == last.isSuspended)
                                                   return;
                                               last = playback;
                                               report();
                                           });
        report();
    });
    QTimer::singleShot(0, &app, [&] {
        store.presentOnboardingTour();
        if (!window.panel() || !testsupport::waitUntilExposed(*window.panel())) {
            out << "NOT MAPPED" << Qt::endl;
            return;
        }
        out << "MAPPED " << window.panel()->winId() << Qt::endl;
    });
    return app.exec();
}
