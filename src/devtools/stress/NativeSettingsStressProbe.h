#pragma once

// The "--stress-settings" mode: the production settings window view
// (EditorView with its page host) in a visible window over a preview store,
// a fresh navigation model and a preferences suite of its own. It requests
// the settings pages one after another, resizes the window between cycles,
// and times each request until its page is the only one shown and laid out
// at a positive size. It checks that at most one page is active and at most
// four are kept, that the token-usage and agent-activity services stay
// inactive, that the dock configuration is unchanged and that the page host
// stays empty after it was stopped. It writes the "settings-stress-v1"
// report and ends the event loop with the run's exit status.

#include "devtools/stress/NativeDockResourceSnapshot.h"
#include "devtools/stress/NativeStressEnvironment.h"
#include "devtools/stress/NativeStressRun.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsPageHost.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace pierlane {

class DockUtilityServices;

class DockLiveServices;
class NativeSettingsStressProbe : public NativeStressRun {
    Q_OBJECT

public:
    static constexpr double workSeconds = 55;
    static constexpr double watchdogSeconds = 58;
    static constexpr int cacheLimit = 4;
    static inline const QString revision = QStringLiteral("settings-stress-v1");
    static inline const QString unavailable = QStringLiteral("Display or isolated defaults unavailable");
    static inline const QString deadlineExceeded = QStringLiteral("58-second deadline exceeded");
    static inline const QString workDeadlineExceeded = QStringLiteral("55-second work deadline exceeded");
    static inline const QString readersActive = QStringLiteral("Token or agent service became active");
    static inline const QString contentDisappeared = QStringLiteral("Window content disappeared");
    static inline const QString tooManyPages = QStringLiteral("Multiple active routes or page-cache limit exceeded");
    static inline const QString layoutTooLate = QStringLiteral("Route layout exceeded its 5-second deadline");
    static inline const QString notExposed = QStringLiteral("Synthetic window is not exposed; unlock desktop and repeat");
    static inline const QString notStopped = QStringLiteral("stopPresentation did not remain stopped");
    static inline const QString invariantFailed =
        QStringLiteral("Cleanup, configuration or service inactivity invariant failed");

    NativeSettingsStressProbe(QString output, NativeStressEnvironment environment, QObject* parent = nullptr);
    ~NativeSettingsStressProbe() override;



    void applicationDidFinishLaunching() override;
    void finish(const std::optional<QString>& error) override;

    const QString& suiteFile() const { return m_suiteFile; }
    DockStore& store() const { return *m_store; }

    // The words a route is written with: "Dock" or "Notch", and the page's
    // title.
    static QString surfaceWord(SettingsSurface surface);
    static QString routeLabel(const SettingsPageRoute& route, QChar separator);

private:
    void measure(double initialRequest);
    void mounted(const SettingsPageRoute& route, double requested, const QString& phase, bool cold);
    bool poll(const SettingsPageRoute& route, double requested, double limit, const QString& phase, bool cold);
    void pause(int milliseconds);
    void checkReaders();
    void recordResources(const QString& phase, const NativeDockResourceSnapshot& before);
    void select(const SettingsPageRoute& route);
    bool cold(const SettingsPageRoute& route) const;
    void sendSidebarShortcut();
    // Stops the page host and takes the settings view out of the window.
    void unmount();
    bool stopCheck() const;
    std::vector<SettingsPageRoute> cachedRoutes() const;
    QJsonObject buildReport(const std::optional<QString>& failure, bool stopClean, bool configurationUnchanged) const;

    NativeStressEnvironment m_environment;
    QString m_suiteName;
    QString m_suiteFile;
    std::unique_ptr<DockStore> m_store;
    // The pages' utility services over the store.
    std::unique_ptr<DockUtilityServices> m_utilities;
    // The agents' services over the probe's store.
    std::unique_ptr<DockAgentServices> m_agents;
    // The pages' live and personal-timer services over the store.
    std::unique_ptr<DockLiveServices> m_live;
    SettingsNavigation m_navigation;
    std::unique_ptr<UserDefaults> m_defaults;
    QPointer<QWidget> m_window;
    QPointer<SettingsPageContainer> m_container;
    std::unique_ptr<SettingsPageContainer> m_detachedContainer;
    bool m_containerFound = false;
    // The last poll found the page ready but the window not yet exposed.
    bool m_waitingForExposure = false;
    bool m_taskRunning = false;
    double m_deadline = 0;
    QJsonArray m_samples;
    QJsonArray m_resources;
    QMap<QString, std::vector<double>> m_latencies;
    int m_maximumCacheSize = 0;
    int m_requests = 0;
    bool m_readersStayedInactive = true;
    bool m_cleanupVerified = false;
    int m_sidebarShortcutsHandled = 0;
    std::optional<DockConfiguration> m_originalConfiguration;
};

} // namespace pierlane
