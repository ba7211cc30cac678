#pragma once

#include <QObject>

namespace pierlane {

class UserDefaults;

// The user's switch between the replacement dock and the system dock, kept
// in the user defaults.
class DockSurfacePreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dockEnabled READ dockEnabled WRITE setDockEnabled NOTIFY dockEnabledChanged)

public:
    static inline const QString dockEnabledKey = QStringLiteral("dockEnabled");
    static inline const QString useOriginalDockKey = QStringLiteral("useOriginalDock");

    // Without a store (a preview) the dock is enabled and nothing is written.
    explicit DockSurfacePreferences(UserDefaults* defaults, QObject* parent = nullptr);

    bool dockEnabled() const { return m_dockEnabled; }
    // A change writes "dockEnabled" and its inverse under "useOriginalDock".
    void setDockEnabled(bool enabled);

signals:
    void dockEnabledChanged(bool enabled);

private:
    UserDefaults* m_defaults = nullptr;
    bool m_dockEnabled = true;
};

} // namespace pierlane
