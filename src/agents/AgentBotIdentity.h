#pragma once

// Who a session's bot avatar is: the same session gets the same key, hue and
// variant on every launch, different sessions (or sub-agents) different
// ones. The key addresses the avatar cache; hue and variant drive the drawn
// bot.

#include "agents/AgentActivityModel.h"

#include <QByteArray>
#include <QString>

namespace pierlane {

struct AgentBotIdentity {
    // The hashed input: the provider's raw value, the session's `sessionID`
    // (its `id` when it has none) and its `agentID` ("main" when it has
    // none), each as its length in UTF-8 bytes in decimal, a colon and its
    // bytes, with nothing between or after.
    static QByteArray input(const AgentActivitySession& session);

    explicit AgentBotIdentity(const AgentActivitySession& session);

    // SHA-256 of the input, 64 lower-case hexadecimal characters.
    QString key;
    // The digest's second byte modulo 3.
    int variant = 0;
    // The digest's first byte over 255, 0 to 1.
    double hue = 0;

    friend bool operator==(const AgentBotIdentity&, const AgentBotIdentity&) = default;
};

} // namespace pierlane
