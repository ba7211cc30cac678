/*
 * Makes stretchers through the backend that m_stretch yields, asking the holder again at each
 * call.
 */
#include "platform/ModuleMediaAudioTimeStretch.h"

namespace pierlane {

ModuleMediaAudioTimeStretch::ModuleMediaAudioTimeStretch(QStringList folders)
    : m_stretch(QString::fromLatin1(moduleFileName), factorySymbol, std::move(folders))
{
}

ModuleMediaAudioTimeStretch::~ModuleMediaAudioTimeStretch() = default;

std::unique_ptr<MediaAudioTimeStretcher> ModuleMediaAudioTimeStretch::create(int sampleRate, int channels, double tempo)
{
    MediaAudioTimeStretch* stretch = m_stretch.get();
    // The arguments pass on unchecked, so any limits on rate, channels or tempo are the backend's.
    return stretch ? stretch->create(sampleRate, channels, tempo) : nullptr;
}

bool ModuleMediaAudioTimeStretch::isLoaded() const
{
    return m_stretch.isLoaded();
}

} // namespace pierlane
