#pragma once

#include <QObject>

#include <functional>

namespace pierlane {

// Sends replies typed in the dock or the notch to a selected agent host
// thread.
class AgentReplyService : public QObject {
    Q_OBJECT

public:
    // restoreT3: whether to restore a stored agent host connection at creation.
    // restoreConnection: asks the agent host connector to restore its saved
    // connection; absent, there is no connection to restore.
    explicit AgentReplyService(bool restoreT3 = false, std::function<void()> restoreConnection = {},
                               QObject* parent = nullptr);

    bool restoresT3() const { return m_restoreT3; }

    // Only the first call acts: it asks, on a later turn of the main thread's
    // event loop, for the saved agent host connection to be restored. Later
    // calls do nothing.
    void restoreConnectionIfNeeded();

private:
    bool m_restoreT3 = false;
    bool m_restoreTried = false;
    std::function<void()> m_restoreConnection;
};

} // namespace pierlane
