#pragma once

// Captions from the speech of an edit, made entirely on this machine: the
// run checks that the recording is short enough and has sound, that the
// recogniser knows the language here and that speech recognition is
// allowed, writes the sound into a private temporary folder, has the
// recogniser transcribe it and groups the words into captions. A watchdog
// bounds the run from the permission question on, and the caller may cancel
// at any time: whatever still runs is cancelled and the folder removed.
//
// The editor is the caller: it runs one generation at a time, shows the
// message of every error but the cancellation (RecordingCancelledException)
// unchanged, and keeps its captions when the run fails.
//
// Threads: generate() and its completion run on the calling thread, whose
// event loop must run; no wait blocks it. The platform's callbacks arrive on
// threads of their own and only finish completions.

#include "platform/MediaAsset.h"
#include "platform/MediaAssetReader.h"
#include "platform/SpeechRecognizer.h"
#include "recorder/render/RecorderCaption.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace pierlane {

class RecorderCaptionService {
public:
    // One recognised word: its text with any punctuation attached, and
    // where it lies in the sound, in seconds.
    struct CaptionWord {
        QString text;
        double start = 0;
        double duration = 0;

        friend bool operator==(const CaptionWord&, const CaptionWord&) = default;
    };

    // The longest recording captioned, in seconds (inclusive).
    static constexpr double longestRecording = 600;
    // The largest sound file handed to the recogniser (an empty one is
    // refused too).
    static constexpr qint64 largestAudioFile = 67108864;
    // Prefix of the run's temporary folder, followed by a fresh upper-case
    // UUID.
    static inline const QString folderPrefix = QStringLiteral("pierlane-captions-");
    // The sound file in that folder.
    static inline const QString audioFileName = QStringLiteral("audio.wav");
    // The most captions one run makes.
    static constexpr int mostCaptions = 1000;

    // How a run ends: the captions (never empty, passing the list rule), or
    // the error: RecorderCaptionException, RecordingCancelledException for
    // the caller's cancellation, MediaAssetError or std::system_error from
    // the platform unchanged.
    using Completion = std::function<void(std::vector<RecorderCaption> captions, std::exception_ptr error)>;

    // A running generation. cancel() ends it with the cancellation error
    // (through its completion, later on the caller's thread); destroying it
    // cancels it without calling the completion.
    class Generation {
    public:
        virtual ~Generation() = default;
        virtual void cancel() = 0;
    };

    // `usageDescription`: the application's sentence on why it recognises
    // speech, which must not be empty for a run to start.
    // `temporaryDirectory`: where the run's private folder is made (the
    // user's temporary directory in the application).
    // `timeoutFor`: the watchdog's time-out for a duration (timeout() when
    // not given; tests shorten it).
    RecorderCaptionService(MediaAssetReader& reader, SpeechRecognizer& recognizer, QString usageDescription,
                           QString temporaryDirectory, std::function<double(double duration)> timeoutFor = {});

    // Starts captioning `asset` (a file asset of `reader`, or a composition
    // over them) in the language `localeIdentifier`; `done` is called once,
    // on this thread, unless the generation is destroyed first.
    std::unique_ptr<Generation> generate(std::shared_ptr<const MediaAsset> asset, const QString& localeIdentifier,
                                         Completion done);

    // The watchdog's time-out for a recording of `duration` seconds: the
    // duration, but at least 30 and at most 180 seconds.
    static double timeout(double duration);

    // The words in captions: a new caption after a pause of more than 0.8
    // seconds from the latest end so far, after 3.5 seconds of caption, or
    // when the text would pass 64 characters (the joining space not
    // counted); a word ending in ".", "!" or "?" closes its caption. Words
    // count at least 0.15 seconds long; words that start at or after
    // `duration`, or with times that are not finite, are skipped, and no
    // caption ends after it. At most 1,000 captions, each with a fresh id.
    static std::vector<RecorderCaption> group(const std::vector<CaptionWord>& words, double duration);

private:
    MediaAssetReader& m_reader;
    SpeechRecognizer& m_recognizer;
    QString m_usageDescription;
    QString m_temporaryDirectory;
    std::function<double(double duration)> m_timeoutFor;
};

} // namespace pierlane
