#pragma once

// Takes the volume, mute and brightness keys from the desktop while the
// notch can show their feedback: each press is performed here at once and
// its notice handed to `received` right after the key was answered. A key
// the notch cannot show, one with Command (Super) or Control held, and one
// whose action failed goes on to the desktop untouched. Also announces
// Bluetooth devices as they connect. Main thread only.

#include "music/NotchHardware.h"

#include <QObject>
#include <QSet>

#include <functional>

namespace pierlane {

struct BluetoothConnection;
struct MediaKeyEvent;

class NotchHardwareFeedbackService : public QObject {
    Q_OBJECT
public:
    explicit NotchHardwareFeedbackService(NotchHardwareEnvironment environment, QObject* parent = nullptr);
    ~NotchHardwareFeedbackService() override;

    void setActive(bool active);
    bool isActive() const { return m_active; }

    // Set by the owner.
    std::function<bool()> canPresent = [] { return false; };
    std::function<void(const NotchAudioFeedback&)> received = [](const NotchAudioFeedback&) {};

    // Claims the keys (once; again only after the next switch-on).
    void installTap();
    // Decides about one key event: true takes it from the desktop.
    bool handle(const MediaKeyEvent& event);
    // A Bluetooth device's connection notice.
    void deviceConnected(const BluetoothConnection& device);

    bool tapInstalled() const { return m_tapInstalled; }
    bool listensToBluetooth() const { return m_bluetoothStarted; }
    const QSet<int>& consumedKeys() const { return m_consumedKeys; }
    NotchHardwareControl& control() { return m_control; }

private:
    void removeTap();
    bool stillPresents() const;

    const NotchHardwareEnvironment& environment() const { return m_control.environment(); }

    NotchHardwareControl m_control;
    bool m_active = false;
    bool m_tapInstalled = false;
    bool m_bluetoothStarted = false;
    QSet<int> m_consumedKeys;
    QMetaObject::Connection m_bluetoothConnection;
};

} // namespace pierlane
