/*
 * Plays interleaved float frames through a blocking PulseAudio stream and estimates how many of
 * them have been heard. Starting replaces the old stream and zeroes the counts; each successful
 * write then adds to the written count and takes a new latency measurement. Position queries work
 * from that measurement and the steady clock, without touching the stream. Separate mutexes guard
 * the playback position and the error text.
 */
#include "platform/linux/PulseAudioOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QByteArray>

#include <algorithm>
#include <chrono>

namespace pierlane {

namespace {

// The server's buffer: about a tenth of a second, so a pause is heard at
// once while a busy moment of the writer does not starve the speaker.
constexpr int bufferMilliseconds = 100;

qint64 steadyNanoseconds()
{
    return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

} // namespace

PulseAudioOutput::PulseAudioOutput(QString server, QString device)
    : m_server(std::move(server))
    , m_device(std::move(device))
{
}

PulseAudioOutput::~PulseAudioOutput()
{
    stop();
}

bool PulseAudioOutput::start(const Format& format)
{
    stop();
    m_written = 0;
    {
        std::lock_guard lock(m_playedMutex);
        m_played = 0;
        m_playedAt = steadyNanoseconds();
        m_format = format;
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = uint32_t(std::max(1, format.sampleRate));
    spec.channels = uint8_t(std::clamp(format.channels, 1, 8));
    const size_t frameBytes = sizeof(float) * spec.channels;
    // At 48000 Hz in stereo a frame is 8 bytes, so this gives 8 * 48000 * 100 / 1000 = 38400
    // bytes.
    const uint32_t bufferBytes = uint32_t(frameBytes * spec.rate * bufferMilliseconds / 1000);
    pa_buffer_attr attributes{};
    // The value -1 leaves a field to the server; only the target length is chosen here.
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = bufferBytes;
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(-1);
    const QByteArray server = m_server.toUtf8();
    const QByteArray device = m_device.toUtf8();
    int error = 0;
    // A null server or device selects the default one. On failure the stream stays null, which
    // turns later writes and stops into no-ops.
    m_stream = pa_simple_new(m_server.isEmpty() ? nullptr : server.constData(), "PierLane", PA_STREAM_PLAYBACK,
                             m_device.isEmpty() ? nullptr : device.constData(), "Preview", &spec, nullptr,
                             &attributes, &error);
    std::lock_guard lock(m_errorMutex);
    if (!m_stream) {
        m_error = QString::fromUtf8(pa_strerror(error));
        return false;
    }
    m_error.clear();
    return true;
}

void PulseAudioOutput::stop()
{
    if (!m_stream)
        return;
    int error = 0;
    // Drops sound still queued, so stopping does not play out the rest of the buffer.
    pa_simple_flush(m_stream, &error);
    pa_simple_free(m_stream);
    m_stream = nullptr;
}

void PulseAudioOutput::write(const float* samples, int frameCount)
{
    if (!m_stream || frameCount <= 0)
        return;
    int error = 0;
    const size_t bytes = size_t(frameCount) * size_t(std::max(1, m_format.channels)) * sizeof(float);
    // Blocks while the server's buffer is full, which paces the caller. A failed write leaves the
    // written count and the position as they were.
    if (pa_simple_write(m_stream, samples, bytes, &error) < 0) {
        std::lock_guard lock(m_errorMutex);
        m_error = QString::fromUtf8(pa_strerror(error));
        return;
    }
    m_written += frameCount;
    updatePlayed();
}

void PulseAudioOutput::updatePlayed()
{
    int error = 0;
    const pa_usec_t latency = pa_simple_get_latency(m_stream, &error);
    // Without a latency the previous measurement stands, and queries go on from it.
    if (latency == pa_usec_t(-1))
        return;
    // Latency is in microseconds: 50000 at 48000 Hz is 2400 frames still unheard, so 10000 written
    // means 7600 played.
    const qint64 held = qint64((latency * pa_usec_t(m_format.sampleRate)) / 1000000);
    const qint64 played = std::max<qint64>(0, m_written - held);
    std::lock_guard lock(m_playedMutex);
    // Heard sound never goes back.
    m_played = std::max(m_played, played);
    m_playedAt = steadyNanoseconds();
}

qint64 PulseAudioOutput::playedFrames() const
{
    // The server is asked only as sound is written (its stream is not to be
    // used from two threads); between writes the speaker goes on at the
    // stream's rate, never past what was written.
    std::lock_guard lock(m_playedMutex);
    const qint64 since = std::max<qint64>(0, steadyNanoseconds() - m_playedAt);
    // The 128-bit product avoids overflow: at 48000 Hz, 64 bits would run out after about 53 hours
    // without a new measurement.
    const qint64 onwards = qint64((__int128(since) * m_format.sampleRate) / 1000000000);
    return std::min<qint64>(m_written, m_played + onwards);
}

qint64 PulseAudioOutput::writtenFrames() const
{
    return m_written;
}

QString PulseAudioOutput::errorString() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

} // namespace pierlane
