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
    // The longest device name kept, in characters.
    static constexpr int deviceNameLength = 36;

    // Without `observesHardware` the service never claims keys or listens to
    // Bluetooth (it still records whether it is active).
    NotchHardwareFeedbackService(bool observesHardware, NotchHardwareEnvironment environment,
                                 QObject* parent = nullptr);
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
    bool observesHardware() const { return m_observesHardware; }

private:
    void removeTap();
    bool stillPresents() const;

    NotchHardwareEnvironment m_environment;
    NotchHardwareControl m_control;
    bool m_active = false;
    bool m_tapInstalled = false;
    bool m_bluetoothStarted = false;
    QSet<int> m_consumedKeys;
    QMetaObject::Connection m_bluetoothConnection;
    const bool m_observesHardware;
};

} // namespace pierlane
