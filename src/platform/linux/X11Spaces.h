#pragma once

// Space notices on X11: the EWMH desktops of the window manager. The backend
// opens its own connection to the X server, watches _NET_CURRENT_DESKTOP on
// the root window, and announces a move from one known desktop to another as
// the "changed" notice (1401, or 1329 when only that one is registered). X11 has
// no notice ahead of a change, so registering 1400 is refused. The current
// Space is the desktop number.

#include "platform/Spaces.h"

#include <QSet>
#include <QString>

#include <memory>

namespace pierlane {

class X11EwmhAtoms;

class X11Spaces : public Spaces {
    Q_OBJECT
public:
    // `displayName` like ":0"; empty means $DISPLAY.
    explicit X11Spaces(const QString& displayName = {}, QObject* parent = nullptr,
                       std::shared_ptr<X11EwmhAtoms> atoms = {});
    ~X11Spaces() override;

    bool open() override;
    bool registerNotification(quint32 code) override;
    void removeNotification(quint32 code) override;
    void close() override;
    std::optional<quint64> currentSpace() const override;

private:
    struct Connection;

    void processEvents();
    void scheduleProcessing() const;

    QString m_displayName;
    // The EWMH atoms shared with the session's other root connections.
    std::shared_ptr<X11EwmhAtoms> m_atoms;
    std::unique_ptr<Connection> m_connection;
    QSet<quint32> m_registered;
    std::optional<quint64> m_lastDesktop;
};

} // namespace pierlane
