#pragma once

// The small form with which the user connects PierLane to the local agent
// host, watches the connection being made, cancels it or disconnects again.
// It only reads the connector's state and calls connect and disconnect;
// pairing, token exchange and storage happen in the connector.

#include "agents/views/AgentReplyComposer.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pierlane {

class T3ReplyConnector;

class T3ReplySetupView final : public QWidget {
    Q_OBJECT

public:
    explicit T3ReplySetupView(T3ReplyConnector& connector, QWidget* parent = nullptr);

    // The composer's factory: a setup view over the reply service's
    // connector when it is the agent host connector, else none.
    static AgentReplyComposer::HostSetupFactory factory();

    // The note under the address field: where the credential is kept.
    static QString note(bool persistent, bool locked);

    QString endpoint() const;
    // Whether a connect started here is still under way.
    bool working() const { return m_working; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void startConnect();
    void cancel();
    void refresh();

    QPointer<T3ReplyConnector> m_connector;
    bool m_working = false;

    QWidget* m_connectedRows = nullptr;
    QLabel* m_address = nullptr;
    QWidget* m_formRows = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace pierlane
