/*
 * Two reads of the sound server, each resolving its own function from one module: the call
 * operator answers yes or no, sources() fills a list. Module and flag sit in a shared State, so a
 * load through one copy shows in isLoaded() of the others.
 */
#include "platform/ModuleCaptureSources.h"

#include "platform/BackendModule.h"
#include "platform/BackendModuleEntries.h"

#include <atomic>

namespace pierlane {

struct ModuleCaptureSources::State {
    explicit State(QStringList folders)
        : module(QString::fromLatin1(SoundServerModule::fileName), std::move(folders))
    {
    }

    BackendModule module;
    std::atomic<bool> loaded = false;
};

ModuleCaptureSources::ModuleCaptureSources(QStringList folders)
    : m_state(std::make_shared<State>(std::move(folders)))
{
}

bool ModuleCaptureSources::operator()(const QString& server, std::chrono::milliseconds deadline) const
{
    const auto read = reinterpret_cast<SoundServerModule::CaptureSourcesRead>(
        m_state->module.resolve(SoundServerModule::captureSourcesSymbol));
    if (!read)
        return false;
    // Records that the function was found, whatever the server then answers. The deadline crosses
    // as a plain count of milliseconds: 2 s arrives as 2000.
    m_state->loaded = true;
    return read(server, deadline.count());
}

QList<CaptureDevice> ModuleCaptureSources::sources(const QString& server, std::chrono::milliseconds deadline) const
{
    const auto list = reinterpret_cast<SoundServerModule::CaptureSourceList>(
        m_state->module.resolve(SoundServerModule::captureSourceListSymbol));
    if (!list)
        return {};
    m_state->loaded = true;
    QList<CaptureDevice> found;
    // A read that fails yields an empty list, even if entries were already added to `found`.
    if (!list(server, deadline.count(), &found))
        return {};
    return found;
}

bool ModuleCaptureSources::isLoaded() const
{
    return m_state->loaded;
}

} // namespace pierlane
