/*
 * Turns captured audio into boundary and transcript events through one loaded model and one live
 * stream at a time. prepare() must succeed before process() yields anything; without a stream,
 * process() returns no events. Each chunk goes to the stream and into a short tail buffer, and
 * once enough audio has gathered the transcript is read and compared with the tracking record, so
 * only changes are reported. After a full segment the stream is replaced and the tail replayed
 * into it. endCapture() drops the stream but keeps the model, while release() drops both.
 */
#include "tools/voice/ScriptSpeechDecoder.h"

#include "tools/voice/ScriptModelSecurity.h"

#include "foundation/TaskCancellation.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace pierlane {

namespace {

constexpr double shortestUpdate = 0.16;
constexpr double longestUpdate = 1.2;
constexpr double paceFactor = 1.15;

} // namespace

// The segment length is held to 4 to 12 seconds, well above the 1.2 second tail, so a fresh stream
// that already counts its replay is not due for replacement at once.
ScriptSpeechDecoder::ScriptSpeechDecoder(StreamingSpeechRecognizer& recognizer,
                                         std::shared_ptr<const ScriptModelSecurity> security, double segmentDuration,
                                         std::function<double()> uptime)
    : m_recognizer(recognizer), m_security(std::move(security)), m_uptime(std::move(uptime)),
      m_segmentDuration(std::clamp(segmentDuration, 4.0, 12.0))
{
    if (!m_uptime) {
        // The default clock starts on its first call. The timer is shared, so copies of the
        // function count from the same start.
        m_uptime = [timer = std::make_shared<QElapsedTimer>()] {
            if (!timer->isValid())
                timer->start();
            return double(timer->nsecsElapsed()) / 1e9;
        };
    }
}

ScriptSpeechDecoder::~ScriptSpeechDecoder() = default;

StreamingSpeechRecognizer::Architecture ScriptSpeechDecoder::architecture(ScriptModelTier tier)
{
    switch (tier) {
    case ScriptModelTier::good:
        return StreamingSpeechRecognizer::Architecture::smallest;
    case ScriptModelTier::better:
        return StreamingSpeechRecognizer::Architecture::middle;
    case ScriptModelTier::best:
        return StreamingSpeechRecognizer::Architecture::largest;
    }
    return StreamingSpeechRecognizer::Architecture::middle;
}

// After a pass of 0.5 s the next waits for 0.575 s of audio, so passes do not pile up. A pass of
// 0.1 s gives 0.115, raised to 0.16; one of 2 s gives 2.3, cut to 1.2.
double ScriptSpeechDecoder::updateThreshold(double lastPass)
{
    return std::clamp(paceFactor * lastPass, shortestUpdate, longestUpdate);
}

std::optional<ScriptDecoderFailure> ScriptSpeechDecoder::prepare(ScriptModelTier model, const QString& context,
                                                                 const QUuid& session, const TaskCancellation* cancel)
{
    if (cancel && cancel->isCancelled())
        return ScriptDecoderFailure{std::nullopt, {}, true};
    m_session = session;
    if (!m_security->isPresent(model))
        return ScriptDecoderFailure{ScriptVoiceError::modelMissing, {}, false};
    // The old stream goes before its model may be replaced below.
    m_stream.reset();
    if (!m_model || m_loadedModel != model) {
        if (const std::optional<ScriptModelFailure> failure = m_security->verifyInstalled(model, cancel))
            return ScriptDecoderFailure{std::nullopt, failure->description, failure->cancelled};
        // The old model is freed before the new one loads, and the tier is cleared with it, so a
        // failed load leaves none recorded and the next prepare() tries again.
        m_model.reset();
        m_loadedModel.reset();
        QString why;
        m_model = m_recognizer.load(*ScriptModelTiers::directory(model), architecture(model), &why);
        if (!m_model)
            return ScriptDecoderFailure{std::nullopt, why, false};
        m_loadedModel = model;
    }
    QString why;
    const QString bias = contextCharacters < 0 ? context : context.left(contextCharacters);
    if (!m_model->setContext(bias, contextTerms, &why))
        return ScriptDecoderFailure{std::nullopt, why, false};
    m_tracking = {};
    m_audioSinceUpdate = 0;
    m_lastPass = 0;
    m_segmentSeconds = 0;
    m_tail.clear();
    ScriptDecoderFailure failure;
    if (!startStream(&failure))
        return failure;
    return std::nullopt;
}

bool ScriptSpeechDecoder::startStream(ScriptDecoderFailure* failure)
{
    QString why;
    m_stream = m_model->createStream(&why);
    if (!m_stream) {
        *failure = ScriptDecoderFailure{std::nullopt, why, false};
        return false;
    }
    return true;
}

