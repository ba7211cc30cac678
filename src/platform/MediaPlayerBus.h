#pragma once

// The media players on the session bus (MPRIS): which players there are,
// who owns each name, what their properties say, the commands they take,
// and the notices of their changes. Values arrive plain: without the bus's
// variant around them, dictionaries as QVariantMap, lists of texts as
// QStringList, object paths as MediaPlayerObjectPath, so that what reads
// them needs no bus types.

#include "platform/MediaPlayerObjectPath.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace pierlane {

class MediaPlayerBus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The names the players hold on the bus ("org.mpris.MediaPlayer2.…"),
    // sorted; none when the bus does not answer.
    virtual std::optional<QStringList> playerNames() = 0;
    // The unique name that owns `name` now; empty when none does.
    virtual QString owner(const QString& name) = 0;
    // The process that owns `name`; none when the bus does not tell.
    virtual std::optional<qint64> processIdentifier(const QString& name) = 0;
    // Every property of the player's "org.mpris.MediaPlayer2.Player"
    // interface; none when the player does not answer in time.
    virtual std::optional<QVariantMap> playerProperties(const QString& name) = 0;
    // One property of that interface ("Position"), or of the player's root
    // interface "org.mpris.MediaPlayer2" ("DesktopEntry"); none when the
    // player does not answer in time.
    virtual std::optional<QVariant> playerProperty(const QString& name, const QString& property) = 0;
    virtual std::optional<QVariant> rootProperty(const QString& name, const QString& property) = 0;
    // Calls `method` of the player interface with `arguments` (object paths
    // as MediaPlayerObjectPath, integers as qlonglong); whether the player
    // answered in time without an error.
    virtual bool callPlayer(const QString& name, const QString& method, const QVariantList& arguments = {}) = 0;

    // Starts the notices below.
    virtual void watch() = 0;

signals:
    // The player owned by the unique name `owner` changed properties of its
    // player interface.
    void playerChanged(const QString& owner);
    // The player owned by `owner` jumped to another position.
    void seeked(const QString& owner);
    // `name` has a new owner now; empty when it was let go.
    void nameOwnerChanged(const QString& name, const QString& newOwner);
};

} // namespace pierlane
