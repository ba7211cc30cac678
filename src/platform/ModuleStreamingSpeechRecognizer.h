#pragma once

// Voice following's streaming recogniser through the speech module
// (SpeechRecognizerModule): PocketSphinx and its library are mapped the
// first time a voice model is loaded. A module that cannot be loaded
// answers that no model loads.

#include "platform/BackendModule.h"
#include "platform/StreamingSpeechRecognizer.h"

namespace pierlane {

class ModuleStreamingSpeechRecognizer : public StreamingSpeechRecognizer {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleStreamingSpeechRecognizer(QStringList folders = {});
    ~ModuleStreamingSpeechRecognizer() override;

    std::unique_ptr<StreamingSpeechModel> load(const QString& folder, Architecture architecture,
                                               QString* failure) override;

    bool isLoaded() const;

private:
    BackendModuleObject<StreamingSpeechRecognizer> m_recognizer;
};

} // namespace pierlane
