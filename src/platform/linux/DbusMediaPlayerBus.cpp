/*
 * Talks to MPRIS media players over D-Bus with blocking calls and passes their signals on as Qt
 * signals. Replies to property reads go through plain(), where plainValue() and plainArgument()
 * call each other until no D-Bus wrapper type is left. Player calls run the other way and turn
 * object paths back into their D-Bus type. After watch() has connected the slots, changes arrive
 * as bare notices naming the sender, and values have to be fetched with a separate property call.
 */
#include "platform/linux/DbusMediaPlayerBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <algorithm>

namespace pierlane {

namespace dbusmediaplayerbus {

// The closing dot matters: a name must continue after it to count as a player, so the bare root
// name does not match.
const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString mprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString mprisRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString mprisPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString dbusProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int callTimeoutMs = 1000;
constexpr int depthLimit = 32;

QVariant plainValue(const QVariant& value, int depth);

// Each asVariant() call takes one element off the argument before plainValue() checks the depth.
// An element dropped for being too deep is therefore still consumed, and the loops reach their
// end.
QVariant plainArgument(const QDBusArgument& argument, int depth)
{
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        return plainValue(argument.asVariant(), depth + 1);
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QVariant key = plainValue(argument.asVariant(), depth + 1);
            const QVariant entry = plainValue(argument.asVariant(), depth + 1);
            argument.endMapEntry();
            // Keys become text, so a numeric key 5 is stored as "5"; if two keys give the same
            // text, the later entry wins.
            map.insert(key.toString(), entry);
        }
        argument.endMap();
        return map;
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        // Stays true for an empty array, which therefore comes out as an empty QStringList. One
        // element that is not a string, as in "a", 1, keeps the whole result a QVariantList.
        bool texts = true;
        argument.beginArray();
        while (!argument.atEnd()) {
            list.append(plainValue(argument.asVariant(), depth + 1));
            texts = texts && list.constLast().userType() == QMetaType::QString;
        }
        argument.endArray();
        if (!texts)
            return list;
        QStringList strings;
        for (const QVariant& entry : std::as_const(list))
            strings.append(entry.toString());
        return strings;
    }
    case QDBusArgument::StructureType: {
        QVariantList fields;
        argument.beginStructure();
        while (!argument.atEnd())
            fields.append(plainValue(argument.asVariant(), depth + 1));
        argument.endStructure();
        return fields;
    }
    case QDBusArgument::MapEntryType:
    case QDBusArgument::UnknownType:
        break;
    }
    return {};
}

// Depth counts wrappers as well as containers: in a map of variants at depth 0, an entry is a
// QDBusVariant at depth 1 and its content is converted at depth 2. Past the limit the result is an
// invalid QVariant, while the surrounding container is kept.
QVariant plainValue(const QVariant& value, int depth)
{
    if (depth > depthLimit)
        return {};
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plainValue(value.value<QDBusVariant>().variant(), depth + 1);
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return QVariant::fromValue(MediaPlayerObjectPath{value.value<QDBusObjectPath>().path()});
    // The depth is passed on unchanged, since plainArgument() adds one for each element it reads.
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return plainArgument(value.value<QDBusArgument>(), depth);
    return value;
}

} // namespace dbusmediaplayerbus

using namespace dbusmediaplayerbus;

DbusMediaPlayerBus::DbusMediaPlayerBus(const QDBusConnection& bus, QObject* parent)
    : MediaPlayerBus(parent)
    , m_bus(bus)
{
}

std::unique_ptr<DbusMediaPlayerBus> DbusMediaPlayerBus::session()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    return std::make_unique<DbusMediaPlayerBus>(bus);
}

QVariant DbusMediaPlayerBus::plain(const QVariant& value)
{
    return plainValue(value, 0);
}

