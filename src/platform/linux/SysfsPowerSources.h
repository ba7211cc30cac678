#pragma once

#include "platform/PowerSources.h"

#include <QString>

#include <optional>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace pierlane {

// The power supplies the kernel lists under /sys/class/power_supply (the
// folder is injected for tests): the first system battery in name order,
// external adapters ("Mains" and USB supplies) by their "online" flag.
// Change notices come from udev's "power_supply" events; the power-saving
// mode is power-profiles-daemon's "power-saver" profile on the system bus.
class SysfsPowerSources final : public PowerSources {
    Q_OBJECT

public:
    explicit SysfsPowerSources(QString root = QStringLiteral("/sys/class/power_supply"), QObject* parent = nullptr);
    ~SysfsPowerSources() override;

    std::optional<PowerSourceReading> read() override;
    bool startWatching() override;
    void stopWatching() override;
    bool lowPowerMode() override;

    // The reading of a power-supply folder tree; absent when `root` cannot
    // be listed.
    static std::optional<PowerSourceReading> readTree(const QString& root);

private slots:
    void takeProfileChange(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void receiveUdevEvents();
    void watchProfiles();

    QString m_root;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    bool m_profilesWatched = false;
    std::optional<bool> m_lowPowerMode; // absent until first asked
};

} // namespace pierlane
