/*
 * Opens a sound stream on the chosen microphone and passes its buffers through the caller's queue
 * to the sink. Each start() makes a new delivery flag, shared by the stream's callback and the
 * jobs it queues; stop() clears it. Flag and sink are held by shared pointers, so a job that runs
 * after this object is gone still finds both.
 */
#include "recorder/capture/RecordingMicrophoneCapture.h"

#include "recorder/capture/CaptureInputError.h"
#include "recorder/capture/RecordingAVDevices.h"
#include "recorder/capture/RecordingError.h"

#include <QByteArray>

namespace pierlane {

RecordingMicrophoneCapture::RecordingMicrophoneCapture(SoundInput& input,
                                                       std::function<QList<Microphone>()> microphones)
    : m_input(input)
    , m_microphones(std::move(microphones))
{
}

RecordingMicrophoneCapture::~RecordingMicrophoneCapture()
{
    stop();
}

void RecordingMicrophoneCapture::start(const std::optional<QString>& deviceID, Queue queue, Sink sink)
{
    // Ends an earlier run first. The members are set again only once the new stream is open, so a
    // start that throws leaves the microphone stopped and without a notice.
    stop();
    m_replacementNotice.reset();
    const QList<Microphone> microphones = m_microphones ? m_microphones() : QList<Microphone>();
    if (microphones.isEmpty())
        throw RecordingException(RecordingError::writer(QStringLiteral("No microphone is available.")));
    const RecordingAVDevices::Choice choice = RecordingAVDevices::chooseMicrophone(microphones, deviceID);
    const QString source = choice.device->id;

    // A fresh flag per run: jobs left over from the previous run keep their own cleared one and
    // stay silent after a restart.
    auto delivering = std::make_shared<std::atomic<bool>>(true);
    auto shared = std::make_shared<Sink>(std::move(sink));
    SoundInput::Sink toQueue = [delivering, shared, queue = std::move(queue)](const MediaAudioBuffer& buffer,
                                                                              double time) {
        // Tested before the copy, so a late buffer costs nothing, and again in the job, because
        // stop() may come while it waits in the queue.
        if (!*delivering)
            return;
        // Without a queue the sink runs inside the stream's callback, where the original buffer is
        // still valid and needs no copy.
        if (!queue) {
            (*shared)(buffer, time);
            return;
        }
        // The buffer lives for this call only: the queue gets a copy.
        QByteArray data(static_cast<const char*>(buffer.data), buffer.byteCount());
        MediaAudioBuffer copy = buffer;
        queue([delivering, shared, data = std::move(data), copy, time]() mutable {
            if (!*delivering)
                return;
            // The copied struct still points at the stream's memory. It is redirected here, when
            // the job runs, to the bytes the job itself owns.
            copy.data = data.constData();
            (*shared)(copy, time);
        });
    };
    QString failure;
    std::unique_ptr<SoundInputStream> stream = m_input.open(source, {sampleRate, channels},
                                                            QStringLiteral("Microphone"), std::move(toQueue),
                                                            &failure);
    if (!stream)
        throw CaptureInputError(failure.isEmpty() ? QStringLiteral("The microphone could not be opened.") : failure);
    m_replacementNotice = choice.notice;
    m_stream = std::move(stream);
    m_delivering = std::move(delivering);
}

std::optional<QString> RecordingMicrophoneCapture::replacementNotice() const
{
    return m_replacementNotice;
}

void RecordingMicrophoneCapture::stop()
{
    // The flag goes down before the stream is stopped, so buffers that arrive while it is stopping
    // are dropped.
    if (m_delivering)
        *m_delivering = false;
    if (m_stream)
        m_stream->stop();
    // Emptying both pointers is what makes running() false and a second stop() do nothing.
    m_stream.reset();
    m_delivering.reset();
}

bool RecordingMicrophoneCapture::running() const
{
    return bool(m_stream);
}

} // namespace pierlane
