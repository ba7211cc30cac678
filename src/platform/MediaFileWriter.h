#pragma once

// Writing one MP4 file: one H.264 video track and any number of AAC tracks
// (a take has one for the system's sound and one for the microphone; the
// webcam file has none). The recording writer and the webcam capture write
// through it; the application's backend is FFmpeg in a module of its own
// (ModuleMediaFileEncoder), tests use MemoryMediaFileEncoder.
//
// A take's file is written as it goes, in self-contained fragments from one
// key frame to the next, so a take that fails or whose process is killed is
// still playable up to its last complete fragment. An export is written
// whole instead, its index moved before the media when it is finished, so a
// player or a web page can start it before the whole file has arrived.
//
// Order of calls on a writer: add the video track and the audio tracks, start
// writing, start the session at the first sample's time, append samples in
// increasing time per track, end the session, mark the tracks finished, then
// finish writing, or cancel writing at any point.
//
// Threads: a writer is not shareable; one thread at a time calls it (the
// caller's serial queue). A backend may encode on threads of its own; it
// never calls back. Appends read the sample's planes or sound during the call
// only, so the caller may reuse its buffers when the call returns.
//
// Errors: nothing throws. Calls that can fail answer false (or nothing); the
// writer's status() then tells whether it still writes, and
// errorDescription() says why it failed, or is empty when the backend has no
// words for it (the caller then uses its own sentence). A backend never
// deletes a file: a cancelled or failed writer leaves what reached the disk,
// and removing it is the caller's decision.

#include "platform/MediaSample.h"
#include "platform/MediaTime.h"

#include <QString>

#include <memory>
#include <optional>

namespace pierlane {

struct MediaVideoTrackSettings {
    int width = 0;
    int height = 0;
    // Average bits a second.
    qint64 averageBitRate = 0;
    // A key frame (and so a new fragment) at least this often, in seconds of
    // media time.
    double keyFrameIntervalSeconds = 1.0;
    // The frame rate the encoder plans for; frames keep their own times.
    int nominalFrameRate = 30;
    // Samples arrive live: the encoder favours speed, and a backend answers
    // not ready rather than letting its queue grow.
    bool expectsMediaDataInRealTime = true;

    friend bool operator==(const MediaVideoTrackSettings&, const MediaVideoTrackSettings&) = default;
};

struct MediaAudioTrackSettings {
    int sampleRate = 48000;
    int channels = 2;
    // Encoder bits a second.
    qint64 bitRate = 128000;
    bool expectsMediaDataInRealTime = true;

    friend bool operator==(const MediaAudioTrackSettings&, const MediaAudioTrackSettings&) = default;
};

class MediaFileWriter {
public:
    enum class Status {
        // Tracks may be added; nothing is written yet.
        unknown,
        // Started: samples may be appended.
        writing,
        // Finished: the file is complete and on the disk.
        completed,
        // Stopped by an error (errorDescription()).
        failed,
        // Stopped by cancelWriting().
        cancelled,
    };

    // The video track's id; audio tracks get theirs from addAudioTrack().
    static constexpr int videoTrack = 0;

    virtual ~MediaFileWriter() = default;

    virtual Status status() const = 0;
    // Why the writer failed or refused the last call; empty when it has no
    // words for it.
    virtual QString errorDescription() const = 0;

    // Before startWriting() only. False when the encoder cannot take these
    // settings (or a video track was added already). An encoder that needs
    // even sizes may leave out a last odd column or row of each picture.
    virtual bool addVideoTrack(const MediaVideoTrackSettings& settings) = 0;
    // Before startWriting() only. The new track's id, or none when the
    // encoder cannot take it; the file is then written without that track.
    virtual std::optional<int> addAudioTrack(const MediaAudioTrackSettings& settings) = 0;
    // Writes the file's header with the tracks added; needs a video track.
    // False when writing could not start (status() is then failed).
    virtual bool startWriting() = 0;

    // The source time that becomes the file's time zero; every sample keeps
    // its distance from it. Once, after startWriting(), before any append.
    virtual void startSession(MediaTime sourceTime) = 0;
    // Whether the track takes another sample now. A live writer drops a
    // sample it is not ready for rather than waiting.
    virtual bool isReadyForMoreMediaData(int track) const = 0;
    // One picture shown from `presentationTime` for `duration` (invalid:
    // until the next one). Its size must be the video track's. False when it
    // could not be written (status() may then be failed).
    virtual bool appendVideo(const MediaVideoFrame& frame, MediaTime presentationTime, MediaTime duration) = 0;
    // Sound for an audio track, at any rate, channel count and sample format
    // (the writer converts); the buffer's first frame plays at
    // `presentationTime`.
    virtual bool appendAudio(int track, const MediaAudioBuffer& buffer, MediaTime presentationTime) = 0;
    // The source time the file ends at: the last picture lasts until then,
    // and sound after it is cut.
    virtual void endSession(MediaTime sourceTime) = 0;
    // No more samples for the track.
    virtual void markAsFinished(int track) = 0;
    // Encodes what is queued, closes the file and flushes it (and its folder)
    // to the disk. Blocks until then. True when the file is complete
    // (status() completed).
    virtual bool finishWriting() = 0;
    // Stops at once; later calls do nothing. The file keeps what was written.
    virtual void cancelWriting() = 0;
};

// How the file is laid out on the disk.
enum class MediaFileLayout {
    // Fragments from key frame to key frame behind an empty header: what
    // reached the disk plays even if the file is never finished (takes).
    fragmented,
    // One index for the whole file, placed before the media when the file is
    // finished: an unfinished file does not play (exports).
    faststart,
};

// Makes writers. Any thread; each writer is then used as above.
class MediaFileEncoder {
public:
    virtual ~MediaFileEncoder() = default;

    // A new writer of an MP4 file at `path`, which is created (mode 0600) and
    // must not exist yet: an existing file or link is never replaced. Null,
    // with the reason in `error` when given, when the file cannot be made.
    virtual std::unique_ptr<MediaFileWriter> createWriter(const QString& path, QString* error,
                                                          MediaFileLayout layout)
        = 0;
    // A fragmented file, as a take writes it.
    std::unique_ptr<MediaFileWriter> createWriter(const QString& path, QString* error)
    {
        return createWriter(path, error, MediaFileLayout::fragmented);
    }
};

} // namespace pierlane
