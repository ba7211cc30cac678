#pragma once

// A media file encoder for tests: its writers record every call they take
// (tracks, session times, appended samples, finishing) instead of encoding,
// and meet the failures and the readiness a test sets. With `createsFiles`
// the file is made for real (exclusive create, 0600, as the FFmpeg backend
// does) and a completed writer leaves `content` in it.
//
// Any thread: the records and the behaviour are guarded, so a test may read
// what a writer on a serial queue has taken so far.

#include "platform/MediaFileWriter.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class MemoryMediaFileEncoder : public MediaFileEncoder {
public:
    // What the writers meet. Read at each call, so a change reaches a writer
    // already running.
    struct Behaviour {
        // Set: createWriter() fails with this reason.
        QString createFailure;
        // addVideoTrack() answers false.
        bool refuseVideoTrack = false;
        // How many audio tracks a writer takes; later ones are refused.
        // Negative: all.
        int audioTracksTaken = -1;
        // Set: startWriting() fails with this description (may be empty).
        std::optional<QString> startFailure;
        // False: no track is ever ready for more data.
        bool ready = true;
        // The next this many readiness questions (any track) answer false.
        int notReadyAnswers = 0;
        // Set: the video append of this index (0 = the first) fails with
        // `videoAppendError`, and with `videoAppendStopsWriting` the writer
        // fails.
        std::optional<int> failVideoAppendAt;
        QString videoAppendError;
        bool videoAppendStopsWriting = true;
        // Set: the audio append of this index (over all tracks) fails with
        // `audioAppendError`; the writer goes on writing.
        std::optional<int> failAudioAppendAt;
        QString audioAppendError;
        // Set: after this many successful video appends the writer stops
        // writing by itself (status failed, `stopError`).
        std::optional<int> stopAfterVideoAppends;
        QString stopError;
        // finishWriting() fails with `finishError`.
        bool finishFails = false;
        QString finishError;
        // Keep a copy of each appended picture's first plane (off: only sizes
        // and times are kept).
        bool keepsPixels = false;
        // Make the file; a completed writer writes `content` into it.
        bool createsFiles = true;
        QByteArray content = QByteArrayLiteral("mp4");
    };

    // One call a writer took.
    struct Event {
        enum class Kind {
            addVideoTrack,
            addAudioTrack,
            startWriting,
            startSession,
            appendVideo,
            appendAudio,
            endSession,
            markAsFinished,
            finishWriting,
            cancelWriting,
        };
        Kind kind = Kind::startWriting;
        // The track an append or mark was for; -1 for the others.
        int track = -1;
        // Session times, and the presentation time of appends.
        MediaTime time = MediaTime::invalid();
        // Of video appends and sound.
        MediaTime duration = MediaTime::invalid();
        // Of appended pictures.
        int width = 0;
        int height = 0;
        MediaVideoFrame::PixelFormat pixelFormat = MediaVideoFrame::PixelFormat::bgra;
        // Of appended sound.
        int frameCount = 0;
        int sampleRate = 0;
        int channels = 0;
        // The appended sound's bytes, or the picture's first plane with
        // `keepsPixels` (rows without padding).
        QByteArray data;
        // Whether the call succeeded (appends, start, finish).
        bool succeeded = true;
    };

    // What one writer was made for and what it took.
    struct Record {
        QString path;
        MediaFileLayout layout = MediaFileLayout::fragmented;
        std::optional<MediaVideoTrackSettings> video;
        // Of the tracks taken, by id order (id 1 first).
        std::vector<MediaAudioTrackSettings> audio;
        std::vector<Event> events;
        MediaFileWriter::Status status = MediaFileWriter::Status::unknown;

        // The events of one kind (and, when given, one track), in order.
        std::vector<Event> eventsOf(Event::Kind kind, std::optional<int> track = std::nullopt) const;
    };

    MemoryMediaFileEncoder();
    ~MemoryMediaFileEncoder() override;

    Behaviour behaviour() const;
    void setBehaviour(const Behaviour& behaviour);

    std::unique_ptr<MediaFileWriter> createWriter(const QString& path, QString* error,
                                                  MediaFileLayout layout) override;
    using MediaFileEncoder::createWriter;

    // A copy of every writer's record, in the order they were made.
    std::vector<Record> records() const;
    // The last writer's record (an empty one when none was made).
    Record lastRecord() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace pierlane
