#pragma once

// A scripted streaming recogniser for tests: each stream answers its
// transcript from a script of the audio it was fed (seconds in, lines out),
// every update taking the time the test sets on the test's clock. It keeps
// what was loaded, the contexts set and the audio each stream took.

#include "platform/StreamingSpeechRecognizer.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <mutex>

namespace pierlane {

class MemoryStreamingSpeechRecognizer : public StreamingSpeechRecognizer {
public:
    // The transcript of a stream that has taken `seconds` of audio, the
    // stream's number (0 for the first created) given too.
    using Script = std::function<std::vector<StreamingTranscriptLine>(int stream, double seconds)>;

    struct Fed {
        int stream = 0;
        std::size_t samples = 0;
        int sampleRate = 0;
    };

    void setScript(Script script);
    // Every transcript update advances `clock` by `seconds` (the time the
    // update takes); the clock is the decoder's uptime in tests.
    void setUpdateCost(double* clock, double seconds);
    void setLoadFailure(const QString& failure);
    void setAudioFailure(const QString& failure);

    std::unique_ptr<StreamingSpeechModel> load(const QString& folder, Architecture architecture,
                                               QString* failure) override;

    int loads() const;
    QStringList folders() const;
    QList<Architecture> architectures() const;
    QStringList contexts() const;
    int streams() const;
    int updates() const;
    QList<Fed> fed() const;
    // Live models (loaded and not yet dropped).
    int liveModels() const;

private:
    friend class MemoryStreamingSpeechModel;
    friend class MemoryStreamingSpeechStream;

    mutable std::mutex m_mutex;
    Script m_script;
    double* m_clock = nullptr;
    double m_updateCost = 0;
    QString m_loadFailure;
    QString m_audioFailure;
    int m_loads = 0;
    QStringList m_folders;
    QList<Architecture> m_architectures;
    QStringList m_contexts;
    int m_streams = 0;
    int m_updates = 0;
    QList<Fed> m_fed;
    int m_liveModels = 0;
};

} // namespace pierlane
