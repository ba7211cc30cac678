#pragma once

// Speech recognition through PocketSphinx with its US English model: the
// application reaches it as a module (ModuleSpeechRecognizer); only its own
// tests link it directly.
//
// PocketSphinx's default search over a whole recording runs at about half
// of real time, which would miss a ten-minute recording's three-minute
// time-out. Here the search's beams are narrower (about half the work for
// nearly the same words), and the audio is cut at its pauses into pieces of
// at most 20 seconds that several decoders work through side by side. Each
// piece is its own utterance, so a long recording never builds one huge
// lattice.

#include "platform/SpeechRecognizer.h"

#include <QString>

#include <memory>

namespace pierlane {

class PocketSphinxSpeechRecognizer : public SpeechRecognizer {
public:
    struct Settings {
        // The acoustic model folder, the pronunciation dictionary and the
        // language model.
        QString acousticModel = QStringLiteral("/usr/share/pocketsphinx/model/en-us/en-us");
        QString dictionary = QStringLiteral("/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict");
        QString languageModel = QStringLiteral("/usr/share/pocketsphinx/model/en-us/en-us.lm.bin");
        // Decoders working at once (each holds its own copy of the models).
        int decoders = 3;
        // The narrower beams; off: PocketSphinx's own defaults.
        bool fastSearch = true;
    };

    PocketSphinxSpeechRecognizer();
    explicit PocketSphinxSpeechRecognizer(Settings settings);
    ~PocketSphinxSpeechRecognizer() override;

    // US English ("en-US", "en_US", any case) while the model files are
    // there; every other language is not.
    bool isAvailable(const QString& localeIdentifier) override;
    // Recognition never leaves the machine and the system asks nobody:
    // answers true at once.
    void requestAuthorization(std::function<void(bool authorized)> answer) override;
    // Recognises on threads of its own; the handler is called on one of
    // them. A file that is not 16 kHz mono 16-bit PCM WAVE, or models that
    // do not load, end in an error.
    std::unique_ptr<SpeechRecognitionTask> recognitionTask(const QString& path, const QString& localeIdentifier,
                                                           Handler handler) override;

private:
    Settings m_settings;
};

} // namespace pierlane
