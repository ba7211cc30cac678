/*
 * Builds the recorder's parts in one constructor: absent backends are filled in first, the webcam,
 * capture services and session are built on them, and the sleep guard comes last. The session gets
 * its work as callbacks, many of which hold raw pointers to backends or to m_capture, so those
 * must outlive it. The workspace's sleep signal reaches the session through a queued connection,
 * so it is handled from the session's event loop and not inside the emitter's call.
 */
#include "recorder/capture/RecorderServices.h"

#include "foundation/OwnIfAbsent.h"
#include "platform/CameraCapture.h"
#include "platform/CaptureDevices.h"
#include "platform/MediaFileWriter.h"
#include "platform/PermissionProvider.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/Workspace.h"
#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryCaptureDevices.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryScreenFrameStream.h"
#include "platform/memory/MemorySoundInput.h"
#include "recorder/capture/RecordingAVPermission.h"
#include "recorder/capture/RecordingCameraCapture.h"
#include "recorder/capture/RecordingCaptureTake.h"
#include "recorder/capture/RecordingLastUsed.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/RecordingSleepGuard.h"

#include <QCoreApplication>

namespace pierlane {

RecorderServices::RecorderServices(UserDefaults& defaults)
    : RecorderServices(defaults, Backends())
{
}

RecorderServices::RecorderServices(UserDefaults& defaults, Backends backends)
    : m_backends(std::move(backends))
{
    m_options = std::make_unique<RecordingOptions>(defaults);
    // From here on these five pointers count as set: the code below dereferences the camera, the
    // encoder and the device lists without a check.
    ownIfAbsent<MemoryScreenFrameStreams>(m_backends.screenFrames, m_ownScreenFrames);
    ownIfAbsent<MemorySoundInput>(m_backends.soundInput, m_ownSoundInput);
    ownIfAbsent<MemoryMediaFileEncoder>(m_backends.mediaEncoder, m_ownMediaEncoder);
    ownIfAbsent<MemoryCameraCapture>(m_backends.camera, m_ownCamera);
    ownIfAbsent<MemoryCaptureDevices>(m_backends.captureDevices, m_ownCaptureDevices);
    if (!m_backends.permissions)
        m_backends.permissions = std::make_shared<MemoryPermissionProvider>();
    // The lambdas copy this pointer instead of capturing `this`, and read the device list afresh
    // on each call.
    CaptureDevices* devices = m_backends.captureDevices;
    m_webcam = std::make_unique<RecordingCameraCapture>(
        *m_backends.camera, [devices] { return devices->cameras(); }, *m_backends.mediaEncoder);
    // Screen access is the checker's, asked when a take needs it.
    ScreenCapturePermission* screenAccess = m_backends.screenAccess;
    // Stays empty without a checker. Whoever receives it must test it before the call, since
    // calling an empty std::function throws std::bad_function_call.
    std::function<bool()> screenAccessAllowed;
    if (screenAccess)
        screenAccessAllowed = [screenAccess] { return screenAccess->allowed(); };
    m_capture.streams = m_backends.screenFrames;
    m_capture.sound = m_backends.soundInput;
    m_capture.microphones = [devices] { return devices->microphones(); };
    m_capture.ownPid = QCoreApplication::applicationPid();
    m_capture.ownWindows = m_backends.ownWindows;
    m_capture.makeWriter = RecordingCapture::encodingWriters(*m_backends.mediaEncoder);
    m_capture.preflight = screenAccessAllowed;
    RecordingSession::Services services;
    services.options = m_options.get();
    services.camera = m_webcam.get();
    m_lastUsed = std::make_unique<RecordingLastUsed>(defaults);
    services.lastUsed = m_lastUsed.get();
    services.makePointerSampler = m_backends.makePointerSampler;
    services.screenAccessAllowed = screenAccessAllowed;
    // Without a checker both callbacks stay empty, like screenAccessAllowed.
    if (screenAccess) {
        services.recordCaptureAccess = [screenAccess](bool granted) { screenAccess->recordCaptureAccess(granted); };
        services.ensureScreenAccess = [screenAccess](std::function<void(ScreenCaptureResult)> done) {
            screenAccess->ensureAccess(std::move(done));
        };
    }
    // The camera and microphone checks read the permission provider, which
    // the session asks off the main thread.
    services.ensureAVAccess = [provider = m_backends.permissions](RecordingMediaType type) {
        // The lambda's own shared_ptr keeps the provider alive for as long as the callback exists.
        return RecordingAVPermission::ensure(type, *provider);
    };
    // The listing runs on the session's worker: the X11 backend reads each
    // listing through short connections of its own, never the GUI's.
    const RecordingCapture::Services* capture = &m_capture;
    // Points at the member itself, not at a copy. That holds because this class cannot be copied
    // or moved, and because m_capture is declared before m_session and so is destroyed after it.
    services.listSources = [capture] { return RecordingCapture::sources(*capture); };
    services.makeTake = [capture](const RecordingSource& source) {
        return RecordingCaptureTake::preparer(*capture, source);
    };
    services.savePanel = m_backends.savePanel;
    // `services` carries raw pointers to the options, the webcam and the last-used store, so all
    // three must exist by now.
    m_session = std::make_unique<RecordingSession>(std::move(services));
    // System sleep stops a busy take, which the login session's sleep delay
    // lets finish and publish first; nothing resumes it after the wake.
    if (m_backends.workspace)
        QObject::connect(m_backends.workspace, &Workspace::willSleep, m_session.get(),
                         &RecordingSession::systemWillSleep, Qt::QueuedConnection);
    m_sleepGuard = std::make_unique<RecordingSleepGuard>(*m_session, m_backends.loginSession);
}

// Defined here because the unique_ptr members need complete types to delete, which the header only
// declares.
RecorderServices::~RecorderServices() = default;

QList<RecordingSource> RecorderServices::sources() const
{
    // Runs on the caller's thread, over the same m_capture as the session's own listing.
    return RecordingCapture::sources(m_capture);
}

RecordingTakePreparer RecorderServices::take(const RecordingSource& source) const
{
    return RecordingCaptureTake::preparer(m_capture, source);
}

} // namespace pierlane
