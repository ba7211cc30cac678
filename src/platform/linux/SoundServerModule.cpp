// The entry of the sound-server module: the application loads it the first
// time the default output or the microphone is asked about
// (ModuleAudioDevices, ModuleCaptureSources), so that libpulse and what it
// brings (libsndfile and its codecs, ...) are mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseCaptureSources.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT pierlane::AudioDevices* pierlane_create_audio_devices(const QString& server,
                                                                              std::function<void()> changed)
{
    auto* devices = new pierlane::PulseAudioDevices(server);
    QObject::connect(devices, &pierlane::AudioDevices::changed, devices, std::move(changed));
    return devices;
}

extern "C" Q_DECL_EXPORT bool pierlane_capture_source_present(const QString& server, qint64 deadlineMilliseconds)
{
    return pierlane::PulseCaptureSources::present(server, std::chrono::milliseconds(deadlineMilliseconds));
}

extern "C" Q_DECL_EXPORT bool pierlane_capture_source_list(const QString& server, qint64 deadlineMilliseconds,
                                                          QList<pierlane::CaptureDevice>* sources)
{
    const auto found = pierlane::PulseCaptureSources::sources(server, std::chrono::milliseconds(deadlineMilliseconds));
    if (!found)
        return false;
    *sources = *found;
    return true;
}

static_assert(
    std::is_same_v<decltype(&pierlane_create_audio_devices), pierlane::SoundServerModule::AudioDevicesFactory>);
static_assert(
    std::is_same_v<decltype(&pierlane_capture_source_present), pierlane::SoundServerModule::CaptureSourcesRead>);
static_assert(
    std::is_same_v<decltype(&pierlane_capture_source_list), pierlane::SoundServerModule::CaptureSourceList>);
