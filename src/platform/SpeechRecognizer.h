#pragma once

// Speech recognition on this machine, for the editor's generated captions:
// a file of speech in, the final words with their times out. Nothing leaves
// the machine and no partial results are reported. The application's
// backend is PocketSphinx in a module of its own (ModuleSpeechRecognizer);
// tests use MemorySpeechRecognizer.
//
// The audio file is a RIFF WAVE file of 16-bit signed little-endian PCM,
// one channel at 16,000 Hz: what the recognisers here take without decoding
// anything themselves.
//
// Threads: isAvailable() and requestAuthorization() may be called from any
// thread; a recognition task's handler and an authorization answer arrive on
// threads of the backend's choosing, and the caller passes them on itself.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

// One recognised word: its text with any punctuation the recogniser
// attached, and where it lies in the audio, in seconds.
struct SpeechWord {
    QString text;
    double start = 0;
    double duration = 0;

    friend bool operator==(const SpeechWord&, const SpeechWord&) = default;
};

// What a recognition task's handler is given: a result (final or not), an
// error, or both.
struct SpeechRecognitionResult {
    // The recogniser's best transcription, when it has one.
    std::optional<std::vector<SpeechWord>> words;
    // The transcription is the final one.
    bool isFinal = false;
    // Why recognition failed; empty when it did not.
    QString error;

    friend bool operator==(const SpeechRecognitionResult&, const SpeechRecognitionResult&) = default;
};

// A running recognition, which the caller may cancel at any time and from
// any thread; cancelling a finished task does nothing. A cancelled task
// calls its handler no more once cancel() has returned. Destroying the task
// cancels it.
class SpeechRecognitionTask {
public:
    virtual ~SpeechRecognitionTask() = default;
    virtual void cancel() = 0;
};

class SpeechRecognizer {
public:
    using Handler = std::function<void(const SpeechRecognitionResult&)>;

    virtual ~SpeechRecognizer() = default;

    // Whether speech in the language `localeIdentifier` (such as "en-US" or
    // "en_US") can be recognised on this machine now.
    virtual bool isAvailable(const QString& localeIdentifier) = 0;

    // Asks whether the user allows speech recognition; `answer` is called
    // once, on any thread.
    virtual void requestAuthorization(std::function<void(bool authorized)> answer) = 0;

    // Starts recognising the audio file at `path` (see above) in the
    // language `localeIdentifier`. `handler` is called on any thread, once
    // with the final result or an error, unless the task is cancelled first.
    virtual std::unique_ptr<SpeechRecognitionTask> recognitionTask(const QString& path,
        const QString& localeIdentifier, Handler handler) = 0;
};

} // namespace pierlane
