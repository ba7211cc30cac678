#pragma once

// Space notices driven by tests: they choose whether open() works, which
// codes register, the current Space, and emit notices.

#include "platform/Spaces.h"

#include <QList>
#include <QSet>

namespace pierlane {

class MemorySpaces : public Spaces {
    Q_OBJECT
public:
    using Spaces::Spaces;

    bool open() override;
    bool registerNotification(quint32 code) override;
    void removeNotification(quint32 code) override;
    void close() override;
    std::optional<quint64> currentSpace() const override { return m_currentSpace; }

    void setOpenSucceeds(bool succeeds) { m_openSucceeds = succeeds; }
    // Codes whose registration is refused (none by default).
    void setRefusedCodes(const QSet<quint32>& codes) { m_refused = codes; }
    void setCurrentSpace(std::optional<quint64> space) { m_currentSpace = space; }

    // Emits `notified(code)` when the backend is open and the code registered,
    // as a window server would; answers whether it was emitted.
    bool deliver(quint32 code);

    bool isOpen() const { return m_open; }
    QSet<quint32> registeredCodes() const { return m_registered; }
    // Every registration attempt, in order, successful or not.
    QList<quint32> registrationAttempts() const { return m_attempts; }
    // Every removal, in order.
    QList<quint32> removals() const { return m_removals; }
    int openCount() const { return m_openCount; }
    int closeCount() const { return m_closeCount; }

private:
    bool m_openSucceeds = true;
    bool m_open = false;
    QSet<quint32> m_refused;
    QSet<quint32> m_registered;
    QList<quint32> m_attempts;
    QList<quint32> m_removals;
    std::optional<quint64> m_currentSpace;
    int m_openCount = 0;
    int m_closeCount = 0;
};

} // namespace pierlane
