#include "platform/ModuleSpeechRecognizer.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

namespace {

// What a missing module's tasks are: finished before they start.
class NoTask : public SpeechRecognitionTask {
public:
    void cancel() override {}
};

} // namespace

ModuleSpeechRecognizer::ModuleSpeechRecognizer(QStringList folders)
    : m_module(QString::fromLatin1(SpeechRecognizerModule::fileName), std::move(folders))
{
}

ModuleSpeechRecognizer::~ModuleSpeechRecognizer() = default;

SpeechRecognizer* ModuleSpeechRecognizer::recognizer()
{
    std::lock_guard lock(m_mutex);
    if (!m_recognizer) {
        if (auto factory = reinterpret_cast<SpeechRecognizerModule::RecognizerFactory>(
                m_module.resolve(SpeechRecognizerModule::recognizerSymbol)))
            m_recognizer.reset(factory());
    }
    return m_recognizer.get();
}

bool ModuleSpeechRecognizer::isAvailable(const QString& localeIdentifier)
{
    SpeechRecognizer* backend = recognizer();
    return backend && backend->isAvailable(localeIdentifier);
}

void ModuleSpeechRecognizer::requestAuthorization(std::function<void(bool authorized)> answer)
{
    if (SpeechRecognizer* backend = recognizer())
        backend->requestAuthorization(std::move(answer));
    else
        answer(false);
}

std::unique_ptr<SpeechRecognitionTask> ModuleSpeechRecognizer::recognitionTask(const QString& path,
    const QString& localeIdentifier, Handler handler)
{
    if (SpeechRecognizer* backend = recognizer())
        return backend->recognitionTask(path, localeIdentifier, std::move(handler));
    handler(SpeechRecognitionResult{std::nullopt, false, QStringLiteral("No speech recogniser is available.")});
    return std::make_unique<NoTask>();
}

bool ModuleSpeechRecognizer::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_recognizer);
}

} // namespace pierlane
