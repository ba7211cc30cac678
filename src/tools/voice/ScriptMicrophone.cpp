/*
 * Sound travels from the input stream's sink, through mono(), into a batcher that the caller of
 * start() shares. The microphone owns the stream and a timer that polls it for a failure, because
 * the stream's own end is noticed only by asking. start() and stop() replace or clear stream and
 * batcher together.
 */
#include "tools/voice/ScriptMicrophone.h"

#include "platform/SoundInput.h"

namespace pierlane {

namespace {

constexpr int watchIntervalMs = 100;

} // namespace

ScriptMicrophone::ScriptMicrophone(SoundInput* input, QObject* parent) : QObject(parent), m_input(input)
{
    m_watch.setInterval(watchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (m_stream && m_batcher && !m_stream->failure().isEmpty())
            m_batcher->finish(ScriptVoiceError::inputChanged);
    });
}

ScriptMicrophone::~ScriptMicrophone()
{
    stop();
}

// Samples are interleaved, so channel 1 of frame 3 in stereo is at index 7. Any format other than
// f32 is read as signed 16-bit and scaled by 32768: the pair 16384 and -8192 becomes 0.5 and
// -0.25, and their average is 0.125.
std::vector<float> ScriptMicrophone::mono(const MediaAudioBuffer& buffer)
{
    std::vector<float> samples;
    if (buffer.isNull())
        return samples;
    const int c = buffer.channels;
    samples.resize(size_t(buffer.frameCount));
    for (int frame = 0; frame < buffer.frameCount; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < c; ++channel) {
            const qsizetype at = qsizetype(frame) * c + channel;
            float value;
            if (buffer.format == MediaAudioBuffer::SampleFormat::f32)
                value = static_cast<const float*>(buffer.data)[at];
            else
                value = float(static_cast<const qint16*>(buffer.data)[at]) / 32768.0f;
            sum += value / float(c);
        }
        samples[size_t(frame)] = sum;
    }
    return samples;
}

std::shared_ptr<ScriptAudioBatcher> ScriptMicrophone::start(std::optional<ScriptVoiceError>* error, QString* failure)
{
    // The earlier batcher is finished even when the new capture then fails to open.
    stop();
    if (!m_input) {
        *error = ScriptVoiceError::microphone;
        return nullptr;
    }
    auto batcher = std::make_shared<ScriptAudioBatcher>();
    // The capture thread holds the batcher, not the microphone.
    SoundInput::Sink sink = [batcher](const MediaAudioBuffer& buffer, double) {
        if (buffer.isNull())
            return;
        batcher->append(ScriptAudioChunk{mono(buffer), double(buffer.sampleRate)});
    };
    QString why;
    m_stream = m_input->open(SoundInput::defaultMicrophone,
                             SoundInput::Format{SoundInput::Format::sourceRate, SoundInput::Format::sourceChannels},
                             QStringLiteral("Voice following"), std::move(sink), &why);
    if (!m_stream) {
        // No source at all is the missing microphone; any other refusal is
        // the sound server's own.
        *error = ScriptVoiceError::microphone;
        *failure = why;
        return nullptr;
    }
    // The batcher is stored only once the stream is open; after a failed start both members stay
    // null.
    m_batcher = batcher;
    m_watch.start();
    return batcher;
}

void ScriptMicrophone::stop()
{
    // The stream is stopped before the batcher is finished, so the end is not declared while
    // capture is still asked for. Clearing both pointers makes a second call do nothing.
    m_watch.stop();
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    if (m_batcher) {
        m_batcher->finish();
        m_batcher.reset();
    }
}

} // namespace pierlane
