/*
 * Answers writer calls from a behaviour that can be set, and logs them in place of encoding.
 * createWriter() adds a record to a state shared with the writers and gives the new writer that
 * record's index. A call that acts on a writer judges its outcome from the record's status and the
 * behaviour, then appends an event, also when it is refused. The status goes from unknown to
 * writing in startWriting(), and ends as completed, failed or cancelled.
 */
#include "platform/memory/MemoryMediaFileEncoder.h"

#include "foundation/FileDescriptor.h"

#include <QFile>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pierlane {

using Event = MemoryMediaFileEncoder::Event;
using Kind = MemoryMediaFileEncoder::Event::Kind;
using Status = MediaFileWriter::Status;

// Owned jointly by the encoder and its writers, so a writer may outlive the encoder. Records are
// only ever added, which keeps a writer's index valid.
struct MemoryMediaFileEncoder::State {
    mutable QMutex mutex;
    Behaviour behaviour;
    std::vector<Record> records;
};

// Takes no lock: records() and lastRecord() hand out copies, so a test searches its own snapshot.
std::vector<Event> MemoryMediaFileEncoder::Record::eventsOf(Event::Kind kind, std::optional<int> track) const
{
    std::vector<Event> found;
    for (const Event& event : events) {
        if (event.kind == kind && (!track || event.track == *track))
            found.push_back(event);
    }
    return found;
}

namespace {

QByteArray packedPlane(const MediaVideoFrame& frame)
{
    const int rowBytes = MediaVideoFrame::rowBytes(frame.format, 0, frame.width);
    QByteArray bytes;
    bytes.reserve(qsizetype(rowBytes) * frame.height);
    // Rows start a stride apart in the source but are stored back to back. With 8 bytes a row and
    // a stride of 16, row 1 is read from byte 16 and lands at byte 8.
    for (int row = 0; row < frame.height; ++row)
        bytes.append(reinterpret_cast<const char*>(frame.planes[0]) + qsizetype(row) * frame.strides[0], rowBytes);
    return bytes;
}

class MemoryMediaFileWriter : public MediaFileWriter {
public:
    MemoryMediaFileWriter(std::shared_ptr<MemoryMediaFileEncoder::State> state, size_t index, OwnedDescriptor fd)
        : m_state(std::move(state))
        , m_index(index)
        , m_fd(std::move(fd))
    {
    }

    Status status() const override
    {
        QMutexLocker lock(&m_state->mutex);
        return record().status;
    }
    QString errorDescription() const override
    {
        QMutexLocker lock(&m_state->mutex);
        return m_error;
    }

    bool addVideoTrack(const MediaVideoTrackSettings& settings) override
    {
        QMutexLocker lock(&m_state->mutex);
        auto& rec = record();
        // Taken once, and only before startWriting(). A refusal is still logged with the size
        // asked for.
        const bool taken = rec.status == Status::unknown && !rec.video && !m_state->behaviour.refuseVideoTrack
            && settings.width > 0 && settings.height > 0;
        if (taken)
            rec.video = settings;
        Event event;
        event.kind = Kind::addVideoTrack;
        event.track = videoTrack;
        event.width = settings.width;
        event.height = settings.height;
        event.succeeded = taken;
        rec.events.push_back(event);
        return taken;
    }

    std::optional<int> addAudioTrack(const MediaAudioTrackSettings& settings) override
    {
        QMutexLocker lock(&m_state->mutex);
        auto& rec = record();
        const int limit = m_state->behaviour.audioTracksTaken;
        // With a limit of 2, the sizes 0 and 1 pass and the third track is refused.
        const bool taken = rec.status == Status::unknown && (limit < 0 || int(rec.audio.size()) < limit);
        Event event;
        event.kind = Kind::addAudioTrack;
        event.sampleRate = settings.sampleRate;
        event.channels = settings.channels;
        event.succeeded = taken;
        if (taken) {
            rec.audio.push_back(settings);
            // The size after the push is the id, so ids start at 1. A refused track's event keeps
            // -1.
            event.track = int(rec.audio.size());
        }
        rec.events.push_back(event);
        if (!taken)
            return std::nullopt;
        return event.track;
    }

