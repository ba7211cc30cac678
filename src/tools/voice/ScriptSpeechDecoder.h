#pragma once

// The one part of voice following that talks to the streaming speech
// recogniser. It loads the chosen tier's model (verifying it first), biases
// it toward the script, feeds captured audio in, asks for the transcript at
// a pace that follows the recogniser's own speed, and turns transcript
// lines into transcript and boundary events. Every few seconds of audio it
// starts a fresh stream and replays the last 1.2 seconds into it, marking
// the stream's first utterance as possibly overlapping.
//
// Not thread-safe: the voice service runs every call on its decoder
// thread, one at a time. The model stays loaded between sessions until it
// is released.

#include "tools/voice/ScriptAudioBatcher.h"
#include "tools/voice/ScriptModelTier.h"
#include "tools/voice/ScriptVoiceEvent.h"

#include "platform/StreamingSpeechRecognizer.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class ScriptModelSecurity;
class TaskCancellation;
struct ScriptModelFailure;

// What the decoder has reported of the current stream.
struct ScriptTranscriptTracking {
    std::optional<std::uint64_t> lastLine;
    QString lastText;
    std::optional<std::uint64_t> lastCompleted;
    // Seconds replayed at the stream's start; the first new line that
    // starts before it is an overlap.
    double replaySeconds = 0;

    friend bool operator==(const ScriptTranscriptTracking&, const ScriptTranscriptTracking&) = default;
};

// A decoder step's failure: one of voice following's own errors or
// another with its own sentence.
struct ScriptDecoderFailure {
    std::optional<ScriptVoiceError> error;
    QString description;
    bool cancelled = false;

    QString sentence() const { return error ? message(*error) : description; }
};

class ScriptSpeechDecoder {
public:
    // Seconds of audio replayed into a fresh stream.
    static constexpr double tailSeconds = 1.2;
    // How much text of the context biases the recogniser, and how many
    // terms at most. A recogniser without a term list takes all of the
    // context (see contextCharacters()).
    static constexpr int contextTerms = 24;

    // `uptime` is the clock the update passes are timed on (seconds).
    ScriptSpeechDecoder(StreamingSpeechRecognizer& recognizer, std::shared_ptr<const ScriptModelSecurity> security,
                        double segmentDuration, std::function<double()> uptime = {});
    ~ScriptSpeechDecoder();

    // Ready for a new session; nothing on success.
    std::optional<ScriptDecoderFailure> prepare(ScriptModelTier model, const QString& context, const QUuid& session,
                                                const TaskCancellation* cancel = nullptr);
    // Feeds one chunk; the events it produced.
    std::vector<ScriptVoiceEvent> process(const ScriptAudioChunk& chunk, ScriptDecoderFailure* failure);
    // Ends the current stream, when `session` is null or the current one.
    void endCapture(const QUuid& session = {});
    // Ends the stream and unloads the model, likewise.
    void release(const QUuid& session = {});

    // The architecture the recogniser is given for a tier.
    static StreamingSpeechRecognizer::Architecture architecture(ScriptModelTier tier);
    // The amount of audio after which a transcript update is due, given
    // the last update's duration.
    static double updateThreshold(double lastPass);

    double segmentDuration() const { return m_segmentDuration; }
    std::optional<ScriptModelTier> loadedModel() const { return m_loadedModel; }
    bool hasStream() const { return m_stream != nullptr; }
    const ScriptTranscriptTracking& tracking() const { return m_tracking; }
    const std::vector<float>& tail() const { return m_tail; }
    double tailSampleRate() const { return m_tailSampleRate; }
    double lastPass() const { return m_lastPass; }

    // How many characters of the context the recogniser is given: all of
    // it. The recogniser here turns the context into a word model of the
    // text, which follows a long reading only when it holds the whole rest
    // of the script (a cut at 2,400 characters lost the place at about
    // word 418 of 1,000 in a trial).
    static constexpr int contextCharacters = -1;

private:
    bool startStream(ScriptDecoderFailure* failure);

    StreamingSpeechRecognizer& m_recognizer;
    std::shared_ptr<const ScriptModelSecurity> m_security;
    std::function<double()> m_uptime;
    std::unique_ptr<StreamingSpeechModel> m_model;
    std::unique_ptr<StreamingSpeechStream> m_stream;
    ScriptTranscriptTracking m_tracking;
    double m_audioSinceUpdate = 0;
    double m_lastPass = 0;
    std::optional<ScriptModelTier> m_loadedModel;
    QUuid m_session;
    double m_segmentSeconds = 0;
    std::vector<float> m_tail;
    double m_tailSampleRate = 16000;
    double m_segmentDuration;
};

} // namespace pierlane
