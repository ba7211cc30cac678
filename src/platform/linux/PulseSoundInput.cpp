#include "platform/linux/PulseSoundInput.h"

#include "foundation/MonotonicClock.h"
#include "platform/linux/PulseCaptureSources.h"

#include <QCoreApplication>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pierlane {

namespace {

// How long the default microphone's lookup may take before the open fails.
constexpr auto soundInputLookupDeadline = std::chrono::milliseconds(3000);
// Buffers of this many per second: short enough for a level meter and for a
// writer's interleaving, long enough to cost nothing.
constexpr int soundInputBuffersPerSecond = 50;
// What a stream asks for where it wants the source's own rate or channels
// and the server does not tell them in time: the server converts to these.
constexpr SoundInput::Format soundInputFallbackFormat {48000, 2};
// The most channels a stream takes.
constexpr int soundInputMostChannels = 8;
// How far the count of frames read may stray from the time the buffers
// arrive, less what the server still holds, before the stamps follow the
// arrival again: sound was lost, or the two clocks drifted apart over a long
// take.
constexpr double soundInputResyncSeconds = 0.25;
// How often a microphone's stream looks whether its source is still there:
// the server moves a stream whose source went away to another one without a
// word, and the stream would go on with what that one hears.
constexpr auto sourceWatchInterval = std::chrono::milliseconds(500);
// Also the longest a stop() waits for a look under way.
constexpr auto sourceWatchDeadline = std::chrono::milliseconds(500);

class PulseSoundInputStream : public SoundInputStream {
public:
    // `watchedServer`: where to look that the source is still listed among
    // the microphones; none: the stream is not watched.
    PulseSoundInputStream(pa_simple* input, QString source, QString description, SoundInput::Format format,
                          SoundInput::Sink sink, std::optional<QString> watchedServer)
        : m_input(input)
        , m_source(std::move(source))
        , m_description(std::move(description))
        , m_format(format)
        , m_sink(std::move(sink))
    {
        m_thread = std::thread([this] { run(); });
        if (watchedServer)
            m_watch = std::thread([this, server = *watchedServer] { watch(server); });
    }

    ~PulseSoundInputStream() override
    {
        stop();
        pa_simple_free(m_input);
    }

    QString source() const override { return m_source; }
    QString description() const override { return m_description; }
    SoundInput::Format format() const override { return m_format; }

    void stop() override
    {
        m_stopping = true;
        m_watchWake.notify_all();
        std::lock_guard lock(m_stopMutex);
        if (m_thread.joinable())
            m_thread.join();
        if (m_watch.joinable())
            m_watch.join();
    }

    QString failure() const override
    {
        std::lock_guard lock(m_failureMutex);
        return m_failure;
    }

private:
    // Ends the stream once the server lists the microphones without its
    // source. A server that does not answer in time proves nothing: a dead
    // one fails the reads anyway.
    void watch(const QString& server)
    {
        for (;;) {
            {
                std::unique_lock lock(m_watchMutex);
                if (m_watchWake.wait_for(lock, sourceWatchInterval, [&] { return m_stopping.load(); }))
                    return;
            }
            const std::optional<QList<CaptureDevice>> listed = PulseCaptureSources::sources(server, sourceWatchDeadline);
            if (!listed || m_stopping)
                continue;
            const bool present = std::any_of(listed->begin(), listed->end(),
                                             [&](const CaptureDevice& device) { return device.id == m_source; });
            if (present)
                continue;
            {
                std::lock_guard lock(m_failureMutex);
                if (m_failure.isEmpty())
                    m_failure = QStringLiteral("The sound input “%1” went away.").arg(m_description);
            }
            m_sourceGone = true;
            return;
        }
    }

    void run()
    {
        const int frames = std::max(1, m_format.sampleRate / soundInputBuffersPerSecond);
        const double duration = double(frames) / double(m_format.sampleRate);
        std::vector<float> samples(size_t(frames) * size_t(m_format.channels));
        // The server keeps what arrives while this thread is late, so each
        // buffer begins where the one before ended: it is stamped by the
        // frames read since an anchor, not by when the read came back. A
        // read that wakes late (a busy machine, the sink taking its time)
        // would otherwise stamp its buffer late, and the writer would take
        // the jump for a gap and fill it with silence. Only when the count
        // and the arrival part by more than the limit is the server asked
        // how much it still holds, which a long wait leaves there.
        std::optional<double> anchor;
        std::int64_t framesSinceAnchor = 0;
        while (!m_stopping) {
            int error = 0;
            if (pa_simple_read(m_input, samples.data(), samples.size() * sizeof(float), &error) < 0) {
                if (!m_stopping) {
                    std::lock_guard lock(m_failureMutex);
                    m_failure = QStringLiteral("The sound input “%1” stopped: %2")
                                    .arg(m_description, QString::fromUtf8(pa_strerror(error)));
                }
                return;
            }
            if (m_stopping || m_sourceGone)
                return;
            // The read returns when the buffer's last frame has arrived.
            double arrived = bootClockSeconds() - duration;
            double time = anchor ? *anchor + double(framesSinceAnchor) / double(m_format.sampleRate) : arrived;
            if (anchor && std::abs(arrived - time) > soundInputResyncSeconds) {
                // The frames still held came after this buffer.
                const pa_usec_t held = pa_simple_get_latency(m_input, &error);
                if (held != pa_usec_t(-1))
                    arrived -= double(held) / 1e6;
            }
            if (!anchor || std::abs(arrived - time) > soundInputResyncSeconds) {
                anchor = arrived;
                framesSinceAnchor = 0;
                time = arrived;
            }
            framesSinceAnchor += frames;
            MediaAudioBuffer buffer;
            buffer.format = MediaAudioBuffer::SampleFormat::f32;
            buffer.sampleRate = m_format.sampleRate;
            buffer.channels = m_format.channels;
            buffer.frameCount = frames;
            buffer.data = samples.data();
            m_sink(buffer, time);
        }
    }

