#include "platform/ModuleTextRecognizer.h"

#include "platform/BackendModuleEntries.h"

#include <atomic>

namespace pierlane {

namespace {

class UnavailableRequest : public TextRecognitionRequest {
public:
    TextRecognitionResult perform(const QImage&) override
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
    : m_module(QString::fromLatin1(TextRecognizerModule::fileName), std::move(folders))
{
}

ModuleTextRecognizer::~ModuleTextRecognizer() = default;

std::shared_ptr<TextRecognitionRequest> ModuleTextRecognizer::createRequest(const TextRecognitionOptions& options)
{
    TextRecognizer* recognizer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_tried) {
            m_tried = true;
            if (auto factory = reinterpret_cast<TextRecognizerModule::RecognizerFactory>(
                    m_module.resolve(TextRecognizerModule::recognizerSymbol)))
                m_recognizer.reset(factory());
        }
        recognizer = m_recognizer.get();
    }
    if (!recognizer)
        return std::make_shared<UnavailableRequest>();
    return recognizer->createRequest(options);
}

bool ModuleTextRecognizer::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_recognizer);
}

} // namespace pierlane