    bool startWriting() override
    {
        QMutexLocker lock(&m_state->mutex);
        auto& rec = record();
        Event event;
        event.kind = Kind::startWriting;
        // A video track is required; starting without one fails the writer, with an empty
        // description unless startFailure gives one.
        event.succeeded = rec.status == Status::unknown && rec.video && !m_state->behaviour.startFailure;
        if (event.succeeded) {
            rec.status = Status::writing;
        } else if (rec.status == Status::unknown) {
            rec.status = Status::failed;
            m_error = m_state->behaviour.startFailure.value_or(QString());
        }
        rec.events.push_back(event);
        return event.succeeded;
    }

    void startSession(MediaTime sourceTime) override { note(Kind::startSession, -1, sourceTime); }

    bool isReadyForMoreMediaData(int track) const override
    {
        QMutexLocker lock(&m_state->mutex);
        const auto& rec = m_state->records[m_index];
        if (rec.status != Status::writing || !hasTrack(rec, track) || m_finished.contains(track))
            return false;
        // Reached only for a track that could take data, so questions about unknown or finished
        // tracks don't use up the count. The count lies in the shared behaviour and runs down
        // across all writers.
        if (m_state->behaviour.notReadyAnswers > 0) {
            --m_state->behaviour.notReadyAnswers;
            return false;
        }
        return m_state->behaviour.ready;
    }

    bool appendVideo(const MediaVideoFrame& frame, MediaTime presentationTime, MediaTime duration) override
    {
        QMutexLocker lock(&m_state->mutex);
        auto& rec = record();
        auto& behaviour = m_state->behaviour;
        Event event;
        event.kind = Kind::appendVideo;
        event.track = videoTrack;
        event.time = presentationTime;
        event.duration = duration;
        event.width = frame.width;
        event.height = frame.height;
        event.pixelFormat = frame.format;
        // Counts every attempt, refused ones too, so failVideoAppendAt = 2 means the third call.
        const int index = m_videoAppends++;
        event.succeeded = rec.status == Status::writing && !frame.isNull() && rec.video
            && frame.width == rec.video->width && frame.height == rec.video->height;
        if (event.succeeded && behaviour.failVideoAppendAt == index) {
            event.succeeded = false;
            if (behaviour.videoAppendStopsWriting)
                rec.status = Status::failed;
            m_error = behaviour.videoAppendError;
        }
        if (event.succeeded && behaviour.keepsPixels)
            event.data = packedPlane(frame);
        // Logged before the stop below: with stopAfterVideoAppends = 3 the third append still
        // succeeds, and the fourth finds the status failed.
        rec.events.push_back(event);
        // m_videoWritten goes up only while a stop is set, so a stop set midway counts from then
        // on.
        if (event.succeeded && behaviour.stopAfterVideoAppends && ++m_videoWritten >= *behaviour.stopAfterVideoAppends) {
            rec.status = Status::failed;
            m_error = behaviour.stopError;
        }
        return event.succeeded;
    }

    bool appendAudio(int track, const MediaAudioBuffer& buffer, MediaTime presentationTime) override
    {
        QMutexLocker lock(&m_state->mutex);
        auto& rec = record();
        auto& behaviour = m_state->behaviour;
        Event event;
        event.kind = Kind::appendAudio;
        event.track = track;
        event.time = presentationTime;
        event.duration = buffer.duration();
        event.frameCount = buffer.frameCount;
        event.sampleRate = buffer.sampleRate;
        event.channels = buffer.channels;
        // One counter for all audio tracks, again including refused attempts.
        const int index = m_audioAppends++;
        // hasTrack() accepts the video track as well, so it has to be ruled out here.
        event.succeeded = rec.status == Status::writing && track != videoTrack && hasTrack(rec, track)
            && !buffer.isNull();
        if (event.succeeded && behaviour.failAudioAppendAt == index) {
            event.succeeded = false;
            m_error = behaviour.audioAppendError;
        }
        // A deep copy, so the record doesn't depend on the caller's buffer afterwards.
        if (event.succeeded)
            event.data = QByteArray(static_cast<const char*>(buffer.data), buffer.byteCount());
        rec.events.push_back(event);
        return event.succeeded;
    }

    void endSession(MediaTime sourceTime) override { note(Kind::endSession, -1, sourceTime); }

    void markAsFinished(int track) override
    {
        m_finished.insert(track);
        note(Kind::markAsFinished, track, MediaTime::invalid());
    }

