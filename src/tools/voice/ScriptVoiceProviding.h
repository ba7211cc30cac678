#pragma once

// The script reader's voice source: it follows the speaker through a text
// with a chosen voice model and reports back on the main thread.

#include "tools/voice/ScriptModelTier.h"
#include "tools/voice/ScriptVoiceEvent.h"

#include <QString>

#include <functional>

namespace pierlane {

class ScriptVoiceProviding {
public:
    using Receive = std::function<void(const ScriptVoiceEvent& event)>;

    virtual ~ScriptVoiceProviding() = default;

    // Ends any running session, reports state(loading) through `receive`
    // before it returns, then asks for the microphone, prepares the model,
    // starts capture and reports state(listening), then progress and
    // levels. On a failure the session ends with level(0) and then
    // state(failed(sentence)). `context` is the text still to be read.
    // Main thread; `receive` is called on the main thread.
    virtual void start(ScriptModelTier model, const QString& context, Receive receive) = 0;

    // Ends the current session at once; nothing of it reaches `receive`
    // afterwards. With `releaseModel` the recogniser unloads its model once
    // the session is wound down; otherwise it keeps it a while for the next
    // session.
    virtual void endSession(bool releaseModel) = 0;
};

} // namespace pierlane
