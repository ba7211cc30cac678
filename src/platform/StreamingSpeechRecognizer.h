#pragma once

// An on-device speech recogniser that follows live audio: a model loaded
// from a folder, biased toward a text, and streams that take audio in
// pieces and answer, when asked, with their transcript so far as lines in
// order. The application's backend is PocketSphinx in the speech module
// (ModuleStreamingSpeechRecognizer); tests use a scripted one.
//
// Threads: a model and its streams are used from one thread at a time,
// which need not be the thread that loaded the model.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

// One line of a stream's transcript.
struct StreamingTranscriptLine {
    QString text;
    // Seconds since the stream began (audio fed into it, replays included).
    float start = 0;
    // Unique within the stream; later lines have larger ones.
    std::uint64_t id = 0;
    // The recogniser will not change the line any more.
    bool complete = false;

    friend bool operator==(const StreamingTranscriptLine&, const StreamingTranscriptLine&) = default;
};

class StreamingSpeechStream {
public:
    virtual ~StreamingSpeechStream() = default;

    // Mono samples at `sampleRate`, any rate. False, with one sentence in
    // `failure`, when the audio cannot be taken.
    virtual bool addAudio(const float* samples, std::size_t count, int sampleRate, QString* failure) = 0;
    // The whole transcript so far; lines reported before may come again.
    // Nothing, with a sentence in `failure`, when it cannot be read.
    virtual std::optional<std::vector<StreamingTranscriptLine>> transcript(QString* failure) = 0;
};

class StreamingSpeechModel {
public:
    virtual ~StreamingSpeechModel() = default;

    // Biases recognition toward the words of `text`; `maximumTerms` is the
    // most terms a recogniser with a term list takes (others may ignore it).
    virtual bool setContext(const QString& text, int maximumTerms, QString* failure) = 0;
    // A new stream, started.
    virtual std::unique_ptr<StreamingSpeechStream> createStream(QString* failure) = 0;
};

class StreamingSpeechRecognizer {
public:
    // The sizes of model a recogniser may offer, smallest first.
    enum class Architecture { smallest, middle, largest };

    virtual ~StreamingSpeechRecognizer() = default;

    // Loads the model in `folder`. Null, with one sentence in `failure`,
    // when it does not load.
    virtual std::unique_ptr<StreamingSpeechModel> load(const QString& folder, Architecture architecture,
                                                       QString* failure) = 0;
};

} // namespace pierlane
