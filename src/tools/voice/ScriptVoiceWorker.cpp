/*
 * Turns the chunks a batcher supplies into events for one session, at most one batch per chunk,
 * with the text position and the level clock living as locals of run(). Transcripts and utterance
 * boundaries are used up by the alignment here, while other events pass through unchanged. Each
 * return from the loop calls finish() on the batcher first.
 */
#include "tools/voice/ScriptVoiceWorker.h"

#include "tools/voice/ScriptSpeechAlignment.h"

#include "foundation/TaskCancellation.h"

#include <cmath>

namespace pierlane::ScriptVoiceWorker {

float level(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0;
    double sum = 0;
    for (float sample : samples)
        sum += double(sample) * double(sample);
    // An even amplitude of 0.05 gives 0.4; from 0.125 upwards the result stays at 1.
    return float(std::min(1.0, std::sqrt(sum / double(samples.size())) * 8.0));
}

std::optional<ScriptDecoderFailure> run(ScriptAudioBatcher& batcher, const QString& context, const Decode& decode,
                                        const Deliver& deliver, const TaskCancellation& cancel)
{
    const ScriptDecoderFailure cancelled{std::nullopt, {}, true};
    ScriptSpeechAlignment alignment{ScriptDocument(context)};
    double levelClock = 0;
    for (;;) {
        const ScriptAudioBatcher::Wake wake = batcher.next();
        if (wake.ended) {
            batcher.finish();
            if (wake.error)
                return ScriptDecoderFailure{wake.error, {}, false};
            return std::nullopt;
        }
        if (cancel.isCancelled()) {
            batcher.finish();
            return cancelled;
        }
        for (const ScriptAudioChunk& chunk : batcher.drain()) {
            ScriptDecoderFailure failure;
            const std::vector<ScriptVoiceEvent> events = decode(chunk, &failure);
            // One filled field is enough to count as failure, and events decoded along with it are
            // dropped.
            if (failure.error || !failure.description.isEmpty() || failure.cancelled) {
                batcher.finish();
                return failure;
            }
            std::vector<ScriptVoiceEvent> outgoing;
            for (const ScriptVoiceEvent& event : events) {
                switch (event.kind()) {
                case ScriptVoiceEvent::Case::transcript: {
                    const int before = alignment.position;
                    const int after = alignment.consume(event.text());
                    // A transcript that leaves the position at 12 reports nothing; one that moves
                    // it to 15 reports 15.
                    if (after != before)
                        outgoing.push_back(ScriptVoiceEvent::progress(after));
                    break;
                }
                case ScriptVoiceEvent::Case::boundary:
                    alignment.beginUtterance();
                    break;
                case ScriptVoiceEvent::Case::overlapBoundary:
                    alignment.beginOverlappingUtterance();
                    break;
                default:
                    outgoing.push_back(event);
                    break;
                }
            }
            levelClock += chunk.duration();
            // With chunks of 0.04 s the clock reads 0.04, 0.08, 0.12, so the third chunk's own
            // samples give the level. The clock restarts at 0 and the surplus is not carried over.
            if (levelClock >= levelInterval) {
                outgoing.push_back(ScriptVoiceEvent::level(level(chunk.samples)));
                levelClock = 0;
            }
            // Tested again after decoding, so that a chunk finished after the cancel is not
            // delivered.
            if (cancel.isCancelled()) {
                batcher.finish();
                return cancelled;
            }
            if (!outgoing.empty())
                deliver(std::move(outgoing));
        }
    }
}

} // namespace pierlane::ScriptVoiceWorker
