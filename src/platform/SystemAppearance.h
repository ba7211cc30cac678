#pragma once

// The system's appearance: dark or light, and the accessibility settings the
// views follow (Reduce Motion, Reduce Transparency, Increase Contrast). The
// session's settings portal supplies them on Linux and changes are followed;
// tests hand an in-memory source to what they build.

#include <QObject>

#include <memory>

namespace pierlane {

struct AppearanceSettings {
    bool dark = false;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    bool increaseContrast = false;

    friend bool operator==(const AppearanceSettings&, const AppearanceSettings&) = default;
};

class SystemAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY settingsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY settingsChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY settingsChanged)
    Q_PROPERTY(bool increaseContrast READ increaseContrast NOTIFY settingsChanged)

public:
    explicit SystemAppearance(QObject* parent = nullptr);

    const AppearanceSettings& settings() const { return m_settings; }
    bool dark() const { return m_settings.dark; }
    bool reduceMotion() const { return m_settings.reduceMotion; }
    bool reduceTransparency() const { return m_settings.reduceTransparency; }
    bool increaseContrast() const { return m_settings.increaseContrast; }

signals:
    void settingsChanged(const pierlane::AppearanceSettings& settings);

protected:
    // Publishes `settings`; a call that changes nothing is silent.
    void publish(const AppearanceSettings& settings);

private:
    AppearanceSettings m_settings;
};

// Settings set by hand, for tests and for hosts without a session.
class MemorySystemAppearance : public SystemAppearance {
    Q_OBJECT
public:
    using SystemAppearance::SystemAppearance;
    void set(const AppearanceSettings& settings) { publish(settings); }
};

// Another appearance's accessibility settings with the dark look, followed
// as they change: for a window whose appearance is dark whatever the
// system's (the tool windows), so that what follows the appearance inside
// it resolves dark too. `source` outlives it.
class DarkSystemAppearance : public SystemAppearance {
    Q_OBJECT
public:
    explicit DarkSystemAppearance(const SystemAppearance& source, QObject* parent = nullptr);
};

// The session's source: the settings portal on the session bus.
std::unique_ptr<SystemAppearance> makeSessionAppearance();

} // namespace pierlane
