/*
 * Opens sound streams through the input that m_input yields, or returns null with an optional
 * message.
 */
#include "platform/ModuleSoundInput.h"

namespace pierlane {

ModuleSoundInput::ModuleSoundInput(QStringList folders)
    : m_input(QString::fromLatin1(moduleFileName), factorySymbol, std::move(folders))
{
}

ModuleSoundInput::~ModuleSoundInput() = default;

std::unique_ptr<SoundInputStream> ModuleSoundInput::open(const QString& source, const Format& format,
                                                         const QString& streamName, Sink sink, QString* failure)
{
    SoundInput* input = m_input.get();
    // An empty `source` is shown as “default microphone” in the message, so its quotes are never
    // empty; `sink` is not called on this path.
    if (!input) {
        // Without the module this process hears nothing.
        if (failure)
            *failure = QStringLiteral("The sound input “%1” could not be opened: the sound support is not installed.")
                           .arg(source.isEmpty() ? QStringLiteral("default microphone") : source);
        return nullptr;
    }
    // `source` goes on unchanged, even when empty: the substitute name is for the message only.
    return input->open(source, format, streamName, std::move(sink), failure);
}

bool ModuleSoundInput::isLoaded() const
{
    return m_input.isLoaded();
}

} // namespace pierlane
