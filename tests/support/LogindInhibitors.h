#pragma once

// The inhibitors logind holds, as python-dbusmock's logind template lists
// them (ListInhibitors); the template drops one when the last copy of its
// descriptor is closed.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QStringList>

namespace pierlane::testsupport {

// What, who, why and mode of each inhibitor, asked over the connection named
// `connection`; a single "unreadable" when logind does not answer.
inline QList<QStringList> logindInhibitors(const QString& connection)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    const QDBusMessage reply = QDBusConnection(connection).call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {{QStringLiteral("unreadable")}};
    QList<QStringList> held;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        held.append({what, who, why, mode});
    }
    list.endArray();
    return held;
}

// A sleep delay inhibitor of PierLane's with its reason, as listed.
inline QStringList sleepDelayOf(const QString& reason)
{
    return {QStringLiteral("sleep"), QStringLiteral("PierLane"), reason, QStringLiteral("delay")};
}

} // namespace pierlane::testsupport