    bool finishWriting() override
    {
        QMutexLocker lock(&m_state->mutex);
        auto& rec = record();
        const auto& behaviour = m_state->behaviour;
        Event event;
        event.kind = Kind::finishWriting;
        event.succeeded = rec.status == Status::writing && !behaviour.finishFails;
        // Without a file there is nothing to write and finishing can still succeed. A failed write
        // turns success into failure, with errno read before any other call can change it.
        if (event.succeeded && m_fd.isOpen() && !FileDescriptor::writeAll(m_fd.get(), behaviour.content)) {
            event.succeeded = false;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        } else if (!event.succeeded && rec.status == Status::writing) {
            m_error = behaviour.finishError;
        }
        // A writer that wasn't writing keeps its status, so finishing twice answers false but
        // stays completed.
        if (rec.status == Status::writing)
            rec.status = event.succeeded ? Status::completed : Status::failed;
        m_fd.reset();
        rec.events.push_back(event);
        return event.succeeded;
    }

    void cancelWriting() override
    {
        QMutexLocker lock(&m_state->mutex);
        auto& rec = record();
        // A completed or failed writer keeps that status; the call is logged all the same.
        if (rec.status == Status::unknown || rec.status == Status::writing)
            rec.status = Status::cancelled;
        m_fd.reset();
        Event event;
        event.kind = Kind::cancelWriting;
        rec.events.push_back(event);
    }

private:
    // Call with the mutex held and don't keep the reference past it: a new writer's record may
    // make the vector move its elements.
    MemoryMediaFileEncoder::Record& record() const { return m_state->records[m_index]; }

    static bool hasTrack(const MemoryMediaFileEncoder::Record& rec, int track)
    {
        // With two audio tracks taken, ids 1 and 2 exist.
        return track == videoTrack ? rec.video.has_value() : track >= 1 && track <= int(rec.audio.size());
    }

    // Logs a call that has no outcome to judge, whatever the status. It locks the mutex itself,
    // which isn't recursive, so the caller must not hold it.
    void note(Kind kind, int track, MediaTime time)
    {
        QMutexLocker lock(&m_state->mutex);
        Event event;
        event.kind = kind;
        event.track = track;
        event.time = time;
        record().events.push_back(event);
    }

    std::shared_ptr<MemoryMediaFileEncoder::State> m_state;
    size_t m_index;
    OwnedDescriptor m_fd;
    QString m_error;
    // Consulted for readiness only; the append methods don't look at it.
    QSet<int> m_finished;
    int m_videoAppends = 0;
    int m_videoWritten = 0;
    int m_audioAppends = 0;
};

} // namespace

MemoryMediaFileEncoder::MemoryMediaFileEncoder()
    : m_state(std::make_shared<State>())
{
}

MemoryMediaFileEncoder::~MemoryMediaFileEncoder() = default;

MemoryMediaFileEncoder::Behaviour MemoryMediaFileEncoder::behaviour() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->behaviour;
}

// Replaces the whole behaviour, including what is left of notReadyAnswers. The writers' own append
// counters run on.
void MemoryMediaFileEncoder::setBehaviour(const Behaviour& behaviour)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->behaviour = behaviour;
}

std::unique_ptr<MediaFileWriter> MemoryMediaFileEncoder::createWriter(const QString& path, QString* error,
                                                                      MediaFileLayout layout)
{
    QMutexLocker lock(&m_state->mutex);
    const Behaviour& behaviour = m_state->behaviour;
    // Failures return before a record is added, so records() lists only writers that were really
    // made.
    if (!behaviour.createFailure.isEmpty()) {
        if (error)
            *error = behaviour.createFailure;
        return nullptr;
    }
    OwnedDescriptor fd;
    if (behaviour.createsFiles) {
        // O_EXCL makes an existing path fail rather than be overwritten, and O_NOFOLLOW refuses a
        // symbolic link as the last part of the path.
        fd.reset(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600));
        if (!fd.isOpen()) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
    }
    Record record;
    record.path = path;
    record.layout = layout;
    m_state->records.push_back(record);
    // The lock is still held, so the last index is surely this writer's.
    return std::make_unique<MemoryMediaFileWriter>(m_state, m_state->records.size() - 1, std::move(fd));
}

std::vector<MemoryMediaFileEncoder::Record> MemoryMediaFileEncoder::records() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->records;
}

// Last by creation, not by latest activity.
MemoryMediaFileEncoder::Record MemoryMediaFileEncoder::lastRecord() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->records.empty() ? Record{} : m_state->records.back();
}

} // namespace pierlane
