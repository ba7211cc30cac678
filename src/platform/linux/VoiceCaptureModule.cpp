// The entry of the voice-capture module: the application loads it the first
// time a voice memo is recorded (ModuleAudioCapture), so that FFmpeg and the
// sound server's client library are mapped only from then on.

#include "platform/linux/PulseAudioCapture.h"

extern "C" Q_DECL_EXPORT pierlane::AudioCapture* pierlane_create_audio_capture()
{
    return new pierlane::PulseAudioCapture();
}
