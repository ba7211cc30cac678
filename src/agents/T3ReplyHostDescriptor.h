#pragma once

// The local agent host's description of itself, from its environment
// document at "/.well-known/t3/environment": which environment answers at the
// address, and whether it speaks the reply protocol.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pierlane {

struct T3ReplyHostDescriptor {
    struct Capabilities {
        std::optional<bool> serverResolvedCommandContext;

        friend bool operator==(const Capabilities&, const Capabilities&) = default;
    };

    QString environmentId;
    std::optional<qint64> orchestrationProtocolVersion;
    Capabilities capabilities;

    // Protocol version 2 and the host resolving a command's context itself,
    // both stated.
    bool isCompatible() const;

    // "environmentId" (a text) and "capabilities" (an object, may be empty)
    // are required; "orchestrationProtocolVersion" (an integer) and
    // "serverResolvedCommandContext" (a boolean) may be absent or null. Other
    // keys are ignored. Throws JsonDecodeError otherwise.
    static T3ReplyHostDescriptor fromJson(const QJsonObject& object);
    static T3ReplyHostDescriptor decode(const QByteArray& bytes);

    friend bool operator==(const T3ReplyHostDescriptor&, const T3ReplyHostDescriptor&) = default;
};

} // namespace pierlane
