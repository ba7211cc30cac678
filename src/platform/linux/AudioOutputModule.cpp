// The preview's sound output in the voice-capture module, beside the live
// sound streams: the application loads it the first time the preview plays
// (ModuleAudioOutput).

#include "platform/linux/PulseAudioOutput.h"

extern "C" Q_DECL_EXPORT pierlane::AudioOutput* pierlane_create_audio_output()
{
    return new pierlane::PulseAudioOutput();
}
