#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

// The one owner of the request to hide or show the system Dock. This is the
// request's published state; the hand-off work itself (saving, changing and
// restoring the system Dock's preferences) is not done here yet, so a request
// is taken as fulfilled at once.
class SystemDockManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool changing READ changing NOTIFY changingChanged)

public:
    static SystemDockManager& shared();

    explicit SystemDockManager(QObject* parent = nullptr);

    // The system Dock is currently hidden by this application.
    bool enabled() const { return m_enabled; }
    // A change (hide or restore) is in progress.
    bool changing() const { return m_changing; }
    // The outcome of the last operation, for the settings pages.
    const std::optional<QString>& message() const { return m_message; }

    // Asks for the system Dock hidden (true) or restored (false).
    void setEnabled(bool on);

signals:
    void enabledChanged(bool enabled);
    void changingChanged(bool changing);
    void messageChanged();

private:
    bool m_enabled = false;
    bool m_changing = false;
    bool m_desired = false;
    std::optional<QString> m_message;
};

} // namespace pierlane
