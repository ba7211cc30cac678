#pragma once

// The media players of a bus for tests: players the test puts on it with
// their properties, the calls made to them in order, and the notices sent
// when the test says so. Every call is answered unless the player is gone.

#include "platform/MediaPlayerBus.h"

#include <QList>
#include <QMap>

namespace pierlane {

class MemoryMediaPlayerBus : public MediaPlayerBus {
public:
    struct Player {
        QString owner;
        std::optional<qint64> processIdentifier;
        QVariantMap properties; // the player interface's
        QVariantMap root;       // the root interface's ("DesktopEntry")
    };
    struct Call {
        QString name;
        QString method;
        QVariantList arguments;
        friend bool operator==(const Call&, const Call&) = default;
    };

    // Puts the player on the bus under `name`, or changes it.
    void setPlayer(const QString& name, const Player& player) { m_players.insert(name, player); }
    void removePlayer(const QString& name) { m_players.remove(name); }
    const QList<Call>& calls() const { return m_calls; }
    bool watching() const { return m_watching; }

    std::optional<QStringList> playerNames() override { return m_players.keys(); }
    QString owner(const QString& name) override { return m_players.value(name).owner; }
    std::optional<qint64> processIdentifier(const QString& name) override
    {
        return m_players.value(name).processIdentifier;
    }
    std::optional<QVariantMap> playerProperties(const QString& name) override
    {
        if (!m_players.contains(name))
            return std::nullopt;
        return m_players.value(name).properties;
    }
    std::optional<QVariant> playerProperty(const QString& name, const QString& property) override
    {
        if (!m_players.contains(name))
            return std::nullopt;
        return m_players.value(name).properties.value(property);
    }
    std::optional<QVariant> rootProperty(const QString& name, const QString& property) override
    {
        if (!m_players.contains(name))
            return std::nullopt;
        return m_players.value(name).root.value(property);
    }
    bool callPlayer(const QString& name, const QString& method, const QVariantList& arguments = {}) override
    {
        if (!m_players.contains(name))
            return false;
        m_calls.append({name, method, arguments});
        return true;
    }
    void watch() override { m_watching = true; }

private:
    QMap<QString, Player> m_players;
    QList<Call> m_calls;
    bool m_watching = false;
};

} // namespace pierlane
