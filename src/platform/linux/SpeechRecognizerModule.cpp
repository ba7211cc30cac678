// The entry of the speech recogniser module: the application loads it the
// first time captions are generated (ModuleSpeechRecognizer), so that
// PocketSphinx and its models are mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/PocketSphinxSpeechRecognizer.h"
#include "platform/linux/PocketSphinxStreamingRecognizer.h"

extern "C" Q_DECL_EXPORT pierlane::SpeechRecognizer* pierlane_create_speech_recognizer()
{
    return new pierlane::PocketSphinxSpeechRecognizer();
}

extern "C" Q_DECL_EXPORT pierlane::StreamingSpeechRecognizer* pierlane_create_streaming_speech_recognizer()
{
    return new pierlane::PocketSphinxStreamingRecognizer();
}
