#include "recorder/capture/RecordingOptions.h"

#include "platform/UserDefaults.h"

namespace pierlane {

RecordingOptions::RecordingOptions(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_hideNotch = m_defaults.boolValue(hideNotchKey).value_or(true);
    m_followMouse = m_defaults.boolValue(followMouseKey).value_or(false);
    m_autoZoom = m_defaults.boolValue(autoZoomKey).value_or(false);
    m_systemAudio = m_defaults.boolValue(systemAudioKey).value_or(false);
    m_microphone = m_defaults.boolValue(microphoneKey).value_or(false);
    m_camera = m_defaults.boolValue(cameraKey).value_or(false);
    // Written back as an assignment would: what cannot be read goes.
    assignDevice(m_microphoneDeviceID, storedText(microphoneDeviceIDKey), microphoneDeviceIDKey);
    assignDevice(m_cameraDeviceID, storedText(cameraDeviceIDKey), cameraDeviceIDKey);
}

std::optional<QString> RecordingOptions::storedText(const QString& key) const
{
    const QVariant stored = m_defaults.value(key);
    switch (stored.typeId()) {
    case QMetaType::QString:
        return stored.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return stored.toString();
    default:
        return std::nullopt;
    }
}

bool RecordingOptions::assignFlag(bool& field, bool value, const QString& key)
{
    // Stored on every assignment, announced only on a change.
    m_defaults.setValue(key, value);
    if (field == value)
        return false;
    field = value;
    return true;
}

bool RecordingOptions::assignDevice(std::optional<QString>& field, const std::optional<QString>& value,
                                    const QString& key)
{
    if (value)
        m_defaults.setValue(key, *value);
    else
        m_defaults.remove(key);
    if (field == value)
        return false;
    field = value;
    return true;
}

void RecordingOptions::setHideNotch(bool hide)
{
    if (assignFlag(m_hideNotch, hide, hideNotchKey))
        emit hideNotchChanged(hide);
}

void RecordingOptions::setFollowMouse(bool follow)
{
    if (assignFlag(m_followMouse, follow, followMouseKey))
        emit followMouseChanged(follow);
}

void RecordingOptions::setAutoZoom(bool zoom)
{
    if (assignFlag(m_autoZoom, zoom, autoZoomKey))
        emit autoZoomChanged(zoom);
}

void RecordingOptions::setSystemAudio(bool record)
{
    if (assignFlag(m_systemAudio, record, systemAudioKey))
        emit systemAudioChanged(record);
}

void RecordingOptions::setMicrophone(bool record)
{
    if (assignFlag(m_microphone, record, microphoneKey))
        emit microphoneChanged(record);
}

void RecordingOptions::setCamera(bool record)
{
    if (assignFlag(m_camera, record, cameraKey))
        emit cameraChanged(record);
}

void RecordingOptions::setMicrophoneDeviceID(const std::optional<QString>& id)
{
    if (assignDevice(m_microphoneDeviceID, id, microphoneDeviceIDKey))
        emit microphoneDeviceIDChanged();
}

void RecordingOptions::setCameraDeviceID(const std::optional<QString>& id)
{
    if (assignDevice(m_cameraDeviceID, id, cameraDeviceIDKey))
        emit cameraDeviceIDChanged();
}

RecordingOptionsSnapshot RecordingOptions::snapshot() const
{
    RecordingOptionsSnapshot snapshot;
    snapshot.hideNotch = m_hideNotch;
    snapshot.followMouse = m_followMouse;
    snapshot.autoZoom = m_autoZoom;
    snapshot.av = {m_systemAudio, m_microphone, m_camera, m_microphoneDeviceID, m_cameraDeviceID};
    snapshot.recordsPointer = false;
    return snapshot;
}

} // namespace pierlane
