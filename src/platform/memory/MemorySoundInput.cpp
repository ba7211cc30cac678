/*
 * Plays a sine tone into a sink from one thread per stream, in place of a real sound device.
 * Opening picks a source, settles the format and starts the thread, which sends a buffer about
 * every 20 ms until it is stopped, its length runs out or a failure is announced. Failures reach
 * streams through a shared record with a generation number. Streams count themselves in a counter
 * owned by the input, so the input has to outlive them.
 */
#include "platform/memory/MemorySoundInput.h"

#include "foundation/MonotonicClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

namespace pierlane {

namespace {

class MemorySoundInputStream : public SoundInputStream {
public:
    MemorySoundInputStream(std::atomic<int>& running, std::shared_ptr<MemorySoundInput::Ending> ending,
                           MemorySoundInput::Source source, SoundInput::Format format, SoundInput::Sink sink,
                           double frequency, double level, std::optional<double> length)
        : m_running(running)
        , m_ending(std::move(ending))
        , m_source(std::move(source))
        , m_format(format)
        , m_sink(std::move(sink))
        , m_frequency(frequency)
        , m_level(level)
        , m_length(length)
    {
        {
            std::lock_guard lock(m_ending->mutex);
            // Remembered before the thread starts, so that only failures announced after this
            // point end the stream.
            m_generation = m_ending->generation;
        }
        // Counted before the thread exists, because the thread may count itself out again.
        ++m_running;
        m_thread = std::thread([this] { play(); });
    }
    ~MemorySoundInputStream() override { stop(); }

    QString source() const override { return m_source.name; }
    QString description() const override { return m_source.description; }
    SoundInput::Format format() const override { return m_format; }

    // Must come from a thread other than the one that calls the sink, since a thread cannot join
    // itself. A second call returns at once.
    void stop() override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                return;
            m_stopped = true;
        }
        m_wake.notify_all();
        // Joined with m_mutex released, because play() needs it to wake up and return. After the
        // join m_ended can be read without the lock.
        m_thread.join();
        if (!m_ended)
            --m_running;
    }
    QString failure() const override
    {
        std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    void play()
    {
        // A fiftieth of a second: 960 frames at 48000 Hz. The minimum of 1 keeps rates below 50
        // from giving empty buffers.
        const int frames = std::max(1, m_format.sampleRate / 50);
        std::vector<float> samples(size_t(frames) * size_t(m_format.channels));
        const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(double(frames) / double(m_format.sampleRate)));
        auto next = std::chrono::steady_clock::now() + interval;
        qint64 played = 0;
        const std::optional<qint64> length
            = m_length ? std::optional<qint64>(qint64(std::llround(*m_length * m_format.sampleRate))) : std::nullopt;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_until(lock, next, [&] { return m_stopped; }))
                    return;
            }
            // A length of 0.05 s at 48000 Hz is 2400 frames, sent as 960, 960 and 480; the next
            // round ends up here. The stream still counts as running.
            if (length && played >= *length) {
                // Quiet from here on, until stopped.
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopped; });
                return;
            }
            if (const std::optional<QString> why = endedBySource()) {
                // Ended by itself: it no longer runs, and says why.
                std::lock_guard lock(m_mutex);
                // Set together with m_ended under the lock; stop() later joins the thread but does
                // not lower the counter a second time.
                m_failure = *why;
                m_ended = true;
                --m_running;
                return;
            }
            const int count = length ? int(std::min<qint64>(frames, *length - played)) : frames;
            for (int i = 0; i < count; ++i) {
                // Time runs from the start of the stream, not of the buffer, so the wave goes on
                // without a jump: the second buffer of 960 frames at 48000 Hz starts at 0.02 s.
                const double t = double(played + i) / double(m_format.sampleRate);
                const auto value = float(m_level * std::sin(2 * std::numbers::pi * m_frequency * t));
                // Channels are interleaved and all carry the same value: in stereo, frame 3 fills
                // samples 6 and 7.
                for (int c = 0; c < m_format.channels; ++c)
                    samples[size_t(i) * size_t(m_format.channels) + size_t(c)] = value;
            }
            MediaAudioBuffer buffer;
            buffer.format = MediaAudioBuffer::SampleFormat::f32;
            buffer.sampleRate = m_format.sampleRate;
            buffer.channels = m_format.channels;
            buffer.frameCount = count;
            // Points into a vector that the next round overwrites, so a sink must copy whatever it
            // keeps.
            buffer.data = samples.data();
            // The time passed is that of the buffer's first frame: now less the buffer's duration,
            // 0.02 s for 960 frames at 48000 Hz.
            m_sink(buffer, bootClockSeconds() - double(count) / double(m_format.sampleRate));
            played += count;
            // Steps from the planned time rather than from now, so a slow sink does not make the
            // schedule drift; late buffers follow without a wait.
            next += interval;
        }
    }

    // The failure asked for since this stream was opened, if any.
    std::optional<QString> endedBySource() const
    {
        std::lock_guard lock(m_ending->mutex);
        // A number rather than a flag, so that one failure ends the streams open at that time and
        // spares later ones: a stream opened at 2 ends once the record says 3, while one opened
        // after that holds 3 and plays on.
        if (m_ending->generation == m_generation)
            return std::nullopt;
        return m_ending->failure;
    }

    std::atomic<int>& m_running;
    std::shared_ptr<MemorySoundInput::Ending> m_ending;
    quint64 m_generation = 0;
    MemorySoundInput::Source m_source;
    SoundInput::Format m_format;
    SoundInput::Sink m_sink;
    double m_frequency;
    double m_level;
    std::optional<double> m_length;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    // Ended by itself (the thread returned and counted itself out).
    bool m_ended = false;
    QString m_failure;
    std::thread m_thread;
};

} // namespace

