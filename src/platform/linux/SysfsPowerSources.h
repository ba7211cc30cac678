#pragma once

#include "platform/PowerSources.h"

#include <QString>

#include <optional>

class QDBusConnection;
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

    // The bus on which power-profiles-daemon is asked: the system bus when
    // `address` is empty, else the bus at that address (a private bus in
    // tests). Forgets the mode read so far.
    void setBusAddress(const QString& address);

    // The reading of a power-supply folder tree; absent when `root` cannot
    // be listed.
    static std::optional<PowerSourceReading> readTree(const QString& root);

private slots:
    void takeProfileChange(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void receiveUdevEvents();
    void watchProfiles();
    QDBusConnection profilesBus() const;
    // Stops following the profile on the current bus and closes a private one.
    void dropProfilesBus();

    QString m_root;
    QString m_busName; // empty: the system bus
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    bool m_profilesWatched = false;
    std::optional<bool> m_lowPowerMode; // absent until first asked
};

} // namespace pierlane