    pa_simple* m_input;
    QString m_source;
    QString m_description;
    SoundInput::Format m_format;
    SoundInput::Sink m_sink;
    std::atomic<bool> m_stopping {false};
    std::atomic<bool> m_sourceGone {false};
    std::mutex m_stopMutex;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    std::thread m_watch;
    mutable std::mutex m_failureMutex;
    QString m_failure;
    std::thread m_thread;
};

} // namespace

PulseSoundInput::PulseSoundInput(QString server)
    : m_server(std::move(server))
{
}

PulseSoundInput::~PulseSoundInput() = default;

std::unique_ptr<SoundInputStream> PulseSoundInput::open(const QString& source, const Format& format,
                                                        const QString& streamName, Sink sink, QString* failure)
{
    if (format.sampleRate < 0 || format.channels < 0 || format.channels > soundInputMostChannels) {
        if (failure)
            *failure = QStringLiteral("The sound format is not supported.");
        return nullptr;
    }
    QString name = source;
    QString description = source;
    // Microphones are watched for going away; monitors and the server's
    // own names ("@DEFAULT_SOURCE@") follow whatever the server does.
    bool microphone = false;
    if (source == SoundInput::defaultMicrophone) {
        const std::optional<PulseCaptureSources::Source> found
            = PulseCaptureSources::defaultMicrophone(m_server, soundInputLookupDeadline);
        if (!found) {
            if (failure)
                *failure = QStringLiteral("The sound server has no microphone.");
            return nullptr;
        }
        name = found->name;
        description = found->description.isEmpty() ? found->name : found->description;
        microphone = true;
    } else if (!source.startsWith(QLatin1Char('@'))) {
        if (const std::optional<QList<CaptureDevice>> listed = PulseCaptureSources::sources(m_server, soundInputLookupDeadline))
            microphone = std::any_of(listed->begin(), listed->end(),
                                     [&](const CaptureDevice& device) { return device.id == source; });
    }
    // The source's own rate and channels where they were asked for: the
    // stream then reads what the source hears, unconverted.
    SoundInput::Format opened = format;
    if (format.sampleRate == SoundInput::Format::sourceRate || format.channels == SoundInput::Format::sourceChannels) {
        const std::optional<PulseCaptureSources::SourceFormat> own
            = PulseCaptureSources::sourceFormat(m_server, name, soundInputLookupDeadline);
        if (format.sampleRate == SoundInput::Format::sourceRate)
            opened.sampleRate = own ? own->rate : soundInputFallbackFormat.sampleRate;
        if (format.channels == SoundInput::Format::sourceChannels)
            opened.channels = own && own->channels <= soundInputMostChannels ? own->channels
                                                                             : soundInputFallbackFormat.channels;
    }
    pa_sample_spec spec {};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = uint32_t(opened.sampleRate);
    spec.channels = uint8_t(opened.channels);
    pa_buffer_attr attributes {};
    attributes.maxlength = uint32_t(-1);
    attributes.fragsize = uint32_t(std::max(1, opened.sampleRate / soundInputBuffersPerSecond) * opened.channels
                                   * int(sizeof(float)));
    const QByteArray server = m_server.toUtf8();
    const QByteArray device = name.toUtf8();
    const QByteArray application = QCoreApplication::applicationName().toUtf8();
    const QByteArray stream = streamName.toUtf8();
    int error = 0;
    pa_simple* input = pa_simple_new(server.isEmpty() ? nullptr : server.constData(),
                                     application.isEmpty() ? "PierLane" : application.constData(), PA_STREAM_RECORD,
                                     device.isEmpty() ? nullptr : device.constData(),
                                     stream.isEmpty() ? "Recording" : stream.constData(), &spec, nullptr, &attributes,
                                     &error);
    if (!input) {
        if (failure)
            *failure = QStringLiteral("The sound input “%1” could not be opened: %2")
                           .arg(description, QString::fromUtf8(pa_strerror(error)));
        return nullptr;
    }
    return std::make_unique<PulseSoundInputStream>(input, name, description, opened, std::move(sink),
                                                   microphone ? std::optional<QString>(m_server) : std::nullopt);
}

} // namespace pierlane
