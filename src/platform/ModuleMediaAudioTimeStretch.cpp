#include "platform/ModuleMediaAudioTimeStretch.h"

namespace pierlane {

ModuleMediaAudioTimeStretch::ModuleMediaAudioTimeStretch(QStringList folders)
    : m_module(QString::fromLatin1(moduleFileName), std::move(folders))
{
}

ModuleMediaAudioTimeStretch::~ModuleMediaAudioTimeStretch() = default;

std::unique_ptr<MediaAudioTimeStretcher> ModuleMediaAudioTimeStretch::create(int sampleRate, int channels, double tempo)
{
    MediaAudioTimeStretch* stretch = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stretch) {
            if (auto factory = reinterpret_cast<Factory>(m_module.resolve(factorySymbol)))
                m_stretch.reset(factory());
        }
        stretch = m_stretch.get();
    }
    return stretch ? stretch->create(sampleRate, channels, tempo) : nullptr;
}

bool ModuleMediaAudioTimeStretch::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_stretch);
}

} // namespace pierlane