// An empty list means that the bus answered and no player is there; nullopt means that it could
// not be asked.
std::optional<QStringList> DbusMediaPlayerBus::playerNames()
{
    QDBusConnectionInterface* bus = m_bus.interface();
    if (!bus)
        return std::nullopt;
    const QDBusReply<QStringList> names = bus->registeredServiceNames();
    if (!names.isValid())
        return std::nullopt;
    QStringList players;
    for (const QString& name : names.value()) {
        if (name.startsWith(mprisPrefix))
            players.append(name);
    }
    players.sort();
    return players;
}

// The incoming signals carry the sender's unique name, such as ":1.42", while playerNames() lists
// well-known names; this lookup links the two. An empty result covers both a name without an owner
// and a failed query.
QString DbusMediaPlayerBus::owner(const QString& name)
{
    QDBusConnectionInterface* bus = m_bus.interface();
    if (!bus)
        return {};
    const QDBusReply<QString> owner = bus->serviceOwner(name);
    return owner.isValid() ? owner.value() : QString();
}

std::optional<qint64> DbusMediaPlayerBus::processIdentifier(const QString& name)
{
    QDBusConnectionInterface* bus = m_bus.interface();
    if (!bus)
        return std::nullopt;
    const QDBusReply<uint> pid = bus->servicePid(name);
    if (!pid.isValid() || pid.value() == 0)
        return std::nullopt;
    return qint64(pid.value());
}

std::optional<QVariantMap> DbusMediaPlayerBus::playerProperties(const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(name, mprisPath, dbusProperties, QStringLiteral("GetAll"));
    call << mprisPlayer;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // A payload that is not a map gives an empty map here, not nullopt.
    return plain(reply.arguments().constFirst()).toMap();
}

std::optional<QVariant> DbusMediaPlayerBus::property(const QString& name, const QString& interface,
                                                     const QString& property)
{
    QDBusMessage call = QDBusMessage::createMethodCall(name, mprisPath, dbusProperties, QStringLiteral("Get"));
    call << interface << property;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return plain(reply.arguments().constFirst());
}

std::optional<QVariant> DbusMediaPlayerBus::playerProperty(const QString& name, const QString& property)
{
    // The parameter hides the method of the same name, so the call needs this->.
    return this->property(name, mprisPlayer, property);
}

std::optional<QVariant> DbusMediaPlayerBus::rootProperty(const QString& name, const QString& property)
{
    return this->property(name, mprisRoot, property);
}

bool DbusMediaPlayerBus::callPlayer(const QString& name, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(name, mprisPath, mprisPlayer, method);
    for (const QVariant& argument : arguments) {
        // QtDBus picks the wire type from the C++ type, so a path has to go out as
        // QDBusObjectPath. Other arguments keep the type the caller chose: a qint64 is sent as a
        // 64-bit integer, an int as a 32-bit one.
        if (argument.userType() == qMetaTypeId<MediaPlayerObjectPath>())
            call << QVariant::fromValue(QDBusObjectPath(argument.value<MediaPlayerObjectPath>().path));
        else
            call << argument;
    }
    // True says only that the player replied; an error reply or a timeout gives false.
    return m_bus.call(call, QDBus::Block, callTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void DbusMediaPlayerBus::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    // The empty service name accepts any sender, so players that start later are heard without
    // connecting again.
    m_bus.connect(QString(), mprisPath, dbusProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.connect(QString(), mprisPath, mprisPlayer, QStringLiteral("Seeked"), this, SLOT(onSeeked(QDBusMessage)));
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(onNameOwnerChanged(QString,QString,QString)));
}

void DbusMediaPlayerBus::onPropertiesChanged(const QDBusMessage& message)
{
    // The first argument names the interface whose properties changed, and other interfaces share
    // this object path. A message without arguments yields an empty string and is dropped too.
    if (message.arguments().value(0).toString() != mprisPlayer)
        return;
    emit playerChanged(message.service());
}

void DbusMediaPlayerBus::onSeeked(const QDBusMessage& message)
{
    emit seeked(message.service());
}

// Not limited to players: every name change on the bus is passed on, so receivers must filter. An
// empty newOwner means that the name is gone.
void DbusMediaPlayerBus::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    emit nameOwnerChanged(name, newOwner);
}

} // namespace pierlane