std::vector<ScriptVoiceEvent> ScriptSpeechDecoder::process(const ScriptAudioChunk& chunk,
                                                           ScriptDecoderFailure* failure)
{
    std::vector<ScriptVoiceEvent> events;
    if (!m_stream)
        return events;
    const double rate = chunk.sampleRate;
    // Written as a negation so that NaN is refused too; the upper bound keeps the conversion to
    // int defined.
    if (!(rate > 0) || rate > double(std::numeric_limits<int>::max()))
        return events;
    QString why;
    if (!m_stream->addAudio(chunk.samples.data(), chunk.samples.size(), int(rate), &why)) {
        *failure = ScriptDecoderFailure{std::nullopt, why, false};
        return events;
    }
    const double seconds = chunk.duration();
    m_audioSinceUpdate += seconds;
    m_segmentSeconds += seconds;

    // Samples of two rates cannot share one buffer, so a rate change restarts the tail.
    if (rate != m_tailSampleRate) {
        m_tail.clear();
        m_tailSampleRate = rate;
    }
    m_tail.insert(m_tail.end(), chunk.samples.begin(), chunk.samples.end());
    // At 16000 Hz this keeps the newest 19200 samples.
    const std::size_t keep = std::size_t(rate * tailSeconds);
    if (m_tail.size() > keep)
        m_tail.erase(m_tail.begin(), m_tail.begin() + std::ptrdiff_t(m_tail.size() - keep));

    if (m_audioSinceUpdate < updateThreshold(m_lastPass))
        return events;
    m_audioSinceUpdate = 0;
    const double began = m_uptime();
    const std::optional<std::vector<StreamingTranscriptLine>> lines = m_stream->transcript(&why);
    m_lastPass = m_uptime() - began;
    if (!lines) {
        *failure = ScriptDecoderFailure{std::nullopt, why, false};
        return events;
    }

    for (const StreamingTranscriptLine& line : *lines) {
        // Lines up to the last completed id are finished and are not reported again; this relies
        // on ids that rise within a stream.
        if (m_tracking.lastCompleted && *m_tracking.lastCompleted >= line.id)
            continue;
        if (!m_tracking.lastLine || *m_tracking.lastLine != line.id) {
            // With 1.2 s replayed, a first line starting at 0.4 s may repeat heard words and gives
            // an overlap boundary; one starting at 1.5 s gives a plain one. The replay length is
            // then zeroed, so later lines are plain.
            events.push_back(m_tracking.replaySeconds > double(line.start) ? ScriptVoiceEvent::overlapBoundary()
                                                                           : ScriptVoiceEvent::boundary());
            m_tracking.replaySeconds = 0;
            m_tracking.lastLine = line.id;
            m_tracking.lastText.clear();
        }
        if (line.text != m_tracking.lastText) {
            events.push_back(ScriptVoiceEvent::transcript(line.text));
            m_tracking.lastText = line.text;
        }
        if (line.complete)
            m_tracking.lastCompleted = line.id;
    }

    // Reached only after a transcript pass, so the old stream's text is reported before the stream
    // is dropped. A failure here still returns the events gathered so far.
    if (m_segmentSeconds >= m_segmentDuration && m_model) {
        m_stream.reset();
        if (!startStream(failure))
            return events;
        if (!m_tail.empty() && !m_stream->addAudio(m_tail.data(), m_tail.size(), int(m_tailSampleRate), &why)) {
            m_stream.reset();
            *failure = ScriptDecoderFailure{std::nullopt, why, false};
            return events;
        }
        const double tailDuration = double(m_tail.size()) / m_tailSampleRate;
        m_segmentSeconds = tailDuration;
        // Line ids of the old stream must not filter out those of the new one.
        m_tracking = {};
        m_tracking.replaySeconds = tailDuration;
        m_audioSinceUpdate = 0;
    }
    return events;
}

void ScriptSpeechDecoder::endCapture(const QUuid& session)
{
    if (!session.isNull() && session != m_session)
        return;
    m_stream.reset();
    m_tail.clear();
    m_tracking = {};
    m_segmentSeconds = 0;
    m_audioSinceUpdate = 0;
    m_lastPass = 0;
}

void ScriptSpeechDecoder::release(const QUuid& session)
{
    // A null id matches whichever session is current; a late call for an earlier session does
    // nothing.
    if (!session.isNull() && session != m_session)
        return;
    endCapture();
    m_model.reset();
    m_loadedModel.reset();
    m_session = QUuid();
}

} // namespace pierlane
