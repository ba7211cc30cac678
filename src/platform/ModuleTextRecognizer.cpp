#include "platform/ModuleTextRecognizer.h"

#include "platform/BackendModuleEntries.h"

#include <atomic>

namespace pierlane {

namespace {

class UnavailableRequest : public TextRecognitionRequest {
public:
    TextRecognitionResult perform(QImage) override
    {
        if (m_cancelled.load())
            return TextRecognitionResult::cancelledResult();
        return TextRecognitionResult::failure(QStringLiteral("Text recognition is not available."));
    }
    void cancel() override { m_cancelled.store(true); }

private:
    std::atomic<bool> m_cancelled{false};
};

} // namespace

ModuleTextRecognizer::ModuleTextRecognizer(QStringList folders)
    : m_recognizer(QString::fromLatin1(TextRecognizerModule::fileName), TextRecognizerModule::recognizerSymbol,
                   std::move(folders))
{
    limitEngineThreads();
}

void ModuleTextRecognizer::limitEngineThreads()
{
    // Tesseract's OpenMP runtime reads its thread limit once, when the
    // module first maps it; unlimited, each page spreads over every core in
    // spinning threads and a 1080p screen takes seconds longer on a busy
    // machine. A limit the user chose is kept.
    if (qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT"))
        qputenv("OMP_THREAD_LIMIT", "1");
}

ModuleTextRecognizer::~ModuleTextRecognizer() = default;

std::shared_ptr<TextRecognitionRequest> ModuleTextRecognizer::createRequest(const TextRecognitionOptions& options)
{
    TextRecognizer* recognizer = m_recognizer.get();
    if (!recognizer)
        return std::make_shared<UnavailableRequest>();
    return recognizer->createRequest(options);
}

void ModuleTextRecognizer::prepare(const TextRecognitionOptions& options)
{
    if (TextRecognizer* recognizer = m_recognizer.get())
        recognizer->prepare(options);
}

bool ModuleTextRecognizer::isLoaded() const
{
    return m_recognizer.isLoaded();
}

} // namespace pierlane
