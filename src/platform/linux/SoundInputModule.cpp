// The live sound streams' entry in the voice-capture module: the application
// loads the module the first time a take opens a microphone or the
// computer's sound (ModuleSoundInput), so that the sound server's client
// library is mapped only from then on.

#include "platform/linux/PulseSoundInput.h"

extern "C" Q_DECL_EXPORT pierlane::SoundInput* pierlane_create_sound_input()
{
    return new pierlane::PulseSoundInput();
}
