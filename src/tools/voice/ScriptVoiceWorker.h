#pragma once

// The decoding loop of one voice session: it waits for captured audio,
// drains it, has the decoder recognise each chunk, aligns the transcripts
// with the session's text and computes the microphone level, handing the
// resulting events (reading progress and levels) to `deliver`. It blocks its
// thread until the batcher ends (normally: no failure) or fails.

#include "tools/voice/ScriptAudioBatcher.h"
#include "tools/voice/ScriptSpeechDecoder.h"
#include "tools/voice/ScriptVoiceEvent.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class TaskCancellation;

namespace ScriptVoiceWorker {

using Decode = std::function<std::vector<ScriptVoiceEvent>(const ScriptAudioChunk& chunk, ScriptDecoderFailure* failure)>;
using Deliver = std::function<void(std::vector<ScriptVoiceEvent> events)>;

// A level is reported at most once per this much audio, in seconds.
inline constexpr double levelInterval = 0.1;

// The meter's level of a chunk: its root mean square times 8, at most 1.
float level(const std::vector<float>& samples);

std::optional<ScriptDecoderFailure> run(ScriptAudioBatcher& batcher, const QString& context, const Decode& decode,
                                        const Deliver& deliver, const TaskCancellation& cancel);

} // namespace ScriptVoiceWorker

} // namespace pierlane
