#include "music/NotchHardwareFeedbackService.h"

#include "platform/BluetoothDevices.h"
#include "platform/MediaKeys.h"


namespace pierlane {

NotchHardwareFeedbackService::NotchHardwareFeedbackService(NotchHardwareEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_control(std::move(environment))
{
}

NotchHardwareFeedbackService::~NotchHardwareFeedbackService()
{
    setActive(false);
}

void NotchHardwareFeedbackService::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        if (BluetoothDevices* bluetooth = environment().bluetooth.get()) {
            m_bluetoothConnection = connect(bluetooth, &BluetoothDevices::connection, this,
                                            &NotchHardwareFeedbackService::deviceConnected);
            m_bluetoothStarted = bluetooth->start();
        }
        installTap();
    } else {
        if (m_bluetoothConnection) {
            disconnect(m_bluetoothConnection);
            m_bluetoothConnection = {};
        }
        if (m_bluetoothStarted && environment().bluetooth)
            environment().bluetooth->stop();
        m_bluetoothStarted = false;
        removeTap();
        m_consumedKeys.clear();
    }
}

void NotchHardwareFeedbackService::installTap()
{
    if (m_tapInstalled || !environment().keys)
        return;
    MediaKeys& keys = *environment().keys;
    keys.handler = [this](const MediaKeyEvent& event) { return handle(event); };
    if (!keys.install()) {
        // The keys stay with the desktop until the next switch-on.
        keys.handler = nullptr;
        return;
    }
    m_tapInstalled = true;
}

void NotchHardwareFeedbackService::removeTap()
{
    if (!m_tapInstalled || !environment().keys)
        return;
    environment().keys->uninstall();
    environment().keys->handler = nullptr;
    m_tapInstalled = false;
}

bool NotchHardwareFeedbackService::stillPresents() const
{
    return m_active && canPresent && canPresent();
}

bool NotchHardwareFeedbackService::handle(const MediaKeyEvent& event)
{
    if (event.type == MediaKeyEvent::Type::interrupted) {
        // Releases of keys answered before the interruption will not come.
        m_consumedKeys.clear();
        return false;
    }
    if (!m_active)
        return false;
    if (event.type == MediaKeyEvent::Type::keyUp)
        return m_consumedKeys.remove(event.code);
    if (!NotchHardwareKey::supported(event.code) || !canPresent || !canPresent())
        return false;
    // Command (Super here) and Control mean the key is meant for something else.
    if (event.modifiers & (Qt::MetaModifier | Qt::ControlModifier))
        return false;
    const bool fine = (event.modifiers & Qt::AltModifier) && (event.modifiers & Qt::ShiftModifier);
    const std::optional<NotchAudioFeedback> notice = m_control.apply(event.code, fine);
    if (!notice)
        return false;
    m_consumedKeys.insert(event.code);
    // The notice is handed over once the key has been answered.
    QMetaObject::invokeMethod(this, [this, shown = *notice] {
        if (stillPresents() && received)
            received(shown);
    }, Qt::QueuedConnection);
    return true;
}

void NotchHardwareFeedbackService::deviceConnected(const BluetoothConnection& device)
{
    if (!device.connected)
        return;
    const QString title = NotchAudioHardware::leading(
        device.name && !device.name->isEmpty() ? *device.name : QStringLiteral("Bluetooth device"),
        NotchAudioHardware::nameLength);
    const NotchAudioFeedback notice{title,
                                    NotchAudioHardware::looksLikeHeadphones(title) ? QStringLiteral("headphones")
                                               : QStringLiteral("antenna.radiowaves.left.and.right"),
                                    std::nullopt};
    QMetaObject::invokeMethod(this, [this, notice] {
        if (stillPresents() && received)
            received(notice);
    }, Qt::QueuedConnection);
}

} // namespace pierlane
