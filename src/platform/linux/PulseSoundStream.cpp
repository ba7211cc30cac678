/*
 * Records sound from a PulseAudio source and hands it on in stamped blocks of float samples. The
 * factory at the end picks the source and returns an idle stream; its start() opens the connection
 * and launches a thread that loops over blocking reads and calls the buffer handler on that same
 * thread. The thread ends on a stop request or a failed read, and the connection is freed only
 * after it was joined.
 */
#include "platform/linux/PulseSoundStream.h"

#include "foundation/MonotonicClock.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace pierlane {

namespace {

// The sound server's name for the default output's monitor source.
constexpr const char* defaultMonitor = "@DEFAULT_MONITOR@";
// Each read: 10 ms of sound.
constexpr int blocksPerSecond = 100;

class PulseSoundStream : public SoundStream {
public:
    PulseSoundStream(QString server, std::optional<QString> device, int sampleRate, int channels)
        : m_server(std::move(server))
        , m_device(std::move(device))
        , m_sampleRate(sampleRate)
        , m_channels(channels)
    {
    }

    // The join comes first: the thread reads from m_input until it ends, so freeing the connection
    // earlier would pull it away under a running read.
    ~PulseSoundStream() override
    {
        stop();
        if (m_input)
            pa_simple_free(m_input);
    }

    bool start(BufferHandler buffers, StopHandler stopped, QString* error) override
    {
        std::lock_guard lock(m_control);
        const auto refuse = [error](const QString& reason) {
            if (error)
                *error = reason;
            return false;
        };
        if (m_started)
            return refuse(QStringLiteral("The sound stream was started before."));
        // Set before the checks, so a start that fails further down uses up the object too:
        // another try needs a new stream.
        m_started = true;
        if (m_sampleRate < 1 || m_channels < 1 || m_channels > int(PA_CHANNELS_MAX))
            return refuse(QStringLiteral("The sound format is not supported."));
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_FLOAT32LE;
        spec.rate = uint32_t(m_sampleRate);
        spec.channels = uint8_t(m_channels);
        // Whole frames times channels times sample size: 48000 Hz in stereo gives 480 * 2 * 4 =
        // 3840 bytes.
        m_blockBytes = std::size_t(m_sampleRate / blocksPerSecond) * std::size_t(m_channels) * sizeof(float);
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        // Asks the server to deliver in pieces of one block, so that a read need not wait for a
        // larger piece to fill.
        attributes.fragsize = uint32_t(m_blockBytes);
        const QByteArray server = m_server.toUtf8();
        const QByteArray device = m_device ? m_device->toUtf8() : QByteArray();
        int failure = 0;
        m_input = pa_simple_new(m_server.isEmpty() ? nullptr : server.constData(), "PierLane", PA_STREAM_RECORD,
                                m_device ? device.constData() : nullptr, "Screen recording", &spec, nullptr,
                                &attributes, &failure);
        if (!m_input)
            return refuse(QString::fromUtf8(pa_strerror(failure)));
        // Both handlers are in place before the thread starts, since run() uses them without a
        // lock.
        m_buffers = std::move(buffers);
        m_stopped = std::move(stopped);
        m_thread = std::thread([this] { run(); });
        return true;
    }

    // Waits for the read or handler call under way, so the handlers must not call it: the thread
    // would join itself. Holding m_control meanwhile is no deadlock, as run() does not take it.
    // Repeated calls find nothing left to join.
    void stop() override
    {
        std::lock_guard lock(m_control);
        m_stopRequested.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        const qint64 blockNs = 1000000000 / blocksPerSecond;
        while (!m_stopRequested.load()) {
            SoundBuffer buffer;
            buffer.sampleRate = m_sampleRate;
            buffer.channels = m_channels;
            buffer.samples.resize(qsizetype(m_blockBytes));
            int failure = 0;
            if (pa_simple_read(m_input, buffer.samples.data(), m_blockBytes, &failure) < 0) {
                // A read that fails once a stop was requested ends the thread silently; otherwise
                // the reason is reported, once at most, because the loop ends here.
                if (!m_stopRequested.load() && m_stopped)
                    m_stopped(QString::fromUtf8(pa_strerror(failure)));
                return;
            }
            // The block's first frame was heard its length and the server's
            // latency before now.
            const pa_usec_t latency = pa_simple_get_latency(m_input, &failure);
            // Microseconds to nanoseconds; an unknown latency counts as none. With 5 ms of latency
            // the stamp lies 15 ms before now.
            const qint64 latencyNs = latency == pa_usec_t(-1) ? 0 : qint64(latency) * 1000;
            buffer.bootTimeNanoseconds = bootClockNanoseconds() - blockNs - latencyNs;
            if (m_buffers)
                m_buffers(buffer);
        }
    }

    const QString m_server;
    const std::optional<QString> m_device;
    const int m_sampleRate;
    const int m_channels;
    std::size_t m_blockBytes = 0;

    std::mutex m_control;
    bool m_started = false;
    std::atomic<bool> m_stopRequested{false};
    std::thread m_thread;
    pa_simple* m_input = nullptr;
    BufferHandler m_buffers;
    StopHandler m_stopped;
};

} // namespace

PulseSoundStreams::PulseSoundStreams(const QString& server)
    : m_server(server)
{
}

std::unique_ptr<SoundStream> PulseSoundStreams::createStream(Source source, const std::optional<QString>& device,
                                                             int sampleRate, int channels)
{
    // System output takes the monitor whatever `device` says. Otherwise an unset device reaches
    // the server as null, which means its default source.
    const std::optional<QString> chosen =
        source == Source::systemOutput ? std::optional<QString>(QString::fromLatin1(defaultMonitor)) : device;
    return std::make_unique<PulseSoundStream>(m_server, chosen, sampleRate, channels);
}

} // namespace pierlane
