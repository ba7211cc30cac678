/*
 * Stores a take's input choices as a JSON object and reads them back. Both directions use the same
 * key constants, so the names written and read cannot drift apart.
 */
#include "recorder/capture/RecordingAVSettings.h"

#include "foundation/Json.h"

namespace pierlane {

namespace {

// These strings are built during static initialisation, so neither conversion may be called from
// another file's static initialiser.
const QString systemAudioKey = QStringLiteral("systemAudio");
const QString microphoneKey = QStringLiteral("microphone");
const QString cameraKey = QStringLiteral("camera");
const QString microphoneDeviceKey = QStringLiteral("microphoneDeviceID");
const QString cameraDeviceKey = QStringLiteral("cameraDeviceID");

} // namespace

QJsonObject RecordingAVSettings::toJson() const
{
    QJsonObject object{{systemAudioKey, systemAudio}, {microphoneKey, microphone}, {cameraKey, camera}};
    // Tests for presence, not for text: an empty id is still written and reads back as an empty
    // id, while no id leaves the key out and reads back as none.
    if (microphoneDeviceID)
        object.insert(microphoneDeviceKey, *microphoneDeviceID);
    if (cameraDeviceID)
        object.insert(cameraDeviceKey, *cameraDeviceID);
    return object;
}

RecordingAVSettings RecordingAVSettings::fromJson(const QJsonValue& value)
{
    const QJsonObject object = json::toObject(value, QStringLiteral("av"));
    RecordingAVSettings settings;
    settings.systemAudio = json::optionalBool(object, systemAudioKey).value_or(false);
    settings.microphone = json::optionalBool(object, microphoneKey).value_or(false);
    settings.camera = json::optionalBool(object, cameraKey).value_or(false);
    settings.microphoneDeviceID = json::optionalString(object, microphoneDeviceKey);
    settings.cameraDeviceID = json::optionalString(object, cameraDeviceKey);
    return settings;
}

} // namespace pierlane
