#pragma once

// The notch's camera mirror behind its tab: a quick look at what the camera
// sees, without microphone, recording or files. The model holds the phase,
// the one status sentence and the stop conditions (the tab leaving the
// screen, sleep, the displays or the session going away, the screen lock,
// presentation mode, lost access); the worker opens and stops the camera on
// a serial thread of its own, so the main thread never waits for a device.
//
// Every start request carries an identifier that both sides must still
// accept for a result to count (the model's gate on the main thread, the
// worker's token on its thread), so a late answer of an abandoned start
// changes nothing.
//
// Access: the system asks no one; a camera that its device node does not let
// this user open counts as denied, anything else as authorised.

#include "platform/CameraCapture.h"
#include "platform/PermissionProvider.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pierlane {

class AppNotifications;
class CaptureDevices;
class SerialWorker;
class SessionState;
struct SessionConditions;

enum class NotchCameraError { unavailable, input, stopped, denied };
QString message(NotchCameraError error);

// The result of one start: the camera's name, or why it failed (the error,
// the device that was tried, and the system's own sentence when it gave one).
struct NotchCameraFailure {
    NotchCameraError error = NotchCameraError::unavailable;
    QString device;
    QString systemText;
};
using NotchCameraResult = std::variant<QString, NotchCameraFailure>;

// The worker the model drives (main thread), with the camera's latest frame
// for the preview.
class NotchCameraCapturing : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const QUuid& token, NotchCameraResult result)>;
    ~NotchCameraCapturing() override = default;
    // The request whose start began or whose camera runs; read under the
    // worker's lock, from any thread.
    virtual std::optional<QUuid> operation() const = 0;
    // Starts for `token`; the worker opens the camera on its own thread and
    // `completion` runs on the main thread afterwards, never for a token
    // stopped in between.
    virtual void start(const QUuid& token, Completion completion) = 0;
    // Abandons the current token and closes the camera.
    virtual void stop() = 0;
    // Why the running camera ended by itself; empty while it runs.
    virtual QString failure() const = 0;
    virtual QImage latestFrame() const = 0;
signals:
    // A new frame arrived (queued to the main thread).
    void frameReady();
};

// The worker over the recorder's camera pipeline, on the first camera the
// device list names.
class NotchCameraCapture final : public NotchCameraCapturing {
    Q_OBJECT
public:
    NotchCameraCapture(CameraCapture& camera, CaptureDevices& devices);
    ~NotchCameraCapture() override;

    std::optional<QUuid> operation() const override;
    void start(const QUuid& token, Completion completion) override;
    void stop() override;
    QString failure() const override;
    QImage latestFrame() const override;

    // The preview's size; the pipeline scales to it.
    static constexpr QSize previewSize {640, 360};

private:
    bool accepts(const QUuid& token) const;
    void cleanUp(); // on the worker's thread

    CameraCapture& m_camera;
    CaptureDevices& m_devices;
    std::unique_ptr<SerialWorker> m_queue;
    mutable QMutex m_lock;
    std::optional<QUuid> m_token;
    std::optional<QUuid> m_operation;
    std::unique_ptr<CameraStream> m_stream; // set and taken on the worker's thread, under the lock
    std::shared_ptr<QMutex> m_frameLock;
    std::shared_ptr<QImage> m_frame;
};

class NotchCameraModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { off, requesting, starting, live, blocked, failed };
    using Status = PermissionProvider::Status;

    struct Environment {
        // Absent: true.
        std::function<bool()> hasUsageDescription;
        // Absent: what the last tried device allows (authorised until one
        // refused this user).
        std::function<Status()> authorizationStatus;
        // Asks for access and answers on the main thread; absent: granted.
        std::function<void(std::function<void(bool granted)>)> requestAccess;
        // Absent: no camera at all (every start fails as unavailable).
        std::function<std::unique_ptr<NotchCameraCapturing>()> captureFactory;
        // Whether the screen is being presented; absent: never.
        std::function<bool()> presentationMode;
        // Sleep, display sleep, session switch and lock; absent: none.
        SessionState* session = nullptr;
        // "PierLane.permissionsChanged"; absent: not heard.
        AppNotifications* notifications = nullptr;
    };

    static inline const QString initialDetail = QStringLiteral("A quick mirror check. Nothing is recorded.");
    static inline const QString offDetail = QStringLiteral("Camera off. Nothing was recorded.");
    static inline const QString readyDetail =
        QStringLiteral("Start the camera for a quick mirror check. The microphone stays off; nothing is recorded.");

    explicit NotchCameraModel(Environment environment, QObject* parent = nullptr);
    ~NotchCameraModel() override;

    Phase phase() const { return m_phase; }
    const QString& detail() const { return m_detail; }
    Status permissionStatus() const { return m_permissionStatus; }
    const std::optional<QString>& cameraName() const { return m_cameraName; }
    bool visible() const { return m_visible; }
    void setVisibleFlag(bool visible) { m_visible = visible; }
    bool permissionBlocked() const;
    QString startLabel() const;

    void setVisible(bool visible, bool preview);
    void start();
    void stop(const QString& detail);
    void refreshPermission();
    // Presentation mode switched; on turns the camera off.
    void presentationModeChanged(bool on);
    NotchCameraCapturing& captureSource();
    bool hasCapture() const { return m_capture != nullptr; }
    // The running watch of a live camera's pipeline (a one-second check).
    bool watching() const { return m_watch.isActive(); }

signals:
    void changed();

private:
    bool presenting() const;
    Status readStatus() const;
    void setPhase(Phase phase);
    void setDetail(const QString& detail);
    void beginCapture(const QUuid& request);
    void block(const QUuid& request);
    void completed(const QUuid& request, NotchCameraResult result);
    void sessionConditions(const SessionConditions& conditions);
    void watchPipeline();
    bool gateAccepts(const QUuid& id) const { return m_gate && *m_gate == id; }

    Environment m_environment;
    Phase m_phase = Phase::off;
    QString m_detail = initialDetail;
    Status m_permissionStatus = Status::notDetermined;
    std::optional<QString> m_cameraName;
    bool m_visible = false;
    bool m_preview = false;
    std::optional<QUuid> m_gate;
    std::optional<QUuid> m_permissionRequest;
    std::unique_ptr<NotchCameraCapturing> m_capture;
    bool m_captureRequested = false;
    QString m_lastDevice;
    bool m_sleeping = false;
    bool m_locked = false;
    QTimer m_watch{this};
};

} // namespace pierlane
