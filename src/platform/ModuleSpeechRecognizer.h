#pragma once

// Speech recognition through the recogniser built as a loadable module
// (SpeechRecognizerModule): PocketSphinx and its models are mapped the first
// time captions are generated, never by a process that generates none. A
// module that cannot be loaded answers like a recogniser that knows no
// language.

#include "platform/BackendModule.h"
#include "platform/SpeechRecognizer.h"

namespace pierlane {

class ModuleSpeechRecognizer : public SpeechRecognizer {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleSpeechRecognizer(QStringList folders = {});
    ~ModuleSpeechRecognizer() override;

    bool isAvailable(const QString& localeIdentifier) override;
    void requestAuthorization(std::function<void(bool authorized)> answer) override;
    std::unique_ptr<SpeechRecognitionTask> recognitionTask(const QString& path, const QString& localeIdentifier,
                                                           Handler handler) override;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before captions are generated).
    bool isLoaded() const;

private:
    BackendModuleObject<SpeechRecognizer> m_recognizer;
};

} // namespace pierlane
