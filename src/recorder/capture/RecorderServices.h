#pragma once

// The recorder's services for the whole application: its one session, the
// capture options each take copies, the webcam recorded beside a take, the
// last source and folder of the quick starts, the sleep guard that holds a
// sleep off while a take is saved, and what the takes capture through. The
// composition root builds one over the backends it picks and hands each
// part to the views and controllers that show or drive the recorder; tests
// build one over in-memory backends.

#include "recorder/capture/RecordingCapture.h"
#include "recorder/capture/RecordingTakeCapture.h"

#include <QList>

#include <functional>
#include <memory>

namespace pierlane {

class CameraCapture;
class CaptureDevices;
class MediaFileEncoder;
class PermissionProvider;
class PointerSampler;
class RecordingCameraCapture;
class RecordingLastUsed;
class RecordingOptions;
class RecordingSavePanel;
class RecordingSession;
class RecordingSleepGuard;
class ScreenCapturePermission;
class ScreenFrameStreams;
class SessionState;
class SoundInput;
class UserDefaults;
class Workspace;
struct RecordingSource;

class RecorderServices {
public:
    // What the recorder works through; each absent one as said. Every one
    // given outlives the services.
    struct Backends {
        // The display's frame streams, the sound server's live streams, the
        // MP4 encoder of the takes and of the webcam files, the camera and
        // the device lists. Each absent one is an in-memory stand-in:
        // nothing on screen, no sound source, files of a few bytes, no
        // camera, no devices.
        ScreenFrameStreams* screenFrames = nullptr;
        SoundInput* soundInput = nullptr;
        MediaFileEncoder* mediaEncoder = nullptr;
        CameraCapture* camera = nullptr;
        CaptureDevices* captureDevices = nullptr;
        // The native windows of this application, all of which a take that
        // hides the notch leaves out; absent: none.
        std::function<QList<quint32>()> ownWindows;
        // A fresh reader of the pointer for each take that follows or
        // records it; absent: takes record no pointer motion.
        std::function<std::unique_ptr<PointerSampler>()> makePointerSampler;
        // Where a take started from the recorder window is saved; absent:
        // such a start ends as cancelled.
        RecordingSavePanel* savePanel = nullptr;
        // The screen-recording checker a take asks before it starts and
        // tells of a capture refused for lack of access; absent: access
        // counts as granted.
        ScreenCapturePermission* screenAccess = nullptr;
        // What the session says about the camera and the microphone, asked
        // off the main thread; absent: an in-memory provider that reports
        // nothing granted.
        std::shared_ptr<PermissionProvider> permissions;
        // The session's workspace, whose sleep notice stops a busy take;
        // absent: no sleep is heard of.
        Workspace* workspace = nullptr;
        // The login session, which holds off the machine's sleep while a
        // take is busy so that the take stopped for the sleep is saved
        // first (and whose sleep and lock turn the notch's mirror off);
        // absent: sleep is not held off.
        SessionState* loginSession = nullptr;
    };

    // The options and the quick starts' memory live in `defaults`, which
    // outlives the services; without `backends`, every one is absent.
    explicit RecorderServices(UserDefaults& defaults);
    RecorderServices(UserDefaults& defaults, Backends backends);
    ~RecorderServices();
    RecorderServices(const RecorderServices&) = delete;
    RecorderServices& operator=(const RecorderServices&) = delete;

    // The recorder's one session.
    RecordingSession& session() const { return *m_session; }
    // The capture options each take copies.
    RecordingOptions& options() const { return *m_options; }
    // The webcam the session records beside each take.
    RecordingCameraCapture& webcam() const { return *m_webcam; }
    // Where quick starts find the last source and folder.
    RecordingLastUsed& lastUsed() const { return *m_lastUsed; }
    // The camera and the device lists the notch's mirror opens (the given
    // ones, or the in-memory stand-ins).
    CameraCapture& camera() const { return *m_backends.camera; }
    CaptureDevices& captureDevices() const { return *m_backends.captureDevices; }
    // The login session, whose sleep and lock turn the mirror off; null
    // without one.
    SessionState* loginSession() const { return m_backends.loginSession; }
    // What the session's takes capture through: the backends with the
    // screen access and this process's windows.
    const RecordingCapture::Services& capture() const { return m_capture; }
    // The displays and windows a take can record now. Throws
    // ScreenCaptureException with the listing's error.
    QList<RecordingSource> sources() const;
    // What begin() prepares a take of `source` with.
    RecordingTakePreparer take(const RecordingSource& source) const;

private:
    Backends m_backends;
    // The session reads the options at each take and records through the
    // backends and the webcam: they outlive it.
    std::unique_ptr<RecordingOptions> m_options;
    std::unique_ptr<ScreenFrameStreams> m_ownScreenFrames;
    std::unique_ptr<SoundInput> m_ownSoundInput;
    std::unique_ptr<MediaFileEncoder> m_ownMediaEncoder;
    std::unique_ptr<CameraCapture> m_ownCamera;
    std::unique_ptr<CaptureDevices> m_ownCaptureDevices;
    std::unique_ptr<RecordingCameraCapture> m_webcam;
    RecordingCapture::Services m_capture;
    std::unique_ptr<RecordingLastUsed> m_lastUsed;
    std::unique_ptr<RecordingSession> m_session;
    // Follows the session's phase; goes before it.
    std::unique_ptr<RecordingSleepGuard> m_sleepGuard;
};

} // namespace pierlane
