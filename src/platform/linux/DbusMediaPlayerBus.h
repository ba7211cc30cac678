#pragma once

// The media players on a D-Bus bus (the session bus in the media helper
// mode), over QtDBus. Every value is made plain before it is handed on;
// calls wait for an answer up to one second.

#include "platform/MediaPlayerBus.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <memory>

namespace pierlane {

class DbusMediaPlayerBus : public MediaPlayerBus {
    Q_OBJECT

public:
    explicit DbusMediaPlayerBus(const QDBusConnection& bus, QObject* parent = nullptr);
    // Over the session bus; none when it cannot be reached.
    static std::unique_ptr<DbusMediaPlayerBus> session();

    // A value as a player sent it, made plain: variants opened, dictionaries
    // and arrays read into QVariantMap, QStringList or QVariantList, object
    // paths into MediaPlayerObjectPath. Nesting deeper than 32 levels is
    // left out.
    static QVariant plain(const QVariant& value);

    std::optional<QStringList> playerNames() override;
    QString owner(const QString& name) override;
    std::optional<qint64> processIdentifier(const QString& name) override;
    std::optional<QVariantMap> playerProperties(const QString& name) override;
    std::optional<QVariant> playerProperty(const QString& name, const QString& property) override;
    std::optional<QVariant> rootProperty(const QString& name, const QString& property) override;
    bool callPlayer(const QString& name, const QString& method, const QVariantList& arguments = {}) override;
    void watch() override;

private slots:
    void onPropertiesChanged(const QDBusMessage& message);
    void onSeeked(const QDBusMessage& message);
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    std::optional<QVariant> property(const QString& name, const QString& interface, const QString& property);

    QDBusConnection m_bus;
    bool m_watching = false;
};

} // namespace pierlane
