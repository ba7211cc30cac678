/*
 * Checks a fixed table of players against the index of installed applications and returns one
 * entry per player found, in table order.
 */
#include "notch/NotchMusicPlayers.h"

namespace pierlane::NotchMusicPlayers {

const QList<QStringList>& candidates()
{
    static const QList<QStringList> players{
        {QStringLiteral("org.gnome.Rhythmbox3.desktop"), QStringLiteral("rhythmbox.desktop")},
        {QStringLiteral("spotify.desktop"), QStringLiteral("com.spotify.Client.desktop")},
    };
    return players;
}

QList<NotchCompanionMusic::Application> installed(const DesktopEntryIndex& index)
{
    QList<NotchCompanionMusic::Application> found;
    for (const QStringList& identifiers : candidates()) {
        for (const QString& identifier : identifiers) {
            // The remaining ids are tried only while none has matched; leaving the inner loop on a
            // hit keeps a player with two installed ids from being listed twice.
            if (auto application = NotchCompanionMusic::application(identifier, index)) {
                found.append(*application);
                break;
            }
        }
    }
    return found;
}

} // namespace pierlane::NotchMusicPlayers
