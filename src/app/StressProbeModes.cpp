/*
 * Runs one stress probe as a whole application: it builds the Qt application and the session's
 * root, gathers their parts into a NativeStressEnvironment, registers the settings pages and hands
 * the result to the probe that the kind selects. The environment borrows many of its parts as
 * plain pointers into the root and the page registry, so those locals must outlive the probe. The
 * probe's run supplies the return value.
 */
#include "app/StressProbeModes.h"

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"
#include "app/FeatureSettingsPages.h"
#include "devtools/stress/NativeDockStressProbe.h"
#include "devtools/stress/NativeNotchStressProbe.h"
#include "devtools/stress/NativeSettingsStressProbe.h"
#include "dock/model/NotchPreferences.h"
#include "dock/visibility/SystemDockManager.h"
#include "notch/NotchActions.h"
#include "platform/UserDefaults.h"
#include "recorder/capture/RecordingOptions.h"
#include "settings/DeskToolsSettings.h"
#include "settings/UpdatesSettings.h"
#include "widgets/SettingsPageRegistry.h"

#include <QApplication>
#include <QIcon>
#include <QSysInfo>

#include <memory>

namespace pierlane {

int stressProbeMode(int argc, char* argv[], StressProbeKind kind, const QUrl& output)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    // Outside a desktop that names its icon theme, Qt offers only hicolor.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // Locals are destroyed in reverse order, so the root goes before the application object but
    // after the environment and the pages declared below, which refer to it.
    ApplicationRoot root(ApplicationRoot::sessionBackends());
    AppDelegateEnvironment& session = root.delegateEnvironment();

    NativeStressEnvironment environment;
    environment.store = AppDelegate::storeEnvironment(session);
    environment.utilities = AppDelegate::utilityEnvironment(session);
    environment.agents = AppDelegate::agentServicesEnvironment(session);
    environment.notifications = &root.notifications();
    environment.compositing = &root.compositing();
    environment.windowRole = &root.dockWindowRole();
    environment.desktop = session.desktop.get();
    environment.pointer = session.pointerMonitor.get();
    environment.keyboard = session.keyboardMonitor.get();
    environment.defaults = &root.defaults();
    environment.notchPreferences = &root.notchPreferences();
    environment.privacy = &root.overlayPrivacy();
    environment.thermal = session.thermalSensors.get();
    environment.power = session.powerSources.get();
    environment.operatingSystem = QSysInfo::prettyProductName() + QStringLiteral(" (")
        + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');

    // The settings window's pages, contributed by their features as in the
    // shell, and a preferences file of the probe's own.
    SettingsPageRegistry pages;
    registerFeatureSettingsPages(pages, root.systemDock(), root.notchPreferences());
    RecordingOptions recordingOptions(root.defaults());
    // The callback captures root by reference, which holds because root is declared before the
    // registry and outlives it.
    DeskToolsSettings::registerPage(pages, root.overlayPrivacy(), recordingOptions, [&root](NotchActivity activity) {
        NotchActions::open(activity, root.notchPreferences(), root.notifications());
    });
    UpdatesSettings::registerPage(pages, root.updates());
    environment.settingsPages = &pages;
    environment.makeSuite = &ApplicationRoot::defaultsFile;

    const QString path = output.toLocalFile();
    switch (kind) {
    case StressProbeKind::dock:
        return NativeDockStressProbe(path, std::move(environment)).run();
    case StressProbeKind::notch:
        return NativeNotchStressProbe(path, std::move(environment)).run();
    case StressProbeKind::settings:
        // Leaves the switch for the return below it, so every path ends in a probe and the
        // environment is moved from just once per call.
        break;
    }
    return NativeSettingsStressProbe(path, std::move(environment)).run();
}

} // namespace pierlane
