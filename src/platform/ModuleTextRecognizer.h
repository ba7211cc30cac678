#pragma once

// Text recognition through the Tesseract backend built as a loadable module:
// Tesseract and its trained data are mapped the first time a request is
// made, never by a process that reads no text. Without the module every
// request fails with "Text recognition is not available.". Making one sets
// OMP_THREAD_LIMIT to 1 unless it is set, so make it before other threads.

#include "platform/BackendModule.h"
#include "platform/TextRecognizer.h"

namespace pierlane {

class ModuleTextRecognizer : public TextRecognizer {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleTextRecognizer(QStringList folders = {});
    ~ModuleTextRecognizer() override;

    // Sets the engine's thread limit in the environment, unless the user set
    // one. The construction does it too; a launch that starts threads before
    // building its backends calls this first, since setting a variable while
    // another thread reads the environment can crash that thread.
    static void limitEngineThreads();

    std::shared_ptr<TextRecognitionRequest> createRequest(const TextRecognitionOptions& options) override;
    // Loads the module and has its recogniser make its engine ready.
    void prepare(const TextRecognitionOptions& options) override;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before the first request).
    bool isLoaded() const;

private:
    BackendModuleObject<TextRecognizer> m_recognizer;
};

} // namespace pierlane
