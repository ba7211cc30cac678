#pragma once

// Which inputs besides the screen a take records, and from which devices.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pierlane {

struct RecordingAVSettings {
    bool systemAudio = false; // the computer's sound
    bool microphone = false;
    bool camera = false;      // the webcam, into a file of its own
    // The chosen devices (CaptureDevice::id); none: the default one.
    std::optional<QString> microphoneDeviceID;
    std::optional<QString> cameraDeviceID;

    // The three flags always, each device id only when there is one.
    QJsonObject toJson() const;
    // Missing (or null) keys read as false and none; a value of the wrong
    // type throws JsonDecodeError.
    static RecordingAVSettings fromJson(const QJsonValue& value);

    friend bool operator==(const RecordingAVSettings&, const RecordingAVSettings&) = default;
};

} // namespace pierlane
