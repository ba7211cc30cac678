#pragma once

// Streaming recognition through PocketSphinx, for voice following: a
// model folder holding the US English acoustic model's files with the
// pronunciation dictionary (cmudict-en-us.dict) beside them, one decoder per
// loaded model, and the context turned into a bigram word model of its own
// words, so that the decoder listens for the script; its dictionary is
// narrowed to those words for each context. Audio of any rate is
// resampled to the model's 16 kHz (libswresample); a line ends where the
// decoder hears the speech stop. PocketSphinx's own search beams are used:
// narrower ones lose the place in a long reading.
//
// The application reaches it in the speech module
// (ModuleStreamingSpeechRecognizer); only its own tests link it directly.

#include "platform/StreamingSpeechRecognizer.h"

namespace pierlane {

class PocketSphinxStreamingRecognizer : public StreamingSpeechRecognizer {
public:
    // The pronunciation dictionary's name in a model folder.
    static inline const QString dictionaryName = QStringLiteral("cmudict-en-us.dict");

    PocketSphinxStreamingRecognizer();
    ~PocketSphinxStreamingRecognizer() override;

    // Every architecture loads the same kind of model: the folder decides.
    std::unique_ptr<StreamingSpeechModel> load(const QString& folder, Architecture architecture,
                                               QString* failure) override;

    // The bigram word model of a text in the ARPA form, over the words
    // `known` accepts (lower case): the language model the decoder is given.
    static QByteArray bigramModel(const QString& text, const std::function<bool(const QByteArray& word)>& known);

    // Whether a model this recogniser loaded has a pronunciation of `word`
    // in its decoder's dictionary, which holds the words of its context
    // alone (false for another recogniser's model).
    static bool listensFor(const StreamingSpeechModel& model, const QByteArray& word);
};

} // namespace pierlane
