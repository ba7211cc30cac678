#pragma once

// The webcam of the recorder: a live preview before a take, and during a
// take a separate 1280 x 720 H.264 MP4 file beside the screen video. The
// session owns one for its whole life, but every preview and every take
// runs on a pipeline of its own, opened fresh from the device: nothing an
// earlier take attached stays attached, so a later take never loses its
// webcam to a stale input.
//
// Threads: preview changes run on the camera queue (a serial worker) and
// return at once; frames arrive on the pipeline's thread and are written
// there, one at a time, the ones the encoder cannot take in time dropped at
// the device. startRecording() and discard() are called on the main thread,
// finish() from the session's stop task; finish() and discard() stop the
// pipeline first, so no frame is ever appended to a file being closed.

#include "platform/CameraCapture.h"
#include "platform/CaptureDevices.h"
#include "platform/MediaFileWriter.h"
#include "recorder/capture/RecordingAVDevices.h"
#include "recorder/capture/RecordingCameraPreviewSession.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pierlane {

class SerialWorker;

class RecordingCameraCapture {
public:
    // The webcam file's fixed encoding.
    static constexpr int webcamWidth = 1280;
    static constexpr int webcamHeight = 720;
    static constexpr int webcamFrameRate = 30;
    static constexpr int webcamBitRate = 5'000'000;

    // A camera the user can choose, as the device listing gives it
    // (RecordingAVDevices::cameras). The first listed is the default.
    using Camera = CaptureDevice;

    // The webcam file's track: H.264 only, live, a key frame every second.
    static MediaVideoTrackSettings webcamTrack();

    // `cameras` lists the connected cameras (any thread); `encoder` writes
    // the webcam files; `preview` receives every preview frame on the
    // preview pipeline's thread.
    RecordingCameraCapture(CameraCapture& camera, std::function<QList<Camera>()> cameras, MediaFileEncoder& encoder,
                           CameraCapture::FrameSink preview = {});
    ~RecordingCameraCapture();

    RecordingCameraCapture(const RecordingCameraCapture&) = delete;
    RecordingCameraCapture& operator=(const RecordingCameraCapture&) = delete;

    // Shows `deviceID` (none: the default camera) in the preview; returns at
    // once. The same camera already showing changes nothing; another one
    // takes its place without a gap; no camera, or one that cannot be
    // opened, leaves the preview as it is.
    void startPreview(const std::optional<QString>& deviceID);
    // Stops the preview; returns at once.
    void stopPreview();
    // What the preview shows, for the views that show it: fed with every
    // preview frame while the preview runs, emptied when it stops.
    RecordingCameraPreviewSession& previewSession() const { return *m_previewSession; }

    // Records `deviceID` (none, or a camera that is no longer connected:
    // the default camera) into a new webcam file at `path`. When it returns
    // the camera records. Throws RecordingException (no camera, refused
    // encoding, encoder not started) or CaptureInputError (the camera or the
    // file could not be opened, in the system's words). No failure leaves a
    // pipeline running or a writer open. Waits for preview changes asked
    // before it, so the preview lets go of the device first.
    void startRecording(const QString& path, const std::optional<QString>& deviceID);
    // When the chosen camera was not connected and the default one records
    // instead, the sentence that says so; none otherwise. Set by each
    // startRecording().
    std::optional<QString> replacementNotice() const;

    // Ends the take's webcam file: the pipeline stops, the file ends at its
    // last frame, is closed and, with its folder, flushed to disk so that it
    // is whole under its name before it is published. Blocks; call it off the main thread. Throws
    // RecordingException: empty when no frame arrived, writer when closing
    // or flushing failed.
    void finish();
    // Stops the camera and abandons the webcam file; never throws.
    void discard();

    // Frames written to the running or last take's file.
    int framesWritten() const;

private:
    struct Take;

    RecordingAVDevices::Choice choose(const std::optional<QString>& deviceID) const;
    std::unique_ptr<Take> takeTake();

    CameraCapture& m_camera;
    std::function<QList<Camera>()> m_cameras;
    MediaFileEncoder& m_encoder;
    CameraCapture::FrameSink m_preview;
    std::unique_ptr<RecordingCameraPreviewSession> m_previewSession;
    std::unique_ptr<SerialWorker> m_queue;

    // Touched on the camera queue only.
    std::unique_ptr<CameraStream> m_previewStream;

    mutable std::mutex m_mutex;
    std::unique_ptr<Take> m_take;
    std::optional<QString> m_replacementNotice;
    int m_lastFramesWritten = 0;
};

} // namespace pierlane
