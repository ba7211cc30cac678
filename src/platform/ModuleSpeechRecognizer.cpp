/*
 * Passes speech recognition calls to the backend that m_recognizer yields. Without one, each
 * operation still gives a definite answer: not available, not authorized, or a result carrying an
 * error. Callbacks on that path run inside the call itself.
 */
#include "platform/ModuleSpeechRecognizer.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

namespace {

// What a missing module's tasks are: finished before they start.
class NoTask : public SpeechRecognitionTask {
public:
    // Nothing is left to stop: the handler has already had its result when this task is returned.
    void cancel() override {}
};

} // namespace

ModuleSpeechRecognizer::ModuleSpeechRecognizer(QStringList folders)
    : m_recognizer(QString::fromLatin1(SpeechRecognizerModule::fileName), SpeechRecognizerModule::recognizerSymbol,
                   std::move(folders))
{
}

ModuleSpeechRecognizer::~ModuleSpeechRecognizer() = default;

bool ModuleSpeechRecognizer::isAvailable(const QString& localeIdentifier)
{
    SpeechRecognizer* backend = m_recognizer.get();
    return backend && backend->isAvailable(localeIdentifier);
}

void ModuleSpeechRecognizer::requestAuthorization(std::function<void(bool authorized)> answer)
{
    // Without a backend, `answer` runs before this method returns, so callers must not hold a lock
    // it needs.
    if (SpeechRecognizer* backend = m_recognizer.get())
        backend->requestAuthorization(std::move(answer));
    else
        answer(false);
}

std::unique_ptr<SpeechRecognitionTask> ModuleSpeechRecognizer::recognitionTask(const QString& path,
    const QString& localeIdentifier, Handler handler)
{
    if (SpeechRecognizer* backend = m_recognizer.get())
        return backend->recognitionTask(path, localeIdentifier, std::move(handler));
    // The handler runs before the caller has the task, so it must not rely on a stored one.
    handler(SpeechRecognitionResult{std::nullopt, false, QStringLiteral("No speech recogniser is available.")});
    return std::make_unique<NoTask>();
}

bool ModuleSpeechRecognizer::isLoaded() const
{
    return m_recognizer.isLoaded();
}

} // namespace pierlane
