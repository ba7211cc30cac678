#pragma once

// A voice source for the reader's tests: it records what it was asked and
// lets the test deliver events through the last session's callback, as the
// real source would on the main thread.

#include "tools/voice/ScriptVoiceProviding.h"

#include <QString>

#include <vector>

namespace pierlane {

class ScriptedVoice : public ScriptVoiceProviding {
public:
    struct Start {
        ScriptModelTier model;
        QString context;
    };

    void start(ScriptModelTier model, const QString& context, Receive receive) override
    {
        starts.push_back({model, context});
        m_receive = std::move(receive);
        // Reported before start returns, as the interface promises.
        m_receive(ScriptVoiceEvent::state(ScriptVoiceState::loading()));
    }
    void endSession(bool releaseModel) override { ends.push_back(releaseModel); }

    // Delivers an event through the callback of the last start.
    void send(const ScriptVoiceEvent& event)
    {
        if (m_receive)
            m_receive(event);
    }

    std::vector<Start> starts;
    std::vector<bool> ends;

private:
    Receive m_receive;
};

} // namespace pierlane
