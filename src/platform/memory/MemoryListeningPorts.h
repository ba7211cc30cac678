#pragma once

#include "platform/ListeningPorts.h"

#include <QSet>

namespace pierlane {

// Ports that tests declare held by this user; every other port is not.
class MemoryListeningPorts final : public ListeningPorts {
public:
    bool heldByCurrentUser(quint16 port) override
    {
        ++m_questions;
        return m_held.contains(port);
    }

    void setHeld(quint16 port, bool held)
    {
        if (held)
            m_held.insert(port);
        else
            m_held.remove(port);
    }
    int questions() const { return m_questions; }

private:
    QSet<quint16> m_held;
    int m_questions = 0;
};

} // namespace pierlane
