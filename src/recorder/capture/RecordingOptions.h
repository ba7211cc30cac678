#pragma once

// The recorder's capture options, kept in the user defaults: whether a take
// keeps the notch and this application's other windows out of the video,
// whether the pointer is sampled for the editor's camera (following it, or
// zooming on clicks), and which inputs besides the screen a take records. The
// composition root owns the one instance; every assignment is stored at once,
// and announced when the value changed. Other writers of the defaults are not
// followed: the values read at start stand until they are assigned. A take
// copies the options into a snapshot when it begins, so that a change during
// the take leaves it alone. Main thread.

#include "recorder/capture/RecordingAVSettings.h"

#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

class UserDefaults;

// The options one take records with.
struct RecordingOptionsSnapshot {
    bool hideNotch = true;
    bool followMouse = false;
    bool autoZoom = false;
    RecordingAVSettings av;
    // Whether the take samples the pointer; the session decides that for the
    // take, so a snapshot always starts with false.
    bool recordsPointer = false;

    friend bool operator==(const RecordingOptionsSnapshot&, const RecordingOptionsSnapshot&) = default;
};

class RecordingOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hideNotch READ hideNotch WRITE setHideNotch NOTIFY hideNotchChanged)
    Q_PROPERTY(bool followMouse READ followMouse WRITE setFollowMouse NOTIFY followMouseChanged)
    Q_PROPERTY(bool autoZoom READ autoZoom WRITE setAutoZoom NOTIFY autoZoomChanged)
    Q_PROPERTY(bool systemAudio READ systemAudio WRITE setSystemAudio NOTIFY systemAudioChanged)
    Q_PROPERTY(bool microphone READ microphone WRITE setMicrophone NOTIFY microphoneChanged)
    Q_PROPERTY(bool camera READ camera WRITE setCamera NOTIFY cameraChanged)

public:
    static inline const QString hideNotchKey = QStringLiteral("recording.hideNotch");
    static inline const QString followMouseKey = QStringLiteral("recording.followMouse");
    static inline const QString autoZoomKey = QStringLiteral("recording.autoZoom");
    static inline const QString systemAudioKey = QStringLiteral("recording.systemAudio");
    static inline const QString microphoneKey = QStringLiteral("recording.microphone");
    static inline const QString cameraKey = QStringLiteral("recording.camera");
    static inline const QString microphoneDeviceIDKey = QStringLiteral("recording.microphoneDeviceID");
    static inline const QString cameraDeviceIDKey = QStringLiteral("recording.cameraDeviceID");

    // Reads the stored options: a flag that is missing or is no Boolean takes
    // its default (hideNotch on, the rest off); a device id is read as text
    // (a stored number as its digits) and written back as it was read, so a
    // key that holds nothing usable is removed.
    explicit RecordingOptions(UserDefaults& defaults, QObject* parent = nullptr);

    // Keep the notch, the floating controls and this application's other
    // windows out of the video.
    bool hideNotch() const { return m_hideNotch; }
    void setHideNotch(bool hide);
    // Sample the pointer so the editor's camera can follow it.
    bool followMouse() const { return m_followMouse; }
    void setFollowMouse(bool follow);
    // Sample the pointer so the editor's camera can zoom on clicks.
    bool autoZoom() const { return m_autoZoom; }
    void setAutoZoom(bool zoom);
    // Record the computer's sound.
    bool systemAudio() const { return m_systemAudio; }
    void setSystemAudio(bool record);
    bool microphone() const { return m_microphone; }
    void setMicrophone(bool record);
    // Record the webcam into a file of its own.
    bool camera() const { return m_camera; }
    void setCamera(bool record);
    // The chosen devices' ids (CaptureDevice::id); none: the default device.
    // Assigning none removes the key.
    const std::optional<QString>& microphoneDeviceID() const { return m_microphoneDeviceID; }
    void setMicrophoneDeviceID(const std::optional<QString>& id);
    const std::optional<QString>& cameraDeviceID() const { return m_cameraDeviceID; }
    void setCameraDeviceID(const std::optional<QString>& id);

    // The current values, with recordsPointer false.
    RecordingOptionsSnapshot snapshot() const;

signals:
    void hideNotchChanged(bool hide);
    void followMouseChanged(bool follow);
    void autoZoomChanged(bool zoom);
    void systemAudioChanged(bool record);
    void microphoneChanged(bool record);
    void cameraChanged(bool record);
    void microphoneDeviceIDChanged();
    void cameraDeviceIDChanged();

private:
    bool assignFlag(bool& field, bool value, const QString& key);
    bool assignDevice(std::optional<QString>& field, const std::optional<QString>& value, const QString& key);
    std::optional<QString> storedText(const QString& key) const;

    UserDefaults& m_defaults;
    bool m_hideNotch = true;
    bool m_followMouse = false;
    bool m_autoZoom = false;
    bool m_systemAudio = false;
    bool m_microphone = false;
    bool m_camera = false;
    std::optional<QString> m_microphoneDeviceID;
    std::optional<QString> m_cameraDeviceID;
};

} // namespace pierlane
