#pragma once

// Plays an edit into an MP4 file: every output frame of the video
// composition is composed from the source pictures its instruction needs
// (by the composition's own compositor, or the standard one: the layers
// turned by their transforms over the background colour), then encoded as
// H.264; every sound track of the edit is mixed at 48 kHz stereo with the
// audio mix's volumes and ramps applied sample by sample, a scene played at
// another speed re-timed through the time stretch with its pitch kept,
// empty stretches silent, and encoded as AAC. The file is laid out for
// playing from its start (the index before the media).
//
// Sources are read in order: one reader per track and segment, seeking only
// when the edit jumps. The session knows no FFmpeg: it reads, stretches and
// writes through the media layer's interfaces.
//
// Threads: set up on one thread, then exportAsynchronously() runs the export
// on a thread of the session's own and calls the completion there once. The
// status, progress and error may be read, and cancelExport() called, from
// any thread. A cancelled or failed export removes the file it made.

#include "platform/MediaAsset.h"
#include "platform/MediaAudioMix.h"
#include "platform/MediaTime.h"
#include "platform/MediaVideoComposition.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace pierlane {

class MediaAssetReader;
class MediaAudioTimeStretch;
class MediaFileEncoder;

class MediaExportSession {
public:
    enum class Status { waiting, exporting, completed, failed, cancelled };

    // The sound of the file.
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    // An export of `asset` (a composition or a file; every track of a file
    // plays as it is) read through `reader`, re-timed through `timeStretch`
    // and written through `encoder`, which outlive the session.
    MediaExportSession(std::shared_ptr<const MediaAsset> asset, MediaAssetReader& reader,
                       MediaAudioTimeStretch& timeStretch, MediaFileEncoder& encoder);
    // Cancels a running export and waits for its thread.
    ~MediaExportSession();
    MediaExportSession(const MediaExportSession&) = delete;
    MediaExportSession& operator=(const MediaExportSession&) = delete;

    // Before exportAsynchronously(). The file to make; it must not exist.
    void setOutputPath(const QString& path) { m_outputPath = path; }
    // The stretch of the edit to export; unset: all of it.
    void setTimeRange(const MediaTimeRange& range) { m_timeRange = range; }
    void setVideoComposition(MediaVideoComposition composition) { m_videoComposition = std::move(composition); }
    void setAudioMix(MediaAudioMix mix) { m_audioMix = std::move(mix); }

    // Starts the export on the session's thread; `completion` is called
    // there when it ends (completed, failed or cancelled). Only once. The
    // completion must not destroy the session, whose destructor waits for
    // that thread.
    void exportAsynchronously(std::function<void()> completion);
    // Any thread: the export stops at the next frame or buffer; a request
    // the compositor has not started is cancelled. Before the start, the
    // export ends cancelled as soon as it starts.
    void cancelExport();

    Status status() const;
    // Of the frames, 0 before the first, 1 when all are written.
    double progress() const { return m_progress.load(); }
    // Why the export failed; empty otherwise.
    QString errorDescription() const;

    // Hands the memory the allocator holds freed back to the system. The
    // session does so as it ends; a caller that kept more of the export
    // alive (its composition, the session itself) does so again once that
    // is gone.
    static void returnFreedMemory();

private:
    void run();
    void end(Status status, const QString& error = {});

    std::shared_ptr<const MediaAsset> m_asset;
    MediaAssetReader& m_reader;
    MediaAudioTimeStretch& m_timeStretch;
    MediaFileEncoder& m_encoder;
    QString m_outputPath;
    std::optional<MediaTimeRange> m_timeRange;
    MediaVideoComposition m_videoComposition;
    MediaAudioMix m_audioMix;

    mutable std::mutex m_mutex;
    Status m_status = Status::waiting;
    QString m_error;
    std::atomic<bool> m_cancelled{false};
    std::atomic<double> m_progress{0};
    std::function<void()> m_completion;
    std::thread m_thread;
};

} // namespace pierlane
