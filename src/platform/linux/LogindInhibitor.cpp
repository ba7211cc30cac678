#include "platform/linux/LogindInhibitor.h"

#include "platform/linux/LogindSessionState.h"

#include <QDBusUnixFileDescriptor>

#include <fcntl.h>

namespace pierlane::LogindInhibitor {

QDBusMessage call(const QString& what, const QString& why, const QString& mode)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(LogindSessionState::loginService, LogindSessionState::loginPath,
                                       LogindSessionState::managerInterface, QStringLiteral("Inhibit"));
    message << what << QStringLiteral("PierLane") << why << mode;
    return message;
}

OwnedDescriptor lock(const QDBusMessage& answer)
{
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return OwnedDescriptor();
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(answer.arguments().constFirst());
    if (!descriptor.isValid())
        return OwnedDescriptor();
    // The answer's own copy closes with the answer. Ours is not inherited by
    // the programs we start, which would hold the lock past our release.
    return OwnedDescriptor(::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0));
}

} // namespace pierlane::LogindInhibitor
