/*
 * Loads streaming speech models through the backend that m_recognizer yields, using the same
 * module file as ModuleSpeechRecognizer but a different factory symbol.
 */
#include "platform/ModuleStreamingSpeechRecognizer.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleStreamingSpeechRecognizer::ModuleStreamingSpeechRecognizer(QStringList folders)
    : m_recognizer(QString::fromLatin1(SpeechRecognizerModule::fileName),
                   SpeechRecognizerModule::streamingRecognizerSymbol, std::move(folders))
{
}

ModuleStreamingSpeechRecognizer::~ModuleStreamingSpeechRecognizer() = default;

std::unique_ptr<StreamingSpeechModel> ModuleStreamingSpeechRecognizer::load(const QString& folder,
                                                                             Architecture architecture,
                                                                             QString* failure)
{
    // With a backend, `failure` is passed on as it came, null included, and the result is returned
    // untouched.
    if (StreamingSpeechRecognizer* backend = m_recognizer.get())
        return backend->load(folder, architecture, failure);
    // The message is optional, so the null result is what tells the caller that no model was
    // loaded.
    if (failure)
        *failure = QStringLiteral("No speech recogniser is available.");
    return nullptr;
}

bool ModuleStreamingSpeechRecognizer::isLoaded() const
{
    return m_recognizer.isLoaded();
}

} // namespace pierlane
