#include "platform/ModuleAudioDevices.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleAudioDevices::ModuleAudioDevices(QString server, QStringList folders, QObject* parent)
    : AudioDevices(parent)
    , m_server(std::move(server))
    , m_module(QString::fromLatin1(SoundServerModule::fileName), std::move(folders))
{
}

ModuleAudioDevices::~ModuleAudioDevices() = default;

AudioOutputReading ModuleAudioDevices::defaultOutput() const
{
    if (m_devices)
        return m_devices->defaultOutput();
    loadSoon();
    return {};
}

bool ModuleAudioDevices::ready() const
{
    if (m_devices)
        return m_devices->ready();
    loadSoon();
    // Once the module is known to be missing, no answer will ever come.
    return m_tried;
}

bool ModuleAudioDevices::setVolume(quint32 device, int element, double level)
{
    if (m_devices)
        return m_devices->setVolume(device, element, level);
    loadSoon();
    return false;
}

bool ModuleAudioDevices::setMuted(quint32 device, bool muted)
{
    if (m_devices)
        return m_devices->setMuted(device, muted);
    loadSoon();
    return false;
}

void ModuleAudioDevices::load()
{
    m_loadPending = false;
    if (m_tried)
        return;
    m_tried = true;
    if (auto factory = reinterpret_cast<SoundServerModule::AudioDevicesFactory>(
            m_module.resolve(SoundServerModule::audioDevicesSymbol))) {
        m_devices.reset(factory(m_server, [this] { emit changed(); }));
    }
    // Without a backend the reading is final now: no output.
    if (!m_devices)
        emit changed();
}

void ModuleAudioDevices::loadSoon() const
{
    if (m_tried || m_loadPending)
        return;
    m_loadPending = true;
    // The interface's reads are const; loading changes only what they answer
    // from.
    QMetaObject::invokeMethod(const_cast<ModuleAudioDevices*>(this), &ModuleAudioDevices::load, Qt::QueuedConnection);
}

} // namespace pierlane