MemorySoundInput::MemorySoundInput() = default;
MemorySoundInput::~MemorySoundInput() = default;

void MemorySoundInput::setSources(const QList<Source>& sources)
{
    std::lock_guard lock(m_mutex);
    m_sources = sources;
}

void MemorySoundInput::setOpenFailure(const QString& source, const QString& failure)
{
    std::lock_guard lock(m_mutex);
    m_openFailures.insert(source, failure);
}

void MemorySoundInput::setTone(double frequency, double level)
{
    std::lock_guard lock(m_mutex);
    m_frequency = frequency;
    m_level = level;
}

std::unique_ptr<SoundInputStream> MemorySoundInput::open(const QString& source, const Format& format,
                                                         const QString& streamName, Sink sink, QString* failure)
{
    std::lock_guard lock(m_mutex);
    Open open {source, {}, format, streamName};
    const Source* found = nullptr;
    for (const Source& candidate : m_sources) {
        // The default is the first source that is not a monitor; a monitor opens only by its name.
        const bool wanted = source == SoundInput::defaultMicrophone ? !candidate.monitor : candidate.name == source;
        if (wanted) {
            found = &candidate;
            break;
        }
    }
    QString refusal;
    if (!found)
        refusal = source == SoundInput::defaultMicrophone
            ? QStringLiteral("The sound server has no microphone.")
            : QStringLiteral("The sound input “%1” could not be opened: No such entity").arg(source);
    else if (m_openFailures.contains(found->name))
        refusal = m_openFailures.value(found->name);
    else if (format.sampleRate < 0 || format.channels < 0)
        refusal = QStringLiteral("The sound format is not supported.");
    if (!refusal.isEmpty()) {
        m_opens.append(open);
        if (failure)
            *failure = refusal;
        return nullptr;
    }
    open.opened = found->name;
    m_opens.append(open);
    // The record above keeps the format as asked; the source's own rate and channels are filled in
    // only for the stream.
    Format delivered = format;
    if (delivered.sampleRate == Format::sourceRate)
        delivered.sampleRate = found->sampleRate;
    if (delivered.channels == Format::sourceChannels)
        delivered.channels = found->channels;
    // Source, tone and length go in as copies, so later setter calls affect only streams opened
    // afterwards.
    return std::make_unique<MemorySoundInputStream>(m_running, m_ending, *found, delivered, std::move(sink),
                                                    m_frequency, m_level, m_length);
}

void MemorySoundInput::setLength(std::optional<double> seconds)
{
    std::lock_guard lock(m_mutex);
    m_length = seconds;
}

void MemorySoundInput::failStreams(const QString& failure)
{
    // Takes the record's own mutex, which the stream threads also lock. It does not wait for them:
    // a playing stream notices before its next buffer.
    std::lock_guard lock(m_ending->mutex);
    ++m_ending->generation;
    m_ending->failure = failure;
}

QList<MemorySoundInput::Open> MemorySoundInput::opens() const
{
    std::lock_guard lock(m_mutex);
    return m_opens;
}

} // namespace pierlane
