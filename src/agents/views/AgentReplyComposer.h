#pragma once

#include "agents/AgentActivityModel.h"
#include "agents/AgentReplyDestination.h"
#include "agents/AgentReplyService.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace pierlane {

class AgentReplyConnector;
class LineLimitedLabel;

// The small form under the agent list for one short reply to the selected
// session: a title, the field and its send button while the session can
// take replies, else why it cannot and where to continue, and one status
// line with the outcome of the latest send.
//
// The draft and the outcome belong to the session's destination and are kept
// by the reply service, not by this view: selecting another session or
// hiding the composer never stops a send under way (the host may already
// have the reply), and coming back to that session shows its outcome and the
// text that was not taken.
class AgentReplyComposer : public QWidget {
    Q_OBJECT

public:
    // Makes the agent host's setup view over the service's connector (which
    // may be null) as a child of `parent`. Without one, no setup is offered.
    using HostSetupFactory = std::function<QWidget*(AgentReplyConnector* t3, QWidget* parent)>;

    // `replies` outlives the composer.
    AgentReplyComposer(const AgentActivitySession& session, AgentReplyService& replies,
                       HostSetupFactory hostSetup = {}, QWidget* parent = nullptr);

    const AgentActivitySession& session() const { return m_session; }
    // A newer reading of the same session, or another one selected: the
    // field, the button and the status line follow the new destination.
    void setSession(const AgentActivitySession& session);

    bool available() const { return m_available; }
    QString draft() const;
    // The status line; absent when none shows.
    std::optional<QString> message() const;

    // The status line for each send result.
    static QString message(AgentReplyService::Result result);
    // "Continue in " and the application that runs the session, or the
    // provider's own when the session names none, then ".".
    static QString continueIn(const AgentActivitySession& session);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    void send();
    void refresh();
    void showDraft();
    void resetHostSetup();

    AgentActivitySession m_session;
    AgentReplyDestination m_destination;
    AgentReplyService& m_replies;
    HostSetupFactory m_hostSetupFactory;
    bool m_available = false;

    LineLimitedLabel* m_title = nullptr;
    QWidget* m_inputRow = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_sendButton = nullptr;
    QLabel* m_sizeWarning = nullptr;
    QLabel* m_unavailable = nullptr;
    QLabel* m_continueIn = nullptr;
    QToolButton* m_hostSetupDisclosure = nullptr;
    QWidget* m_hostSetupSlot = nullptr;
    QPointer<QWidget> m_hostSetup;
    QLabel* m_status = nullptr;
};

} // namespace pierlane
