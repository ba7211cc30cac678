#pragma once

#include <QObject>

namespace pierlane {

// Sends replies typed in the dock or the notch to a selected agent host
// thread.
class AgentReplyService : public QObject {
    Q_OBJECT

public:
    // restoreT3: whether to restore a stored agent host connection at creation.
    explicit AgentReplyService(bool restoreT3 = false, QObject* parent = nullptr);

    bool restoresT3() const { return m_restoreT3; }

private:
    bool m_restoreT3 = false;
};

} // namespace pierlane
