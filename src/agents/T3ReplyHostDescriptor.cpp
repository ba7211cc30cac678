/*
 * Reads the host's environment document and tells whether its protocol fits; decoding doesn't
 * judge, so an incompatible host still yields a descriptor.
 */
#include "agents/T3ReplyHostDescriptor.h"

#include "foundation/Json.h"

namespace pierlane {

bool T3ReplyHostDescriptor::isCompatible() const
{
    // An absent version or flag compares unequal and so counts as incompatible, as do version 3
    // and false.
    return orchestrationProtocolVersion == 2 && capabilities.serverResolvedCommandContext == true;
}

T3ReplyHostDescriptor T3ReplyHostDescriptor::fromJson(const QJsonObject& object)
{
    T3ReplyHostDescriptor descriptor;
    descriptor.environmentId = json::requiredString(object, QStringLiteral("environmentId"));
    descriptor.orchestrationProtocolVersion =
        json::optionalInteger(object, QStringLiteral("orchestrationProtocolVersion"));
    // The object must be present, though the flag inside may be missing.
    const QJsonObject capabilities = json::requiredObject(object, QStringLiteral("capabilities"));
    descriptor.capabilities.serverResolvedCommandContext =
        json::optionalBool(capabilities, QStringLiteral("serverResolvedCommandContext"));
    return descriptor;
}

T3ReplyHostDescriptor T3ReplyHostDescriptor::decode(const QByteArray& bytes)
{
    return fromJson(json::parseObject(bytes));
}

} // namespace pierlane
