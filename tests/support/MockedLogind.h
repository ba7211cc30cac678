#pragma once

// logind as python-dbusmock's logind template plays it, alone on a
// dbus-daemon of the test's own that stands in for the system bus (the
// machine's own buses are never asked), and the calls a test makes of it:
// the login manager's sleep notices, its sessions and the inhibitors it
// holds (the template drops one when the last copy of its descriptor is
// closed).

#include "support/DbusMockService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <string>

namespace pierlane::testsupport {

class MockedLogind {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.login1");
    static inline const QString path = QStringLiteral("/org/freedesktop/login1");
    static inline const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    static inline const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");

    MockedLogind()
        : m_logind(m_bus, QStringLiteral("logind"), true)
        , m_driver(QStringLiteral("mocked-logind-driver-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QDBusConnection::connectToBus(m_bus.address(), m_driver);
    }
    ~MockedLogind() { QDBusConnection::disconnectFromBus(m_driver); }
    MockedLogind(const MockedLogind&) = delete;
    MockedLogind& operator=(const MockedLogind&) = delete;

    // What did not start; empty when everything did.
    std::string missing() const
    {
        if (m_bus.address().isEmpty())
            return "dbus-daemon did not start";
        if (!m_logind.ready(m_bus, service))
            return "python3-dbusmock is needed (scripts/setup installs it)";
        return {};
    }

    QString address() const { return m_bus.address(); }

    QDBusMessage call(const QString& objectPath, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, interface, method);
        message.setArguments(arguments);
        return QDBusConnection(m_driver).call(message, QDBus::Block, 10000);
    }

    // logind announces a sleep (true) or its end (false).
    bool prepareForSleep(bool start) const
    {
        return call(path, mock, QStringLiteral("EmitSignal"),
                    {manager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
                     QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(start))})})
                   .type()
            == QDBusMessage::ReplyMessage;
    }

    // What, who, why and mode of each inhibitor logind holds now; a single
    // "unreadable" when it does not answer.
    QList<QStringList> inhibitors() const { return inhibitorsOver(QDBusConnection(m_driver)); }
    // The same asked over `bus`, where the mock is the bus's logind.
    static QList<QStringList> inhibitorsOver(const QDBusConnection& bus)
    {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("ListInhibitors")),
                     QDBus::Block, 10000);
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
    static QStringList sleepDelayOf(const QString& reason)
    {
        return {QStringLiteral("sleep"), QStringLiteral("PierLane"), reason, QStringLiteral("delay")};
    }

private:
    PrivateSessionBus m_bus;
    DbusMockService m_logind;
    QString m_driver;
};

} // namespace pierlane::testsupport
